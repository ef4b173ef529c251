#pragma once
// The table of figures as both statistics views show it, the window and
// tirzelya-stats: its columns in order and the text of each cell, so the two
// never disagree on a title or a number. Only the decimal separator differs
// (a comma in the window, a point in the terminal, where scripts read it).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "history/day_figures.h"
#include "history/reaction_statistics.h"

namespace history {

struct FigureColumn {
    std::string_view title;
    // The column counts milliseconds; the window says so in its title.
    bool inMs = false;
};

// One column per field of ReactionFigures, in the order figureCells gives them.
inline constexpr std::array<FigureColumn, 7> FigureColumns = {{
    {"Раундов", false},
    {"Побед", false},
    {"Поражений", false},
    {"Лучшее", true},
    {"Медиана", true},
    {"Среднее", true},
    {"Ст. откл.", true},
}};

// The losses by kind, one column per field of LossCounts.
inline constexpr std::array<FigureColumn, 4> LossColumns = {{
    {"Раньше красного", false},
    {"Фальстарт", false},
    {"Дольше предела", false},
    {"Раньше или дольше", false},
}};

// The vigilance test's measures of the random-delay rounds, one column per
// field of VigilanceFigures. The speeds are per second, not in milliseconds.
inline constexpr std::array<FigureColumn, 6> VigilanceColumns = {{
    {"Откликов", false},
    {"Провалов", false},
    {"Фальстартов", false},
    {"Скорость, 1/с", false},
    {"Быстрые 10 %", true},
    {"Медленные 10 %, 1/с", false},
}};

// What the columns of the two further tables count, said under them.
inline constexpr std::string_view LossNote =
    "Раньше красного — нажатие до перекраски (при случайной задержке — до того, как красный квадрат показан); "
    "фальстарт — при случайной задержке меньше чем через 100 мс после него; дольше предела — позже предела "
    "реакции. При постоянной задержке в истории нет знака: поражение дольше предела могло быть и нажатием "
    "раньше красного — это «Раньше или дольше».";
inline constexpr std::string_view VigilanceNote =
    "Показатели теста PVT (Basner, Dinges 2011) по раундам со случайной задержкой. Отклик — нажатие не раньше "
    "чем через 100 мс после красного, победа или поражение; провал — отклик за 500 мс и дольше; скорость — "
    "среднее 1000/время; быстрые и медленные 10 % — десятая часть откликов, округлённая вверх: среднее время "
    "самых быстрых и средняя скорость самых медленных.";

// The title of a row of one delay mode.
std::string_view delayModeTitle(DelayMode mode);
// Its first word: "постоянная", "случайная".
std::string_view delayModeWord(DelayMode mode);
// The modes an entry's rows split into, each it played; none when the
// table is not split (no random-delay round anywhere).
std::vector<DelayMode> rowModes(const PlayerRounds& entry, bool split);

// Before a median taken from bins, and before CoarseNote under the table.
inline constexpr std::string_view CoarseMark = "≈";
// A figure there is none of: a time where no round was won.
inline constexpr std::string_view NoFigure = "—";

// The column titles, msSuffix after those in milliseconds.
std::vector<std::string> figureColumnTitles(std::string_view msSuffix = {});
std::vector<std::string> lossColumnTitles();
std::vector<std::string> vigilanceColumnTitles(std::string_view msSuffix = {});

// The cells of one row, a column each: the counts and the best time whole,
// the median, mean and deviation with one decimal after decimalSeparator
// (rounded as printf does, the same in every locale), NoFigure without a
// win, and the median marked with CoarseMark when it came from bins.
std::vector<std::string> figureCells(const ReactionFigures& figures, char decimalSeparator);
// The counts of each kind of loss.
std::vector<std::string> lossCells(const LossCounts& losses);
// The counts whole, the fastest tenth's time with one decimal, the speeds
// with two; NoFigure without a response.
std::vector<std::string> vigilanceCells(const VigilanceFigures& figures, char decimalSeparator);

// The figures of a day, after the day itself (and its delay mode where
// the views split by mode).
inline constexpr std::array<FigureColumn, 4> DayColumns = {{
    {"Раундов", false},
    {"Побед", false},
    {"Медиана", true},
    {"Лучшее", true},
}};
std::vector<std::string> dayColumnTitles(std::string_view msSuffix = {});
// The counts and the best whole, the median with one decimal, NoFigure
// without a win, the median marked with CoarseMark when it is approximate.
std::vector<std::string> dayCells(const DayRow& row, char decimalSeparator);
// "28.02.2024", or "28.02.2024 случайная" where the views split by mode.
std::string dayTitle(const DayRow& row, bool split);

// The line said under a table whose median came from bins: the mark, then CoarseNote.
std::string coarseNoteLine();

}  // namespace history
