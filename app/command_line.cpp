/*
 * Turns the command line into an exit status, or into nothing when the game should start. A lone
 * known option goes to answered(), which gives 0, or 1 when the text could not be written to
 * standard output. Any other call goes to wrongCall(), which reports on standard error and gives
 * 2.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/terminal_text.h"

namespace app {

namespace {

constexpr std::string_view ProgramName = "tirzelya";

constexpr std::string_view Usage =
    "Использование: tirzelya [--help | --version]\n"
    "«Кварлонная тирзеля» — игра на скорость реакции: щёлкните по полю или нажмите пробел,\n"
    "как только блуждающий квадрат покраснеет.\n"
    "\n"
    "  --help     эта справка\n"
    "  --version  версия программы\n"
    "\n"
    "Клавиши: F2 — новая игра, F5 — параметры, F6 — случайная задержка, F3 — статистика,\n"
    "F1 — справка, Alt+F4 — выход.\n"
    "Настройки и история — «Программа.ini» и «История.txt» (где они лежат, сказано\n"
    "в man tirzelya); итоги истории печатает tirzelya-stats.\n"
    "Код выхода: 0 — игра закрыта или справка напечатана, 1 — нет графического сеанса,\n"
    "2 — неверный вызов.\n";

bool write(std::string_view text)
{
    // fwrite may only fill the buffer; the flush brings a write error to light while the exit
    // status can still tell of it.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

int answered(std::string_view text)
{
    if (write(text))
        return 0;
    std::fprintf(stderr, "%s: не записано: ошибка вывода\n", ProgramName.data());
    return 1;
}

int wrongCall(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\nПодробнее: %s --help\n", ProgramName.data(), platform::visibleControls(what).c_str(),
                 ProgramName.data());
    return 2;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char* argv[])
{
    if (argc < 2)
        return std::nullopt;
    // One option alone; anything else, Qt's own options too, is a wrong call
    // rather than something that silently changes the windows.
    const std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h"))
        return answered(Usage);
    if (argc == 2 && arg == "--version")
        return answered(std::string(ProgramName) + " " + TIRZELYA_VERSION + "\n");
    // Names the first word that is no known option: for --help foo that is foo. When each word is
    // known, as in --help --version, the loop finds nothing and the last return answers.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // A lone - has size 1, so it counts as an extra argument; the size test also keeps front()
        // off an empty word.
        if (word != "--help" && word != "-h" && word != "--version")
            return wrongCall((word.size() > 1 && word.front() == '-' ? "неизвестный ключ «" : "лишний аргумент «")
                             + std::string(word) + "»");
    }
    return wrongCall("ключи --help и --version даются по одному");
}

}  // namespace app
