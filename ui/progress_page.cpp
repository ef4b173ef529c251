/*
 * Shows one player's progress from a shared set of day statistics. setDays() stores the set and
 * today's date and refills the player box; showPlayer() then reads the box's current index and
 * writes both labels, the table and the chart from it. A choice in the box leads to showPlayer()
 * as well, so the page's figures are drawn in one place. Box entries stand in the order of
 * players(), and their index is passed on as the player's index in the statistics.
 */
#include "ui/progress_page.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "history/figure_table.h"
#include "history/reaction_statistics.h"
#include "ui/statistics_charts.h"
#include "ui/statistics_rows.h"

namespace ui {
namespace {

// One decimal with a comma: 183.5 becomes "183,5 мс".
QString ms(double value) { return QString::number(value, 'f', 1).replace('.', ',') + QStringLiteral(" мс"); }

QString dayText(const history::CalendarDay& day) { return QString::fromStdString(day.dottedText()); }

// "Лучшее: 180 мс, 01.01.2025", and the mode when split.
QString bestLine(const history::ModeProgress& progress, const QString& mode)
{
    // bestDay is read below without a check of its own, so it must be set whenever bestMs is.
    if (!progress.bestMs)
        return QStringLiteral("Лучшее%1: побед нет").arg(mode);
    return QStringLiteral("Лучшее%1: %2 мс, %3").arg(mode).arg(*progress.bestMs).arg(dayText(*progress.bestDay));
}

// The last seven days beside the days before them.
QString weekLine(const history::ModeProgress& progress, const QString& mode)
{
    const QString mark = progress.approximate ? QString::fromUtf8(history::CoarseMark.data()) : QString();
    if (progress.days < 2)
        return QStringLiteral("Неделя%1: один день игры — для сравнения нужно больше дней.").arg(mode);
    if (!progress.lastWeekMedianMs)
        return QStringLiteral("Последние 7 дней%1: побед нет; раньше медиана %2%3.")
            .arg(mode, mark, progress.earlierMedianMs ? ms(*progress.earlierMedianMs) : QStringLiteral("—"));
    if (!progress.earlierMedianMs)
        return QStringLiteral("Последние 7 дней%1: медиана %2%3; побед раньше нет — сравнивать не с чем.")
            .arg(mode, mark, ms(*progress.lastWeekMedianMs));
    // Both medians are known to exist from here on; the returns above keep changeMs() from being
    // dereferenced without them.
    const double change = *progress.changeMs();
    // Fewer milliseconds is faster: -10 gives "-10,0 мс (быстрее)", 10 gives "+10,0 мс
    // (медленнее)"; the minus comes with the number, the plus is added below.
    const QString verdict = change < 0   ? QStringLiteral("быстрее")
                            : change > 0 ? QStringLiteral("медленнее")
                                         : QStringLiteral("так же");
    return QStringLiteral("Последние 7 дней%1: медиана %2%3, раньше %2%4; разница %5%6 (%7).")
        .arg(mode, mark, ms(*progress.lastWeekMedianMs), ms(*progress.earlierMedianMs),
             change > 0 ? QStringLiteral("+") : QString(), ms(change), verdict);
}

}  // namespace

ProgressPage::ProgressPage(QWidget* parent) : QWidget(parent)
{
    m_playerBox = new QComboBox(this);
    m_playerBox->setObjectName("playerBox");
    m_playerBox->setAccessibleName(QStringLiteral("Игрок"));
    auto* playerLabel = new QLabel(QStringLiteral("&Игрок:"), this);
    playerLabel->setBuddy(m_playerBox);
    m_bestLabel = new QLabel(this);
    m_bestLabel->setObjectName("bestLabel");
    m_bestLabel->setTextFormat(Qt::PlainText);
    m_weekLabel = new QLabel(this);
    m_weekLabel->setObjectName("weekLabel");
    m_weekLabel->setTextFormat(Qt::PlainText);
    m_weekLabel->setWordWrap(true);
    m_chartView = newChartView("progressView", QStringLiteral("Медиана и лучшее по дням"), this);
    m_daysTable = newTable("daysTable", QStringLiteral("Дни игры"), dayColumns(), this);

    auto* top = new QHBoxLayout;
    top->addWidget(playerLabel);
    top->addWidget(m_playerBox, 1);
    auto* figures = new QVBoxLayout;
    figures->addLayout(top);
    figures->addWidget(m_bestLabel);
    figures->addWidget(m_weekLabel);
    figures->addWidget(m_daysTable, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(figures, 1);
    layout->addWidget(m_chartView, 1);

    connect(m_playerBox, &QComboBox::currentIndexChanged, this, &ProgressPage::showPlayer);
    // Needs every widget above in place, and leaves the page saying that the history is not read
    // yet.
    setDays(nullptr, {});
}

void ProgressPage::setDays(std::shared_ptr<const history::DayStatistics> days, history::CalendarDay today)
{
    // Read before clear() empties the box, to find the same player again by the shown name; when
    // that name is gone, findText() gives -1 and max() picks the first entry.
    const QString chosen = m_playerBox->currentText();
    m_days = std::move(days);
    m_today = today;
    // Refilling would otherwise emit currentIndexChanged and run showPlayer() on a half-filled
    // box.
    const QSignalBlocker blocker(m_playerBox);
    m_playerBox->clear();
    if (m_days)
        for (const std::string& player : m_days->players())
            m_playerBox->addItem(QString::fromStdString(history::shownPlayerName(player)));
    // The same player as before, when there still is one.
    m_playerBox->setCurrentIndex(std::max(0, m_playerBox->findText(chosen)));
    // Called directly, since the box's signals are still blocked and the figures can change while
    // the index stays the same.
    showPlayer();
}

void ProgressPage::showPlayer()
{
    const int player = m_playerBox->currentIndex();
    // An index of -1 means the box is empty: statistics are there but name no player, which gets a
    // different text from no statistics at all.
    if (!m_days || player < 0) {
        m_bestLabel->setText(m_days ? QStringLiteral("В истории нет раундов с датой.")
                                    : QStringLiteral("История ещё не прочитана."));
        m_weekLabel->clear();
        m_daysTable->setRowCount(0);
        showDailyChart(m_chartView, {});
        return;
    }
    const auto index = static_cast<std::size_t>(player);
    // Only a player with both modes gets the mode's title in the lines; with one mode the suffix
    // is empty and each label holds a single line.
    const bool split =
        m_days->played(index, storage::DelayMode::Fixed) && m_days->played(index, storage::DelayMode::Random);
    QStringList best, week;
    for (const storage::DelayMode mode : {storage::DelayMode::Fixed, storage::DelayMode::Random}) {
        if (!m_days->played(index, mode))
            continue;
        const QString suffix = split ? QStringLiteral(", ") + fromView(history::delayModeTitle(mode)) : QString();
        const history::ModeProgress progress = m_days->progress(index, mode, m_today);
        best << bestLine(progress, suffix);
        week << weekLine(progress, suffix);
    }
    m_bestLabel->setText(best.join('\n'));
    m_weekLabel->setText(week.join('\n'));
    const std::vector<history::DayRow> rows = m_days->rows(index);
    fillDayTable(m_daysTable, rows, split);
    showDailyChart(m_chartView, rows);
}

}  // namespace ui
