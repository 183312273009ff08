#pragma once

// The revenue of a report over time: one column per store day, or per hour of the day, under
// a readout that names the best column until one is selected by hover, tap or drag.

#include "core/back_office/reports.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QHBoxLayout;

namespace tarlex::ui {

class SectionCard;
class ColumnChart;

// A line naming what the chart shows (or that nothing was sold), over the amount and the
// receipt count. Screen readers announce its new content.
class ChartReadout final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartReadout)

public:
    struct Content {
        QString headline {};
        std::optional<int64_t> amountMinor {};
        QString currencyCode {};
        QString detail {};
        bool operator==(const Content&) const = default;
    };
    explicit ChartReadout(Content content, QWidget* parent = nullptr);
    void setContent(Content content);
    const Content& content() const { return m_content; }

private:
    void build();

    Content m_content;
    QLabel* m_headline = nullptr;
    QWidget* m_row = nullptr;
};

// The hours to show of a day: the span of hours with business, widened to at least eight
// hours (alternately later and earlier, never past 0 or 23); all 24 without business.
std::vector<HourBucket> visibleHours(const std::vector<HourBucket>& hours);

// The index of the largest value above 0, the earliest on ties; none without one.
std::optional<int> bestColumn(const std::vector<int64_t>& values);

// The column card's common part: the readout over the chart, and its selection.
class RevenueChartCard : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueChartCard)

public:
    std::optional<int> selected() const { return m_selected; }
    // Selects a column (or none), as hover, taps and drags over the chart do.
    void select(std::optional<int> index);
    ChartReadout* readout() const { return m_readout; }
    ColumnChart* chart() const { return m_chart; }

protected:
    explicit RevenueChartCard(QWidget* parent);
    void setUp(const QString& title, std::vector<int64_t> values, std::vector<QString> labels,
        std::vector<QString> spokenLabels, const QString& currencyCode, const QString& locale, int chartHeight,
        bool highlightBest);
    virtual ChartReadout::Content contentFor(std::optional<int> shown, bool isSelection) const = 0;

    std::vector<int64_t> m_values;

private:
    std::optional<int> m_selected;
    std::optional<int> m_best;
    ChartReadout* m_readout = nullptr;
    ColumnChart* m_chart = nullptr;
};

// One column per store day of the range.
class DayRevenueCard final : public RevenueChartCard {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayRevenueCard)

public:
    struct Options {
        std::vector<DayBucket> days {};
        QString currencyCode {};
        QString locale {};
        std::optional<QString> title {}; // "Revenue trend" when none
    };
    explicit DayRevenueCard(Options options, QWidget* parent = nullptr);

protected:
    ChartReadout::Content contentFor(std::optional<int> shown, bool isSelection) const override;

private:
    Options m_options;
};

// One column per hour of the day's business span; the best hour stays in full colour.
class HourRevenueCard final : public RevenueChartCard {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HourRevenueCard)

public:
    struct Options {
        std::vector<HourBucket> hours {};
        QString currencyCode {};
        QString locale {};
    };
    explicit HourRevenueCard(Options options, QWidget* parent = nullptr);

protected:
    ChartReadout::Content contentFor(std::optional<int> shown, bool isSelection) const override;

private:
    Options m_options;
    std::vector<HourBucket> m_shown;
};

} // namespace tarlex::ui
