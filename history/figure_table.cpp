/*
 * Turns figures into the strings of table rows, with the titles read from the column arrays and
 * the cells listed by hand. Titles and cells match by position alone, so a column added or moved
 * in an array needs the same change in its cells function. Fractions go through one helper, which
 * also writes NoFigure for a missing value.
 */
#include "history/figure_table.h"

#include <charconv>
#include <optional>

namespace history {
namespace {

std::string decimal(const std::optional<double>& value, char separator, int digits = 1)
{
    if (!value)
        return std::string(NoFigure);
    // Wide enough for any double in fixed notation.
    char text[400];
    // The largest double has 309 digits before the point, so with the one or two decimals asked
    // for here the buffer cannot run out and the error code is not read.
    const std::to_chars_result end =
        std::to_chars(std::begin(text), std::end(text), *value, std::chars_format::fixed, digits);
    std::string result(text, end.ptr);
    // to_chars writes a point whatever the locale, so 212.5 becomes "212,5" with a comma. Text
    // without a point, as for an infinity, stays as it is.
    if (const std::size_t point = result.find('.'); point != std::string::npos)
        result[point] = separator;
    return result;
}

// The suffix is joined on as given, so a space or comma before the unit has to be part of it.
template <std::size_t N>
std::vector<std::string> titlesOf(const std::array<FigureColumn, N>& columns, std::string_view msSuffix)
{
    std::vector<std::string> titles;
    for (const FigureColumn& column : columns)
        titles.push_back(std::string(column.title) + std::string(column.inMs ? msSuffix : std::string_view()));
    return titles;
}

}  // namespace

std::vector<std::string> figureColumnTitles(std::string_view msSuffix) { return titlesOf(FigureColumns, msSuffix); }

std::vector<std::string> lossColumnTitles() { return titlesOf(LossColumns, {}); }

std::vector<std::string> vigilanceColumnTitles(std::string_view msSuffix)
{
    return titlesOf(VigilanceColumns, msSuffix);
}

std::string_view delayModeTitle(DelayMode mode)
{
    return mode == DelayMode::Random ? "случайная задержка" : "постоянная задержка";
}

std::string_view delayModeWord(DelayMode mode) { return mode == DelayMode::Random ? "случайная" : "постоянная"; }

std::vector<std::string> dayColumnTitles(std::string_view msSuffix) { return titlesOf(DayColumns, msSuffix); }

std::vector<std::string> dayCells(const DayRow& row, char decimalSeparator)
{
    // The mark goes with a number only; a row without a median shows a bare NoFigure.
    const bool marked = row.approximate && row.medianMs;
    return {std::to_string(row.rounds), std::to_string(row.wins),
            (marked ? std::string(CoarseMark) : std::string()) + decimal(row.medianMs, decimalSeparator),
            row.bestMs ? std::to_string(*row.bestMs) : std::string(NoFigure)};
}

std::string dayTitle(const DayRow& row, bool split)
{
    return split ? row.day.dottedText() + ' ' + std::string(delayModeWord(row.mode)) : row.day.dottedText();
}

// The order of the list is the order of the rows: fixed before random, and a mode without rounds
// gets no row.
std::vector<DelayMode> rowModes(const PlayerRounds& entry, bool split)
{
    std::vector<DelayMode> modes;
    if (split)
        for (const DelayMode mode : {DelayMode::Fixed, DelayMode::Random})
            if (entry.played(mode))
                modes.push_back(mode);
    return modes;
}

std::vector<std::string> figureCells(const ReactionFigures& figures, char decimalSeparator)
{
    // Only the median carries the mark; the mean and the deviation are written without it even
    // when the figures are coarse.
    const bool marked = figures.coarse && figures.medianMs;
    return {std::to_string(figures.rounds),
            std::to_string(figures.wins),
            std::to_string(figures.losses),
            figures.bestMs ? std::to_string(*figures.bestMs) : std::string(NoFigure),
            (marked ? std::string(CoarseMark) : std::string()) + decimal(figures.medianMs, decimalSeparator),
            decimal(figures.meanMs, decimalSeparator),
            decimal(figures.standardDeviationMs, decimalSeparator)};
}

std::vector<std::string> lossCells(const LossCounts& losses)
{
    return {std::to_string(losses.early), std::to_string(losses.falseStart), std::to_string(losses.slow),
            std::to_string(losses.unclear)};
}

// Speeds need the second decimal: 250 ms is 4.00 and 251 ms is 3.98 per second, and with one
// decimal both would read 4.0.
std::vector<std::string> vigilanceCells(const VigilanceFigures& figures, char decimalSeparator)
{
    return {std::to_string(figures.responses),
            std::to_string(figures.lapses),
            std::to_string(figures.falseStarts),
            decimal(figures.meanSpeed, decimalSeparator, 2),
            decimal(figures.fastestTenthMs, decimalSeparator),
            decimal(figures.slowestTenthSpeed, decimalSeparator, 2)};
}

std::string coarseNoteLine() { return std::string(CoarseMark) + " " + std::string(CoarseNote); }

}  // namespace history
