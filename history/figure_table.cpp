#include "history/figure_table.h"

#include <charconv>
#include <optional>

namespace history {
namespace {

std::string decimal(const std::optional<double>& value, char separator)
{
    if (!value)
        return std::string(NoFigure);
    // Wide enough for any double in fixed notation.
    char text[400];
    const std::to_chars_result end =
        std::to_chars(std::begin(text), std::end(text), *value, std::chars_format::fixed, 1);
    std::string result(text, end.ptr);
    if (const std::size_t point = result.find('.'); point != std::string::npos)
        result[point] = separator;
    return result;
}

}  // namespace

std::vector<std::string> figureColumnTitles(std::string_view msSuffix)
{
    std::vector<std::string> titles;
    for (const FigureColumn& column : FigureColumns)
        titles.push_back(std::string(column.title) + std::string(column.inMs ? msSuffix : std::string_view()));
    return titles;
}

std::vector<std::string> figureCells(const ReactionFigures& figures, char decimalSeparator)
{
    const bool marked = figures.coarse && figures.medianMs;
    return {std::to_string(figures.rounds),
            std::to_string(figures.wins),
            std::to_string(figures.losses),
            figures.bestMs ? std::to_string(*figures.bestMs) : std::string(NoFigure),
            (marked ? std::string(CoarseMark) : std::string()) + decimal(figures.medianMs, decimalSeparator),
            decimal(figures.meanMs, decimalSeparator),
            decimal(figures.standardDeviationMs, decimalSeparator)};
}

std::string coarseNoteLine() { return std::string(CoarseMark) + " " + std::string(CoarseNote); }

}  // namespace history
