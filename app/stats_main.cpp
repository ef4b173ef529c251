// tirzelya-stats: the figures of a history file, or its rounds as CSV.
//
//   tirzelya-stats [--csv] [--by-day] [FILE]
//
// Exit status: 0 when the file was read whole (and the output written),
// 1 when the file could not be read or the output not written, 2 for a
// wrong call.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/day_figures.h"
#include "history/figure_table.h"
#include "history/history_reader.h"
#include "history/reaction_statistics.h"
#include "history/rounds_csv.h"
#include "platform/problem_report.h"
#include "platform/terminal_text.h"
#include "storage/file_locations.h"

namespace {

constexpr std::string_view ProgramName = "tirzelya-stats";

// The flags may be given together; main() settles which one wins, in the order version, help,
// byDay, and then csv, which with byDay only changes the form of the output. An unset path means
// the game's own history file.
struct Options {
    bool csv = false;
    bool byDay = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> path;
};

// The options, or an error text for a wrong call.
std::optional<Options> parseOptions(int argc, char* argv[], std::string& error)
{
    Options options;
    // Once -- has been seen, each further word is a file name, even one that starts with a dash:
    // "-- --csv" reads a file called --csv.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--csv") {
            options.csv = true;
        } else if (!optionsEnded && arg == "--by-day") {
            options.byDay = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            options.help = true;
        } else if (!optionsEnded && arg == "--version") {
            // Reading goes on after --version and --help, so a wrong word later in the line still
            // makes the whole call wrong.
            options.version = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            error = "неизвестный ключ «" + std::string(arg) + "»";
            return std::nullopt;
        } else if (options.path) {
            error = "можно назвать только один файл, а лишний — «" + std::string(arg) + "»";
            return std::nullopt;
        } else {
            // A lone - also ends up here, since the test for unknown options wants more than one
            // character; it is taken as a plain file name.
            options.path = std::string(arg);
        }
    }
    return options;
}

std::string padded(const std::string& text, std::size_t width, bool right)
{
    // Measured in terminal columns, not bytes: «Всего» is 10 bytes in UTF-8 but 5 columns, so a
    // width of 8 adds 3 blanks. The comparison below keeps the unsigned subtraction from wrapping
    // round when the text is already wider than the column; such text is returned uncut.
    const std::size_t have = platform::terminalColumns(text);
    const std::string blanks(have < width ? width - have : 0, ' ');
    return right ? blanks + text : text + blanks;
}

// The cells with a decimal point, as printf writes in the C locale.
std::vector<std::string> figureCells(const history::ReactionFigures& figures)
{
    return history::figureCells(figures, '.');
}

// Writes all of text to standard output; false when any of it could not be written.
bool write(std::string_view text)
{
    // fwrite may only fill the buffer, so the flush is needed to learn of a write error before the
    // exit status is chosen.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0
           && !std::ferror(stdout);
}

// The text in lines of at most columns terminal columns, broken at blanks.
std::string wrapped(std::string_view text, std::size_t columns)
{
    std::string out;
    std::string line;
    std::size_t from = 0;
    while (from < text.size()) {
        // find gives npos when no blank is left; min turns that into the end of the text, so the
        // last word is cut correctly and from then passes the end, which stops the loop.
        const std::size_t blank = std::min(text.find(' ', from), text.size());
        const std::string word(text.substr(from, blank - from));
        from = blank + 1;
        // The 1 is the blank between line and word. With 10 columns, a line of 4 and a word of 5
        // make exactly 10 and stay together; a word of 6 starts a new line. A word wider than
        // columns is not broken but stands on a line of its own, and the test for an empty line
        // keeps a blank line from appearing before it.
        if (!line.empty() && platform::terminalColumns(line) + 1 + platform::terminalColumns(word) > columns) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line + "\n";
}

// As wide as the longest line said under the tables.
constexpr std::size_t NoteColumns = 100;

// One line of a table. cells must hold exactly as many entries as the table has titles: table()
// reads a cell for each title when it measures, and a width for each cell when it prints.
struct Row {
    std::string name;
    std::vector<std::string> cells;
};

// A table under its titles, the names left and the cells right in their
// columns, a rule before the total's rows.
std::string table(const std::string& nameTitle, const std::vector<std::string>& titles, const std::vector<Row>& rows,
                  const std::vector<Row>& totalRows)
{
    std::size_t nameWidth = platform::terminalColumns(nameTitle);
    std::vector<std::size_t> widths;
    for (const std::string& title : titles)
        widths.push_back(platform::terminalColumns(title));
    // The first pass only measures. The total's rows are measured with the others, so that the
    // columns line up above and below the rule.
    for (const std::vector<Row>* part : {&rows, &totalRows})
        for (const Row& row : *part) {
            nameWidth = std::max(nameWidth, platform::terminalColumns(row.name));
            for (std::size_t i = 0; i < widths.size(); ++i)
                widths[i] = std::max(widths[i], platform::terminalColumns(row.cells[i]));
        }
    std::string out;
    // Reads nameWidth and widths by reference, so it may be called only after both have their
    // final values.
    const auto line = [&](const std::string& name, const std::vector<std::string>& cells) {
        std::string text = padded(name, nameWidth, false);
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += "  " + padded(cells[i], widths[i], true);
        out += text + "\n";
    };
    line(nameTitle, titles);
    for (const Row& row : rows)
        line(row.name, row.cells);
    // The rule spans the name column and, for each further column, its width and the two blanks
    // before it: a name width of 5 with columns of 7 and 6 gives 5 + 9 + 8 = 22.
    std::size_t ruleWidth = nameWidth;
    for (const std::size_t width : widths)
        ruleWidth += 2 + width;
    // A table without totals, as printDays() asks for, ends without a rule.
    if (totalRows.empty())
        return out;
    // The rule's character takes several bytes in UTF-8, so it is appended piece by piece; the
    // string constructor that repeats a single char cannot make it.
    for (std::size_t i = 0; i < ruleWidth; ++i)
        out += "─";
    out += "\n";
    for (const Row& row : totalRows)
        line(row.name, row.cells);
    return out;
}

// The rows of the three tables: each entry, then, when split, each delay mode it played.
struct Rows {
    // figures and losses get their rows in step, while vigilance has a row only for entries that
    // played with the random delay, so the same index may mean different entries.
    std::vector<Row> figures;
    std::vector<Row> losses;
    std::vector<Row> vigilance;
};

void addEntry(Rows& rows, const std::string& name, const history::PlayerRounds& entry, bool split)
{
    // The entry's row over both delay modes comes first; the loop below adds the rows for single
    // modes under it, indented by two blanks and without a name of their own.
    const history::ReactionFigures all = entry.figures();
    rows.figures.push_back({name, figureCells(all)});
    rows.losses.push_back({name, history::lossCells(all.lossKinds)});
    if (entry.played(storage::DelayMode::Random))
        rows.vigilance.push_back({name, history::vigilanceCells(entry.vigilance(), '.')});
    for (const storage::DelayMode mode : history::rowModes(entry, split)) {
        const history::ReactionFigures figures = entry.figures(mode);
        const std::string title = "  " + std::string(history::delayModeTitle(mode));
        rows.figures.push_back({title, figureCells(figures)});
        rows.losses.push_back({title, history::lossCells(figures.lossKinds)});
    }
}

// The header lines both summaries open with.
std::string fileLines(const std::string& path, const history::HistoryReadStatus& status)
{
    // The path may come from the command line, so it goes through visibleControls before it
    // reaches the terminal.
    return "История: " + platform::visibleControls(path) + "\n" + "Строк: " + std::to_string(status.lines)
           + ", из них не распознано: " + std::to_string(status.skippedLines) + "\n";
}

bool printSummary(const std::string& path, const history::HistoryReadStatus& status,
                  const history::ReactionStatistics& statistics)
{
    // Taken from the whole history, not from each player, so one answer shapes all the rows and
    // also decides whether the PVT table is printed.
    const bool split = statistics.anyRandom();
    Rows players;
    for (const history::PlayerRounds& player : statistics.players())
        addEntry(players, history::shownPlayerName(player.player), player, split);
    if (const history::PlayerRounds* others = statistics.otherPlayers())
        addEntry(players, "(остальные игроки)", *others, split);
    // Kept apart from the players, though filled by the same addEntry(), because table() draws its
    // rule between the two lists.
    Rows total;
    addEntry(total, "Всего", statistics.total(), split);

    // The whole summary is gathered in one string, so a single write() at the end decides whether
    // the output succeeded.
    std::string out = fileLines(path, status) + "\n";
    out += table("Игрок", history::figureColumnTitles(), players.figures, total.figures);
    out += "\nЛучшее, медиана, среднее и стандартное отклонение — по времени реакции в победах, в миллисекундах.\n";
    if (statistics.coarse())
        out += history::coarseNoteLine() + "\n";
    out += "\nПоражения по видам\n";
    out += table("Игрок", history::lossColumnTitles(), players.losses, total.losses);
    out += "\n" + wrapped(history::LossNote, NoteColumns);
    if (split) {
        out += "\nСлучайная задержка: показатели PVT\n";
        out += table("Игрок", history::vigilanceColumnTitles(", мс"), players.vigilance, total.vigilance);
        out += "\n" + wrapped(history::VigilanceNote, NoteColumns);
    }
    return write(out);
}

// Each player's days, a table each, with the player's best under it.
bool printDays(const std::string& path, const history::HistoryReadStatus& status, const history::DayStatistics& days)
{
    const bool split = days.anyRandom();
    std::string out = fileLines(path, status);
    if (days.unplacedRounds() > 0)
        out += "Раундов без дня: " + std::to_string(days.unplacedRounds()) + "\n";
    // Gathered over the days of all players, so the note on approximate medians is printed once at
    // the end and only when some row needs it.
    bool approximate = false;
    // The position in players() is also the key that rows(), played() and progress() take, hence a
    // loop by index.
    for (std::size_t player = 0; player < days.players().size(); ++player) {
        std::vector<Row> rows;
        for (const history::DayRow& day : days.rows(player)) {
            rows.push_back({history::dayTitle(day, split), history::dayCells(day, '.')});
            approximate = approximate || day.approximate;
        }
        out += "\n" + history::shownPlayerName(days.players()[player]) + "\n";
        out += table(split ? "День, задержка" : "День", history::dayColumnTitles(), rows, {});
        for (const storage::DelayMode mode : {storage::DelayMode::Fixed, storage::DelayMode::Random}) {
            if (!days.played(player, mode))
                continue;
            // The best does not depend on today.
            const history::ModeProgress progress = days.progress(player, mode, {});
            // A mode that was played may still have no best time; it then gets no line. Further
            // down bestDay is read on the strength of this test alone, so the two must be set
            // together.
            if (!progress.bestMs)
                continue;
            // The mode is named only when the history has random rounds at all; otherwise there is
            // just one kind of best to show.
            out += split ? "Лучшее, " + std::string(history::delayModeTitle(mode)) + ": " : std::string("Лучшее: ");
            out += std::to_string(*progress.bestMs) + " мс, " + progress.bestDay->dottedText() + "\n";
        }
    }
    out += "\n"
           + wrapped("День — дата начала сеанса по местному времени, как в строке имени; медиана и лучшее — по "
                     "победам, в миллисекундах.",
                     NoteColumns);
    if (approximate)
        out += wrapped("≈ — медиана приближённая: в этот день больше разных времён, чем помещается в память.",
                       NoteColumns);
    return write(out);
}

// Takes the path so that the help can show where the game's history is read from when no file is
// named.
bool printHelp(const std::string& defaultPath)
{
    return write("Использование: " + std::string(ProgramName)
                 + " [--csv] [--by-day] [ФАЙЛ]\n"
                   "Итоги файла истории «Кварлонной тирзели»: сколько раундов, побед и поражений,\n"
                   "лучшее, медиана, среднее и стандартное отклонение времени реакции в победах —\n"
                   "по каждому игроку и всего, по обоим видам задержки вместе и по каждому; поражения\n"
                   "по видам; при случайной задержке — показатели теста PVT.\n"
                   "\n"
                   "  --csv      вместо итогов — все раунды в CSV (UTF-8), по строке на раунд:\n"
                   "             session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,\n"
                   "             delay_mode,loss_kind\n"
                   "  --by-day   итоги по дням: у каждого игрока по строке на день (и вид задержки) —\n"
                   "             раундов, побед, медиана и лучшее время побед; день — дата начала сеанса;\n"
                   "             с --csv — в CSV: player,date,delay_mode,rounds,wins,median_ms,best_ms\n"
                   "  --help     эта справка\n"
                   "  --version  версия программы\n"
                   "\n"
                   "Без ФАЙЛА читается файл истории игры: "
                 + platform::visibleControls(defaultPath)
                 + "\n"
                   "Код выхода: 0 — прочитано, 1 — файл не прочитан или вывод не записан, 2 — неверный вызов.\n");
}

int fail(const std::string& message)
{
    // The message is passed as an argument, not as the format, so a percent sign in a path prints
    // as it is. Nothing is escaped here: callers pass text with a path through visibleControls
    // first.
    std::fprintf(stderr, "%s: %s\n", ProgramName.data(), message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    platform::guardStandardStreams();
    std::string error;
    const std::optional<Options> options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\nПодробнее: %s --help\n", ProgramName.data(),
                     platform::visibleControls(error).c_str(), ProgramName.data());
        return 2;
    }
    // Answered before any path is worked out, and ahead of --help when both are given.
    if (options->version) {
        if (!write(std::string(ProgramName) + " " + TIRZELYA_VERSION + "\n"))
            return fail("версия не записана: ошибка вывода");
        return 0;
    }

    std::string path;
    // With --help a named file is ignored, because the help text shows the default path, not the
    // one from this call.
    if (options->path && !options->help) {
        path = *options->path;
    } else {
        path = storage::historyFilePath();
    }
    if (options->help) {
        if (!printHelp(path))
            return fail("справка не записана: ошибка вывода");
        return 0;
    }

    history::HistoryReadStatus status;
    if (options->byDay) {
        history::DayStatistics days;
        status = history::readHistoryFile(path, days);
        // The file is read to its end before anything is printed, so a failed read leaves standard
        // output empty. The plain summary below works the same way; the CSV of rounds does not.
        if (!status.ok())
            return fail(platform::visibleControls(status.message(path)));
        if (options->csv) {
            std::string out(history::DayRowsCsvHeader);
            for (const history::DayRow& row : days.rows())
                out += history::dayRowCsv(row);
            if (!write(out))
                return fail("CSV не записан: ошибка вывода");
        } else if (!printDays(path, status, days)) {
            return fail("итоги не записаны: ошибка вывода");
        }
        return 0;
    }
    if (options->csv) {
        // Shared by the writer's callback, which sets it when a block cannot be written, and by
        // the reader, which gets its address as the cancel flag, so that reading need not go on
        // for output that is already lost. It is declared before the writer, whose callback holds
        // a reference to it.
        std::atomic<bool> outputFailed = false;
        history::RoundsCsvWriter writer([&](std::string_view block) {
            const bool written = std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
            if (!written)
                outputFailed = true;
            return written;
        });
        history::HistoryReadOptions readOptions;
        readOptions.cancel = &outputFailed;
        status = history::readHistoryFile(path, writer, readOptions);
        // finish() is called only after a complete read; a failed one leaves the CSV as far as it
        // got.
        if (status.ok() && !writer.finish())
            outputFailed = true;
        // The output is checked before the read status: a read that was cancelled because writing
        // failed must be reported as an output error, not as a fault of the file. The flush is
        // tried only if no block has failed yet.
        if (outputFailed || std::fflush(stdout) != 0)
            return fail("CSV не записан: ошибка вывода");
        // Blocks written before the read failed stay on standard output, so exit status 1 is what
        // marks that CSV as incomplete.
        if (!status.ok())
            return fail(platform::visibleControls(status.message(path)));
        return 0;
    }

    history::ReactionStatistics statistics(0);
    status = history::readHistoryFile(path, statistics);
    if (!status.ok())
        return fail(platform::visibleControls(status.message(path)));
    if (!printSummary(path, status, statistics))
        return fail("итоги не записаны: ошибка вывода");
    return 0;
}
