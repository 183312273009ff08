/*
 * Shows revenue by day or by hour as a column chart under a readout of the chosen or best column.
 * Each card turns its buckets into parallel lists of values, labels and spoken texts and hands
 * them to RevenueChartCard::setUp, which builds the readout and the chart. The chart reports a
 * hovered or tapped column to select, which sets it back on the chart and asks the card's
 * contentFor for the readout's new words. One index means the same bucket throughout, so the lists
 * must keep the buckets' order and length.
 */
#include "features/reports/face/revenue_cards.h"

#include "core/format/datetime.h"
#include "features/reports/face/chart_format.h"
#include "features/reports/face/column_chart.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tarlex::ui {

ChartReadout::ChartReadout(Content content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    setObjectName(QStringLiteral("chart-readout"));
    // The readout keeps this height even when the amount row is missing, so losing the row cannot
    // shrink it further and pull up what lies below.
    setMinimumHeight(52);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Must follow the creation of the layout, which build fetches through layout().
    build();
}

void ChartReadout::setContent(Content content)
{
    // Equal content leaves the labels in place and sends no event to screen readers.
    if (content == m_content)
        return;
    m_content = std::move(content);
    build();
    // Sent after build, which sets the new accessible name, so a reader that asks in response gets
    // the new text.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ChartReadout::build()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (m_headline) {
        ui::retireWidget(m_headline);
        // The old headline gives up its name, so that a search for "readout-headline" cannot meet
        // it in place of the new one.
        m_headline->setObjectName(QString());
    }
    if (m_row) {
        ui::retireWidget(m_row, ui::Retire::nameless);
        // Cleared because a new row is made only with an amount. Otherwise the next build would
        // retire the same widget twice.
        m_row = nullptr;
    }
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    m_headline = ui::plainTextLabel(m_content.headline, muted, this);
    m_headline->setObjectName(QStringLiteral("readout-headline"));
    // The text's own width is ignored, so a long headline cannot force the card wider.
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Headline and row go in at fixed positions 0 and 1, which keeps the headline on top whatever
    // else the layout still holds.
    column->insertWidget(0, m_headline);
    QString spoken = m_content.headline;
    // The detail belongs to the amount row: without an amount neither is shown or spoken. With
    // both, the spoken text is headline, amount and detail joined by commas.
    if (m_content.amountMinor) {
        m_row = new QWidget(this);
        auto* row = new QHBoxLayout(m_row);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* amount = new ui::MoneyText(
            { .minor = *m_content.amountMinor, .currency = m_content.currencyCode, .size = ui::MoneySize::large },
            m_row);
        amount->setObjectName(QStringLiteral("readout-amount"));
        row->addWidget(amount);
        spoken += QStringLiteral(", ") + amount->firstText();
        if (!m_content.detail.isEmpty()) {
            QLabel* detail = ui::plainTextLabel(m_content.detail, muted, m_row);
            detail->setObjectName(QStringLiteral("readout-detail"));
            row->addWidget(detail, 0, Qt::AlignVCenter);
            spoken += QStringLiteral(", ") + m_content.detail;
        }
        row->addStretch(1);
        column->insertWidget(1, m_row);
    }
    setAccessibleName(spoken);
}

std::vector<HourBucket> visibleHours(const std::vector<HourBucket>& hours)
{
    std::optional<int> lo;
    std::optional<int> hi;
    for (const HourBucket& bucket : hours) {
        if (bucket.revenueMinor > 0 || bucket.orders > 0) {
            lo = std::min(lo.value_or(bucket.hour), bucket.hour);
            hi = std::max(hi.value_or(bucket.hour), bucket.hour);
        }
    }
    // Without a single sale there is no span to narrow to, so all the hours are returned.
    if (!lo)
        return hours;
    int first = *lo;
    int last = *hi;
    // Widens the span to at least eight hours, in turn later and earlier. Sales at 12 alone grow
    // to 11-13, 10-14 and 9-15, then 16 is added and the result is 9-16. At the end of the day
    // only the start moves: 22-23 becomes 16-23.
    while (last - first < 7) {
        if (last < 23)
            ++last;
        // Tested again because the step above may already have reached eight hours; without it the
        // span could grow to nine.
        if (last - first < 7 && first > 0)
            --first;
    }
    std::vector<HourBucket> out;
    // Only picks from the given buckets, in their order: an hour missing from the input is not
    // filled in.
    std::copy_if(hours.begin(), hours.end(), std::back_inserter(out),
        [&](const HourBucket& b) { return b.hour >= first && b.hour <= last; });
    return out;
}

std::optional<int> bestColumn(const std::vector<int64_t>& values)
{
    std::optional<int> best;
    for (size_t i = 0; i < values.size(); ++i) {
        // The strict comparison lets the first of equal values win: 0, 5, 5 gives index 1. Values
        // of 0 or less never count, so a list of them has no best column.
        if (values[i] > 0 && (!best || values[i] > values[size_t(*best)]))
            best = int(i);
    }
    return best;
}

// Builds nothing yet: the content comes from the derived card's contentFor, which cannot be
// reached while the base is being constructed. Derived constructors call setUp once their own data
// is in place.
RevenueChartCard::RevenueChartCard(QWidget* parent)
    : QWidget(parent)
{
}

// Both label lists are read by the index of the values, so they must be at least as long.
void RevenueChartCard::setUp(const QString& title, std::vector<int64_t> values, std::vector<QString> labels,
    std::vector<QString> spokenLabels, const QString& currencyCode, const QString& locale, int chartHeight,
    bool highlightBest)
{
    m_values = std::move(values);
    // Found before the readout is made, as the readout opens on the best column.
    m_best = bestColumn(m_values);
    // Built inside the card from the start, so that the readout's amounts and spoken text
    // take the screen's language rather than none.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_readout = new ChartReadout(contentFor(m_best, false), body);
    column->addWidget(m_readout);
    column->addSpacing(12);
    ColumnChart::Options chart;
    for (size_t i = 0; i < m_values.size(); ++i)
        chart.data.push_back({ m_values[i], labels[i], spokenLabels[i] });
    const AppLocalizations texts = ui::catalogueOf(this);
    // Captures copies, since the chart calls this long after the referenced arguments of setUp are
    // gone.
    chart.formatTick
        = [texts, currencyCode, locale](int64_t tick) { return compactAmount(tick, currencyCode, texts, locale); };
    chart.onSelect = [this](std::optional<int> index) { select(index); };
    chart.highlight = highlightBest ? m_best : std::nullopt;
    chart.height = chartHeight;
    m_chart = new ColumnChart(std::move(chart), body);
    m_chart->setObjectName(QStringLiteral("revenue-chart"));
    column->addWidget(m_chart);
    auto* card = new ui::SectionCard({ .title = title }, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

void RevenueChartCard::select(std::optional<int> index)
{
    // Repeated requests for the same column, as when the pointer moves within it, end here.
    if (index == m_selected)
        return;
    m_selected = index;
    m_chart->setSelected(index);
    // Clearing the selection returns the readout to the best column. With column 3 the best,
    // choosing 5 asks for (5, true) and clearing asks for (3, false); choosing 3 itself asks for
    // (3, true), which drops the "best" wording.
    m_readout->setContent(contentFor(index ? index : m_best, index.has_value()));
}

DayRevenueCard::DayRevenueCard(Options options, QWidget* parent)
    : RevenueChartCard(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("day-revenue-card"));
    const AppLocalizations texts = ui::catalogueOf(parent);
    std::vector<int64_t> values;
    std::vector<QString> labels;
    std::vector<QString> spoken;
    for (const DayBucket& day : m_options.days) {
        values.push_back(day.revenueMinor);
        labels.push_back(formatDayKey(day.day, m_options.locale, true));
        spoken.push_back(texts.reportsBarLabel(ui::defaultMoneyFormat(parent, day.revenueMinor, m_options.currencyCode),
            formatDayKey(day.day, m_options.locale), texts.reportsReceiptCount(day.orders)));
    }
    // Read once at construction, so a later change of the window's size does not alter the chart's
    // height.
    const bool compact = ui::windowFormFactor(parent) == ui::FormFactor::compact;
    setUp(m_options.title.value_or(texts.reportsRevenueTrend()), std::move(values), std::move(labels),
        std::move(spoken), m_options.currencyCode, m_options.locale, compact ? 180 : 220, false);
}

ChartReadout::Content DayRevenueCard::contentFor(std::optional<int> shown, bool isSelection) const
{
    const AppLocalizations texts = ui::catalogueOf(this);
    // Nothing to show means no selection and no day with revenue above 0.
    if (!shown)
        return { texts.reportsNothingSold() };
    const DayBucket& day = m_options.days[size_t(*shown)];
    const QString when = formatDayKey(day.day, m_options.locale);
    return { isSelection ? when : texts.reportsBestDay() + QStringLiteral(" · ") + when, day.revenueMinor,
        m_options.currencyCode, texts.reportsReceiptCount(day.orders) };
}

HourRevenueCard::HourRevenueCard(Options options, QWidget* parent)
    : RevenueChartCard(parent)
    , m_options(std::move(options))
    , m_shown(visibleHours(m_options.hours))
{
    setObjectName(QStringLiteral("hour-revenue-card"));
    const AppLocalizations texts = ui::catalogueOf(parent);
    std::vector<int64_t> values;
    std::vector<QString> labels;
    std::vector<QString> spoken;
    for (const HourBucket& hour : m_shown) {
        values.push_back(hour.revenueMinor);
        labels.push_back(hourLabel(hour.hour));
        spoken.push_back(
            texts.reportsBarLabel(ui::defaultMoneyFormat(parent, hour.revenueMinor, m_options.currencyCode),
                hourRangeText(hour.hour), texts.reportsReceiptCount(hour.orders)));
    }
    // Unlike the day chart, this one highlights the best column and mutes the others.
    setUp(texts.reportsByHour(), std::move(values), std::move(labels), std::move(spoken), m_options.currencyCode,
        m_options.locale, 160, true);
}

ChartReadout::Content HourRevenueCard::contentFor(std::optional<int> shown, bool isSelection) const
{
    const AppLocalizations texts = ui::catalogueOf(this);
    if (!shown)
        return { texts.reportsNothingSold() };
    // The index counts within the shown hours, not the whole day: when the span starts at 9, index
    // 0 is the hour 9.
    const HourBucket& hour = m_shown[size_t(*shown)];
    const QString when = hourRangeText(hour.hour);
    return { isSelection ? when : texts.reportsBestHour() + QStringLiteral(" · ") + when, hour.revenueMinor,
        m_options.currencyCode, texts.reportsReceiptCount(hour.orders) };
}

} // namespace tarlex::ui
