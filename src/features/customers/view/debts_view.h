#pragma once

// The debt view of the customers screen and the total debt card above the views: what all
// customers owe together per currency and at how many customers, the age of the debts, and
// every debtor 25 a page with a WhatsApp reminder. Both follow the debt book.

#include "data/customers/debt_book.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveListView;
class ProviderSubscriber;
template <class T> class ListModel;
}

namespace tarlex::customers {

struct CustomerRowItem;
using CustomerRowsModel = ui::ListModel<CustomerRowItem>;
enum class CustomerRowPart;

inline constexpr int kDebtorsPerPage = 25;

class DebtTotalCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtTotalCard)

public:
    explicit DebtTotalCard(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_content = nullptr;
    // The amounts that stood on the card (0 in the primary currency for none), so that a
    // change fades from them.
    std::optional<OrderedBalances> m_shown;
};

struct DebtsActions {
    std::function<void(const QString&)> open;
    std::function<void(int)> page;
    std::function<void()> showAll;
    std::function<void(const QString& name, const QString& phone, const OrderedBalances& balances)> remind;
};

// The rows a search keeps, in the book's order: the name lower-cased or the stored phone
// containing the trimmed, lower-cased query. They point into `rows`.
std::vector<const DebtorRow*> matchingDebtors(const std::vector<DebtorRow>& rows, const QString& query);

class DebtsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtsView)

public:
    DebtsView(state::ProviderContainer& container, DebtsActions actions, QWidget* parent = nullptr);
    void display(const QString& query, int page, bool compact);
    // The heading of the open accounts, none before the book is there.
    QWidget* accountsHeading() const { return m_heading; }
    int shownPage() const { return m_shownPage; }
    // The debtors of the page shown; none while another state stands.
    ui::AdaptiveListView* rowsView() const { return m_rowsView; }

private:
    // What the summary card shows and what the list below it shows; a new book that leaves
    // one of them as it was leaves its widgets standing.
    struct ShownSummary {
        QString primary;
        int64_t overLimit = 0;
        AgingBuckets aging;
        std::vector<QString> codes;
        bool operator==(const ShownSummary&) const = default;
    };
    struct ShownRows {
        QString primary;
        QString query;
        bool compact = false;
        int page = 1;
        int pages = 1;
        std::vector<DebtorRow> rows;
        bool operator==(const ShownRows&) const = default;
    };

    void rebuild();
    QWidget* summary(const DebtBook& book, const QString& primary);
    std::vector<CustomerRowItem> debtorItems(const ShownRows& rows) const;
    // The pager under the list for the rows shown, kept when it shows the same page.
    void activate(int row, CustomerRowPart part);

    state::ProviderContainer& m_container;
    DebtsActions m_actions;
    QString m_query;
    int m_page = 1;
    int m_shownPage = 1;
    bool m_compact = false;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_heading = nullptr;
    // Set while the content is the book's summary and list.
    QWidget* m_summary = nullptr;
    // Set while the content holds the list of debtors.
    CustomerRowsModel* m_rowsModel = nullptr;
    ui::AdaptiveListView* m_rowsView = nullptr;
    QWidget* m_pager = nullptr;
    std::optional<ShownSummary> m_shownSummary;
    std::optional<ShownRows> m_shownRows;
};

} // namespace tarlex::customers
