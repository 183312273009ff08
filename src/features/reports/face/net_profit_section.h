#pragma once

// The owner's net profit of a report range: the sales profit less the expenses and the
// salaries paid, with what could not be converted listed apart, and the expenses by
// category with their spending bar.

#include "core/back_office/net_profit.h"
#include "core/reports/report_range.h"
#include "features/reports/state/report_providers.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::reports {

// The name of an expense category line: the built-in key's label without an id, the
// category row's name with one (archived ones too), "Other" for an id no row has.
QString expenseCategoryName(
    const QWidget& context, const NetProfitCategory& category, const std::vector<ExpenseCategoryRow>& categories);

// A bar split by category, in proportion to the amounts: the first four and the rest as
// "Other", in the five category colours, over a legend of names and amounts.
class CategorySpendingBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategorySpendingBar)

public:
    struct Segment {
        QString name;
        int64_t amountMinor = 0;
    };
    CategorySpendingBar(std::vector<Segment> segments, const QString& currencyCode, QWidget* parent = nullptr);
    const std::vector<Segment>& segments() const { return m_segments; }

    // The segments shown for the categories (largest first): four and the rest together.
    static std::vector<Segment> segmentsFor(std::vector<Segment> categories, const QString& otherName);

private:
    std::vector<Segment> m_segments;
};

// The two cards built from the figures; nothing without them.
class NetProfitCards final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetProfitCards)

public:
    NetProfitCards(const NetProfitData& data, QWidget* parent = nullptr);
};

// Watches the net profit of a request and shows its cards, or nothing while there is no
// value (loading, an error, or net profit not shown).
class NetProfitSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetProfitSection)

public:
    NetProfitSection(state::ProviderContainer& container, ReportRequest request, QWidget* parent = nullptr);

    std::optional<NetProfitData> shown() const { return m_shown; }

private:
    void refresh();

    state::ProviderContainer& m_container;
    ReportRequest m_request;
    std::optional<NetProfitData> m_shown;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_cards = nullptr;
};

} // namespace tarlex::reports
