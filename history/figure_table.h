#pragma once
// The table of figures as both statistics views show it, the window and
// tirzelya-stats: its columns in order and the text of each cell, so the two
// never disagree on a title or a number. Only the decimal separator differs
// (a comma in the window, a point in the terminal, where scripts read it).

#include <array>
#include <string>
#include <string_view>
#include <vector>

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

// Before a median taken from bins, and before CoarseNote under the table.
inline constexpr std::string_view CoarseMark = "≈";
// A figure there is none of: a time where no round was won.
inline constexpr std::string_view NoFigure = "—";

// The column titles, msSuffix after those in milliseconds.
std::vector<std::string> figureColumnTitles(std::string_view msSuffix = {});

// The cells of one row, a column each: the counts and the best time whole,
// the median, mean and deviation with one decimal after decimalSeparator
// (rounded as printf does, the same in every locale), NoFigure without a
// win, and the median marked with CoarseMark when it came from bins.
std::vector<std::string> figureCells(const ReactionFigures& figures, char decimalSeparator);

// The line said under a table whose median came from bins: the mark, then CoarseNote.
std::string coarseNoteLine();

}  // namespace history
