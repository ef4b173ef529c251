#include "ui/statistics_charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include "history/chart_scales.h"
#include "history/figure_table.h"
#include "ui/statistics_rows.h"

namespace ui {
namespace {

// Takes the chart's series and axes away, to be built anew.
void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The axis's range, and ticks labelled as whole numbers.
void setScale(QValueAxis* axis, const history::AxisScale& scale)
{
    axis->setRange(scale.min, scale.max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(scale.tickAnchor);
    axis->setTickInterval(scale.tickStep);
    axis->setMinorTickCount(0);
    // Charts hands the label a 64-bit value.
    axis->setLabelFormat("%lld");
}

template <typename Series>
Series* newSeries(const QString& name, const std::vector<history::ChartPoint>& points)
{
    auto* series = new Series;
    series->setName(name);
    for (const history::ChartPoint& point : points)
        series->append(point.x, point.y);
    return series;
}

// Noon of the day, so that no time zone moves it to another date.
qint64 dayMoment(double dayNumber) { return static_cast<qint64>((dayNumber + 0.5) * 86400000.0); }

void setTextEquivalent(QChartView* view, const QString& text)
{
    view->setAccessibleDescription(text);
    view->setToolTip(text);
}

QString number(double value) { return QString::number(value, 'f', 1).replace('.', ','); }

// One legend entry per series name, however many pieces a line has.
void hideRepeatedMarkers(QChart* chart)
{
    QStringList seen;
    for (QLegendMarker* marker : chart->legend()->markers()) {
        if (seen.contains(marker->label()))
            marker->setVisible(false);
        seen << marker->label();
    }
}

}  // namespace

QChartView* newChartView(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Circles, triangles and the limit's line in the legend as on the chart.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    // Tab reaches it, so a screen reader reads its text equivalent.
    view->setFocusPolicy(Qt::TabFocus);
    return view;
}

void showHistogram(QChartView* view, const history::ReactionStatistics* recorded)
{
    QChart* chart = view->chart();
    clearChart(chart);
    const history::HistogramChart histogram =
        recorded ? history::histogramChart(recorded->total()) : history::HistogramChart{};
    if (histogram.bins.empty()) {
        chart->setTitle(recorded ? QStringLiteral("Побед в истории нет") : QStringLiteral("Время реакции в победах"));
        setTextEquivalent(view, chart->title());
        return;
    }
    chart->setTitle(QStringLiteral("Время реакции в победах, мс"));
    // With random-delay wins among them, each bar is split by delay mode.
    const bool split = !histogram.randomCounts.empty();
    auto* wins = new QBarSet(split ? QStringLiteral("Пост. задержка") : QStringLiteral("Победы"));
    QStringList categories;
    QStringList text;
    for (std::size_t i = 0; i < histogram.bins.size(); ++i) {
        const history::ReactionBin& bin = histogram.bins[i];
        *wins << static_cast<qreal>(bin.count - (split ? histogram.randomCounts[i] : 0));
        categories << QString::number(bin.fromMs);
        if (bin.count)
            text << QStringLiteral("%1–%2 мс: %3").arg(bin.fromMs).arg(bin.toMs).arg(bin.count);
    }
    QAbstractBarSeries* series = split ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries) : new QBarSeries;
    series->append(wins);
    if (split) {
        auto* randomWins = new QBarSet(QStringLiteral("Случ. задержка"));
        for (const std::uint64_t count : histogram.randomCounts)
            *randomWins << static_cast<qreal>(count);
        series->append(randomWins);
    }
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    axisX->setTitleText(histogram.binWidthMs == 1 ? QStringLiteral("мс")
                                                  : QStringLiteral("мс, интервалы по %1").arg(histogram.binWidthMs));
    axisX->setLabelsAngle(-90);
    axisX->setTruncateLabels(false);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    setScale(axisY, histogram.counts);
    axisY->setTitleText(QStringLiteral("раундов"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // Bars take no shape from their series: plain squares in their colours.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    chart->legend()->setVisible(split);
    setTextEquivalent(view, QStringLiteral("Побед по времени реакции: ") + text.join(QStringLiteral("; ")));
}

void showRecentRounds(QChartView* view, const std::vector<history::RecentRound>& rounds)
{
    QChart* chart = view->chart();
    clearChart(chart);
    chart->setTitle(rounds.empty() ? QStringLiteral("Последних раундов нет")
                                   : QStringLiteral("Последние раунды: %1").arg(rounds.size()));
    if (rounds.empty()) {
        setTextEquivalent(view, chart->title());
        return;
    }
    const history::RecentRoundsChart recent = history::recentRoundsChart(rounds);

    auto* wins = newSeries<QScatterSeries>(QStringLiteral("Победы"), recent.wins);
    wins->setColor(QColor(0, 160, 0));
    wins->setMarkerSize(8);
    auto* losses = newSeries<QScatterSeries>(QStringLiteral("Поражения"), recent.losses);
    losses->setColor(QColor(210, 0, 0));
    losses->setMarkerSize(8);
    std::vector<QXYSeries*> all = {wins, losses};
    // Losses past the top: a marker of their own, named in the legend.
    if (!recent.lossesAbove.empty()) {
        // With the fixed delay a long loss may as well have been a press that long before the red square.
        // On two lines, so that the legend shows it whole beside the others.
        const QString above = recent.lossesAboveMayBeEarly ? QStringLiteral("Дольше %1 мс<br>или раньше красного")
                                                           : QStringLiteral("Дольше %1 мс");
        auto* lossesAbove = newSeries<QScatterSeries>(above.arg(static_cast<qint64>(recent.topMs)), recent.lossesAbove);
        lossesAbove->setColor(QColor(240, 130, 0));
        lossesAbove->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
        lossesAbove->setMarkerSize(10);
        all.push_back(lossesAbove);
    }
    for (const std::vector<history::ChartPoint>& piece : recent.limitLines) {
        all.push_back(newSeries<QLineSeries>(QStringLiteral("Предел"), piece));
        all.back()->setColor(QColor(0, 0, 200));
    }

    auto* axisX = new QValueAxis;
    setScale(axisX, recent.rounds);
    axisX->setTitleText(QStringLiteral("раунд"));
    auto* axisY = new QValueAxis;
    setScale(axisY, recent.ms);
    axisY->setTitleText(QStringLiteral("мс"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QXYSeries* series : all) {
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    hideRepeatedMarkers(chart);
    chart->legend()->show();

    // The last ten rounds in words, oldest first.
    QStringList text;
    for (std::size_t i = rounds.size() > 10 ? rounds.size() - 10 : 0; i < rounds.size(); ++i)
        text << QStringLiteral("%1 %2 мс")
                    .arg(rounds[i].result == history::RoundResult::Win ? QStringLiteral("победа")
                                                                       : QStringLiteral("поражение"))
                    .arg(rounds[i].reactionMs);
    setTextEquivalent(view, QStringLiteral("Последние раунды: %1; из них последние: %2")
                                .arg(rounds.size())
                                .arg(text.join(QStringLiteral(", "))));
}

void showDailyChart(QChartView* view, const std::vector<history::DayRow>& rows)
{
    QChart* chart = view->chart();
    clearChart(chart);
    chart->setTitle(QStringLiteral("Медиана и лучшее время побед по дням, мс"));
    bool split = false;
    for (const history::DayRow& row : rows)
        split = split || row.mode == storage::DelayMode::Random;
    auto* axisX = new QDateTimeAxis;
    // Short and few, so that no label is cut on a narrow chart; the year is
    // in the table beside it.
    axisX->setFormat(QStringLiteral("dd.MM"));
    axisX->setTickCount(5);
    axisX->setTitleText(QStringLiteral("день"));
    auto* axisY = new QValueAxis;
    axisY->setTitleText(QStringLiteral("мс"));
    double first = 0, last = 0, top = 0;
    bool any = false;
    QStringList text;
    for (const storage::DelayMode mode : {storage::DelayMode::Fixed, storage::DelayMode::Random}) {
        const history::DailyChart daily = history::dailyChart(rows, mode);
        if (daily.medianPieces.empty())
            continue;
        first = any ? std::min(first, daily.firstDay) : daily.firstDay;
        last = any ? std::max(last, daily.lastDay) : daily.lastDay;
        top = std::max(top, daily.ms.max);
        any = true;
        // Short, so that the legend beside the chart shows them whole.
        const QString suffix = !split                               ? QString()
                               : mode == storage::DelayMode::Random ? QStringLiteral(", случ.")
                                                                    : QStringLiteral(", пост.");
        const bool random = mode == storage::DelayMode::Random;
        const auto addPieces = [&](const std::vector<std::vector<history::ChartPoint>>& pieces, const QString& name,
                                   const QColor& colour, Qt::PenStyle style) {
            for (const std::vector<history::ChartPoint>& piece : pieces) {
                auto* series = new QLineSeries;
                series->setName(name);
                for (const history::ChartPoint& point : piece)
                    series->append(static_cast<qreal>(dayMoment(point.x)), point.y);
                QPen pen(colour, 2, style);
                series->setPen(pen);
                // A day alone between gaps shows as a point.
                series->setPointsVisible(true);
                chart->addSeries(series);
                series->attachAxis(axisX);
                series->attachAxis(axisY);
            }
        };
        if (chart->axes().isEmpty()) {
            chart->addAxis(axisX, Qt::AlignBottom);
            chart->addAxis(axisY, Qt::AlignLeft);
        }
        addPieces(daily.medianPieces, QStringLiteral("Медиана") + suffix,
                  random ? QColor(150, 0, 150) : QColor(0, 0, 200), Qt::SolidLine);
        addPieces(daily.bestPieces, QStringLiteral("Лучшее") + suffix, random ? QColor(230, 120, 0) : QColor(0, 160, 0),
                  Qt::DashLine);
    }
    for (const history::DayRow& row : rows)
        if (row.medianMs)
            text << QStringLiteral("%1%2: медиана %3, лучшее %4")
                        .arg(QString::fromStdString(row.day.dottedText()),
                             split ? QStringLiteral(" ") + fromView(history::delayModeWord(row.mode)) : QString(),
                             number(*row.medianMs), QString::number(*row.bestMs));
    if (!any) {
        delete axisX;
        delete axisY;
        chart->setTitle(QStringLiteral("Побед по дням нет"));
        setTextEquivalent(view, chart->title());
        return;
    }
    axisX->setRange(QDateTime::fromMSecsSinceEpoch(dayMoment(first), Qt::UTC),
                    QDateTime::fromMSecsSinceEpoch(dayMoment(last), Qt::UTC));
    setScale(axisY, {0, top, 0, history::wholeStep(top / 1.04, 5)});
    hideRepeatedMarkers(chart);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->show();
    // The last days in words, the latest last.
    if (text.size() > 14)
        text = text.mid(text.size() - 14);
    setTextEquivalent(view, QStringLiteral("По дням: ") + text.join(QStringLiteral("; ")));
}

}  // namespace ui
