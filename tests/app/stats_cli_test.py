"""tirzelya-stats run as a player runs it: the figures and the CSV of a
history fixture, the game's own history file when no file is named, and
every way it refuses.

    python3 stats_cli_test.py TIRZELYA_STATS FIXTURE VERSION
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = None
FIXTURE = None
VERSION = None

SUMMARY = """\
Строк: 13, из них не распознано: 1

Игрок            Раундов  Побед  Поражений  Лучшее  Медиана  Среднее  Ст. откл.
(без имени)            1      1          0     250    250.0    250.0        0.0
Вася, "Быстрый"        4      3          1     199    200.0    228.7       41.2
Маша                   3      2          1     300    305.0    305.0        5.0
───────────────────────────────────────────────────────────────────────────────
Всего                  8      6          2     199    268.5    257.7       45.1

Лучшее, медиана, среднее и стандартное отклонение — по времени реакции в победах, в миллисекундах.

Поражения по видам
Игрок            Раньше красного  Фальстарт  Дольше предела  Раньше или дольше
(без имени)                    0          0               0                  0
Вася, "Быстрый"                0          0               0                  1
Маша                           1          0               0                  0
──────────────────────────────────────────────────────────────────────────────
Всего                          1          0               0                  1

Раньше красного — нажатие до перекраски (при случайной задержке — до того, как красный квадрат
показан); фальстарт — при случайной задержке меньше чем через 100 мс после него; дольше предела —
позже предела реакции. При постоянной задержке в истории нет знака: поражение дольше предела могло
быть и нажатием раньше красного — это «Раньше или дольше».
"""

# The fixture of both delay modes, its figures worked out by hand (see
# tests/history/reaction_statistics_test.cpp).
MODES_TABLES = """\
Строк: 36, из них не распознано: 5

Игрок                  Раундов  Побед  Поражений  Лучшее  Медиана  Среднее  Ст. откл.
Аня                          9      4          5     150    225.0    225.0       55.9
  постоянная задержка        3      1          2     200    200.0    200.0        0.0
  случайная задержка         6      3          3     150    250.0    233.3       62.4
Борис                        7      3          4     200    220.0    306.7      137.0
  постоянная задержка        3      1          2     220    220.0    220.0        0.0
  случайная задержка         4      2          2     200    350.0    350.0      150.0
─────────────────────────────────────────────────────────────────────────────────────
Всего                       16      7          9     150    220.0    260.0      107.0
  постоянная задержка        6      2          4     200    210.0    210.0       10.0
  случайная задержка        10      5          5     150    250.0    280.0      120.8
"""

MODES_LOSSES = """\
Поражения по видам
Игрок                  Раньше красного  Фальстарт  Дольше предела  Раньше или дольше
Аня                                  2          1               1                  1
  постоянная задержка                1          0               0                  1
  случайная задержка                 1          1               1                  0
Борис                                1          0               1                  2
  постоянная задержка                1          0               0                  1
  случайная задержка                 0          0               1                  1
────────────────────────────────────────────────────────────────────────────────────
Всего                                3          1               2                  3
  постоянная задержка                2          0               0                  2
  случайная задержка                 1          1               2                  1
"""

MODES_VIGILANCE = """\
Случайная задержка: показатели PVT
Игрок  Откликов  Провалов  Фальстартов  Скорость, 1/с  Быстрые 10 %, мс  Медленные 10 %, 1/с
Аня           4         1            1           3.92             150.0                 1.67
Борис         4         2            0           2.81             200.0                 2.00
────────────────────────────────────────────────────────────────────────────────────────────
Всего         8         3            1           3.36             150.0                 1.67
"""

MODES_CSV_ROWS = [
    '1,2025-03-01T10:00:00,"Аня",win,200,800,600,3000,300,fixed,',
    '1,2025-03-01T10:00:00,"Аня",loss,250,800,600,3000,300,fixed,early',
    '1,2025-03-01T10:00:00,"Аня",loss,-40,800,600,5000,300,random,early',
    '1,2025-03-01T10:00:00,"Аня",loss,80,800,600,3500,300,random,false_start',
    '1,2025-03-01T10:00:00,"Аня",loss,600,800,600,6000,300,random,slow',
    '1,2025-03-01T10:00:00,"Аня",win,300,800,600,,300,random,',
    '2,2025-03-02T11:00:00,"Борис",loss,450,800,600,4000,500,random,',
]

CSV = (
    "session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,delay_mode,loss_kind\r\n"
    "0,,\"\",win,250,,,,,fixed,\r\n"
    '1,2024-02-01T10:15:07,"Вася, ""Быстрый""",win,287,,,,,fixed,\r\n'
    '1,2024-02-01T10:15:07,"Вася, ""Быстрый""",loss,512,,,,,fixed,\r\n'
    '1,2024-02-01T10:15:07,"Вася, ""Быстрый""",win,200,800,600,5000,300,fixed,\r\n'
    '2,2024-02-02T09:00:00,"Маша",win,300,800,600,5000,300,fixed,\r\n'
    '2,2024-02-02T09:00:00,"Маша",win,310,800,600,5000,300,fixed,\r\n'
    '2,2024-02-02T09:00:00,"Маша",loss,120,800,600,5000,300,fixed,early\r\n'
    '3,2024-02-03T18:30:00,"Вася, ""Быстрый""",win,199,800,600,5000,300,fixed,\r\n'
).encode("utf-8")


# history_days_cp1251.txt, worked out by hand: a round before any name (no
# day), a session across midnight, 29 February, two sessions a day, a
# month's gap, a bad date (skipped, no rounds), a year change, both modes.
DAYS = """\
Строк: 33, из них не распознано: 1
Раундов без дня: 1

Аня
День, задержка         Раундов  Побед  Медиана  Лучшее
28.02.2024 постоянная        3      2    290.0     280
29.02.2024 постоянная        4      4    265.0     250
05.04.2024 постоянная        2      1    310.0     310
Лучшее, постоянная задержка: 250 мс, 29.02.2024

Борис
День, задержка         Раундов  Побед  Медиана  Лучшее
29.02.2024 постоянная        1      1    250.0     250
29.02.2024 случайная         2      1    240.0     240
31.12.2024 постоянная        1      1    200.0     200
01.01.2025 случайная         3      2    200.0     180
Лучшее, постоянная задержка: 200 мс, 31.12.2024
Лучшее, случайная задержка: 180 мс, 01.01.2025

День — дата начала сеанса по местному времени, как в строке имени; медиана и лучшее — по победам, в
миллисекундах.
"""

DAYS_CSV = (
    "player,date,delay_mode,rounds,wins,median_ms,best_ms\r\n"
    '"Аня",2024-02-28,fixed,3,2,290,280\r\n'
    '"Аня",2024-02-29,fixed,4,4,265,250\r\n'
    '"Аня",2024-04-05,fixed,2,1,310,310\r\n'
    '"Борис",2024-02-29,fixed,1,1,250,250\r\n'
    '"Борис",2024-02-29,random,2,1,240,240\r\n'
    '"Борис",2024-12-31,fixed,1,1,200,200\r\n'
    '"Борис",2025-01-01,random,3,2,200,180\r\n'
).encode("utf-8")


def run(*args, binary=None, stdout=subprocess.PIPE, preexec_fn=None):
    return subprocess.run([binary or BINARY, *args], stdout=stdout, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60, env={**os.environ, "LC_ALL": "C.UTF-8"},
                          preexec_fn=preexec_fn)


class StatsCli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tirzelya-stats-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def assertRefused(self, result, status, *words):
        self.assertEqual(result.returncode, status, result.stderr.decode())
        self.assertEqual(result.stdout, b"")
        message = result.stderr.decode()
        self.assertTrue(message.startswith("tirzelya-stats: "), message)
        for word in words:
            self.assertIn(word, message)

    def test_summary_of_the_fixture(self):
        result = run(FIXTURE)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.decode(), f"История: {FIXTURE}\n" + SUMMARY)

    def test_both_delay_modes_split_every_table(self):
        fixture = os.path.join(os.path.dirname(FIXTURE), "history_delay_modes_cp1251.txt")
        result = run(fixture)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = result.stdout.decode()
        self.assertTrue(text.startswith(f"История: {fixture}\n" + MODES_TABLES), text)
        for table in (MODES_LOSSES, MODES_VIGILANCE):
            self.assertIn("\n\n" + table + "\n", text)
        self.assertIn("Basner, Dinges 2011", text)
        # The notes under the tables fit a terminal of 100 columns.
        self.assertLessEqual(max(len(line) for line in text.splitlines() if "─" not in line), 100)

        csv = run("--csv", fixture).stdout.decode().split("\r\n")
        self.assertEqual(len(csv), 1 + 16 + 1)
        for row in MODES_CSV_ROWS:
            self.assertIn(row, csv)

    def test_csv_of_the_fixture_byte_for_byte(self):
        result = run("--csv", FIXTURE)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout, CSV)
        # Options and the file in either order.
        self.assertEqual(run(FIXTURE, "--csv").stdout, CSV)

    def test_figures_by_day_worked_out_by_hand(self):
        fixture = os.path.join(os.path.dirname(FIXTURE), "history_days_cp1251.txt")
        result = run("--by-day", fixture)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.decode(), f"История: {fixture}\n" + DAYS)
        result = run(fixture, "--csv", "--by-day")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout, DAYS_CSV)
        # The other outputs are as they were.
        self.assertEqual(run("--by-day", FIXTURE).stdout.decode().splitlines()[2:4], ["Раундов без дня: 1", ""])
        self.assertEqual(run(FIXTURE).stdout.decode(), f"История: {FIXTURE}\n" + SUMMARY)

    def test_a_name_split_at_a_semicolon_gives_no_formula_cell(self):
        path = self.write_history("x;=1+2; :> 01.02.2024 10:15:07\r\n   Победа! 250 миллисекунд!\r\n"
                                  "-1,@2 :> 01.02.2024 10:15:07\r\n   Победа! 260 миллисекунд!\r\n")
        for args in (["--csv", path], ["--csv", "--by-day", path]):
            csv = run(*args).stdout.decode()
            self.assertIn('"x;\'=1+2;"', csv)
            self.assertIn('"\'-1,\'@2"', csv)
            # Split as a spreadsheet in a Russian locale or an English one
            # does, quotes or not: no piece starts a formula.
            for line in csv.splitlines():
                for piece in line.replace(";", ",").split(","):
                    self.assertFalse(piece.strip('"').lstrip(" ").startswith(("=", "+", "-", "@")) and
                                     not piece.lstrip("-").isdigit(), (line, piece))

    def test_without_a_file_the_history_beside_the_program_is_read(self):
        binary = os.path.join(self.dir, "tirzelya-stats")
        shutil.copy(BINARY, binary)
        history = os.path.join(self.dir, "История.txt")
        self.assertRefused(run(binary=binary), 1, "не найден", history)

        shutil.copy(FIXTURE, history)
        result = run(binary=binary)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stdout.decode(), f"История: {history}\n" + SUMMARY)
        self.assertEqual(run("--csv", binary=binary).stdout, CSV)

    def test_an_empty_history(self):
        empty = os.path.join(self.dir, "empty.txt")
        open(empty, "wb").close()
        self.assertEqual(run("--csv", empty).stdout, CSV.split(b"\r\n")[0] + b"\r\n")
        summary = run(empty).stdout.decode()
        self.assertIn("Строк: 0, из них не распознано: 0", summary)
        self.assertRegex(summary, r"\nВсего +0 +0 +0 +— +— +— +—\n")

    def test_files_that_cannot_be_read(self):
        missing = os.path.join(self.dir, "нет такого.txt")
        for args in ([missing], ["--csv", missing]):
            self.assertRefused(run(*args), 1, "Файл истории не найден", missing)
        for args in ([self.dir], ["--csv", self.dir]):
            self.assertRefused(run(*args), 1, "папка", self.dir)
        # Reading the start of one's own memory fails after a successful open.
        self.assertRefused(run("/proc/self/mem"), 1, "прочитан не до конца", "/proc/self/mem")
        if os.geteuid() != 0:
            locked = os.path.join(self.dir, "locked.txt")
            shutil.copy(FIXTURE, locked)
            os.chmod(locked, 0)
            self.assertRefused(run(locked), 1, "не открывается", locked)

    def test_output_that_cannot_be_written(self):
        # A full disk, a pipe whose reader has gone (never SIGPIPE), no standard output at all.
        read_end, no_reader = os.pipe()
        os.close(read_end)
        with open("/dev/full", "wb") as full:
            for what, stdout, preexec_fn in (("full", full, None), ("no reader", no_reader, None),
                                             ("closed", None, lambda: os.close(1))):
                for args in (["--csv", FIXTURE], [FIXTURE], ["--version"], ["--help"]):
                    with self.subTest(what, args=args):
                        result = run(*args, stdout=stdout, preexec_fn=preexec_fn)
                        self.assertEqual(result.returncode, 1, result.stderr.decode())
                        self.assertIn("ошибка вывода", result.stderr.decode())
        os.close(no_reader)

    def test_only_a_regular_file_is_read(self):
        # Neither blocks nor runs on: each is refused at once.
        pipe = os.path.join(self.dir, "pipe.txt")
        os.mkfifo(pipe)
        zero = os.path.join(self.dir, "zero.txt")
        os.symlink("/dev/zero", zero)
        for path, kind in ((pipe, "именованный канал, а не файл"), (zero, "устройство, а не файл"),
                           (self.dir, "папка, а не файл")):
            for args in ([path], ["--csv", path]):
                with self.subTest(args=args):
                    self.assertRefused(run(*args), 1, f"Файл истории не открывается: {path} ({kind})")

    def write_history(self, text):
        path = os.path.join(self.dir, "names.txt")
        with open(path, "wb") as out:
            out.write(text.encode("cp1251"))
        return path

    def test_names_reach_the_terminal_as_escapes_and_in_line(self):
        wild = "Вася\x1b]0;pwned\x07\b\x7f\\"
        long_name = "Очень длинное имя игрока, которое не влезает в столбец"
        path = self.write_history(f"{wild} :> 01.02.2024 10:15:07\r\n   Победа! 250 миллисекунд!\r\n"
                                  f"{long_name} :> 01.02.2024 10:15:07\r\n   Победа! 260 миллисекунд!\r\n")
        result = run(path)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = result.stdout.decode()
        self.assertFalse([ch for ch in text if ord(ch) < 0x20 and ch != "\n" or 0x7F <= ord(ch) <= 0x9F], text)
        self.assertIn("Вася\\e]0;pwned\\x07\\x08\\x7f\\\\  ", text)
        cut = long_name[:31] + "…"
        self.assertIn(cut + "  ", text)
        # Every row of the table as wide as its header: names cut to 32 columns.
        lines = text.splitlines()
        header = next(i for i, line in enumerate(lines) if line.startswith("Игрок"))
        rows = lines[header:header + 5]
        self.assertEqual({len(line) for line in rows}, {len(lines[header])}, rows)
        self.assertTrue(rows[2].startswith(cut), rows)
        # The CSV shows them as the table does, on a terminal or not, and the name whole.
        for args in (["--csv", path], ["--csv", "--by-day", path]):
            csv = run(*args).stdout.decode()
            self.assertFalse([ch for ch in csv.replace("\r\n", "") if ord(ch) < 0x20 or 0x7F <= ord(ch) <= 0x9F], csv)
            self.assertIn('"Вася\\e]0;pwned\\x07\\x08\\x7f\\\\"', csv)
            self.assertIn(f'"{long_name}"', csv)

    def test_coarse_counting_is_said(self):
        note = "≈ — медиана приближённая"
        self.assertNotIn(note, run(FIXTURE).stdout.decode())
        path = self.write_history("П :> 01.02.2024 10:15:07\r\n   Победа! 70000 миллисекунд!\r\n")
        text = run(path).stdout.decode()
        self.assertIn(note, text)
        self.assertRegex(text, r"\nВсего +1 +1 +0 +70000 +≈70000\.0 +70000\.0 +0\.0\n")

    def test_help_and_version(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode()
        self.assertTrue(text.startswith("Использование: tirzelya-stats [--csv] [--by-day] [ФАЙЛ]\n"), text)
        for word in ("--csv", "--by-day", "--version", "session,started,player,result,ms", "delay_mode,loss_kind",
                     "player,date,delay_mode,rounds,wins,median_ms,best_ms", "История.txt"):
            self.assertIn(word, text)
        result = run("--version")
        self.assertEqual((result.returncode, result.stdout), (0, f"tirzelya-stats {VERSION}\n".encode()))

    def test_wrong_calls(self):
        self.assertRefused(run("--cvs", FIXTURE), 2, "--cvs", "--help")
        self.assertRefused(run(FIXTURE, FIXTURE), 2, "только один файл")
        # After "--" a name starting with a dash is a file.
        self.assertRefused(run("--", "-x"), 1, "не найден", "-x")

    def test_needs_no_window_libraries(self):
        result = subprocess.run(["readelf", "-d", BINARY], stdout=subprocess.PIPE, check=True)
        needed = [line for line in result.stdout.decode().splitlines() if "(NEEDED)" in line]
        # The listing is real; QtCore may go too, as the data folder needs no Qt.
        self.assertTrue(any("libc.so" in line for line in needed), needed)
        self.assertFalse([line for line in needed if "Widgets" in line or "Gui" in line], needed)


if __name__ == "__main__":
    BINARY, FIXTURE, VERSION = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
