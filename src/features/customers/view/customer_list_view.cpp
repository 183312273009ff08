/*
 * Shows one page of customers as a table or as cards, with loading, error and empty views in their
 * place, and builds the chips that filter the list. display() sets the query and the form;
 * rebuild() then points the watch at that query's page, reads the providers and picks the view to
 * show. Provider changes come back through rebuild() as well, so it must give the right result
 * however often it runs. The last page that arrived is kept, and rows already standing are given
 * new items instead of being built again. The status chips follow their own two providers in the
 * same way.
 */
#include "features/customers/view/customer_list_view.h"

#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "features/customers/face/aging_views.h"
#include "features/customers/face/status_views.h"
#include "features/customers/view/customer_rows.h"
#include "features/customers/view/give_sheet.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/lists/pager.h"
#include "ui/provider_subscriber.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

// Tells a search that may be a name from one of digits and signs alone: "Ali 2" has a letter,
// "0770 123" has none. emptyState() uses it to decide whether the search becomes the new
// customer's name.
bool hasLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

} // namespace

QString toString(CustomerFilter filter)
{
    return QStringLiteral("CustomerFilter.") + filterName(filter);
}

// A fixed key rather than a label to show: the chips build their object names from it, such as
// "customer-filter-debt", so it must not be translated.
QString filterName(CustomerFilter filter)
{
    switch (filter) {
    case CustomerFilter::debt:
        return QStringLiteral("debt");
    case CustomerFilter::absent:
        return QStringLiteral("absent");
    // Leaves the switch for the shared return below, so a value outside the enumeration also reads
    // as "all".
    case CustomerFilter::all:
        break;
    }
    return QStringLiteral("all");
}

// Does not call rebuild() itself, because the query and the form come with display(). The page is
// not watched here either; follow() does that, since its provider depends on the query.
CustomerListView::CustomerListView(state::ProviderContainer& container, CustomerViewActions actions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("customer-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(customersEnvProvider);
    m_subscriber->watch(customerStatusesProvider);
}

// The rebuild is needed because the empty view offers its create button by this right.
void CustomerListView::setCanCreate(bool canCreate)
{
    if (canCreate == m_canCreate)
        return;
    m_canCreate = canCreate;
    rebuild();
}

// The search is trimmed, so "Ali" and "Ali " ask for the same page. All fields are set before the
// rebuild, which reads them together.
void CustomerListView::display(const QString& query, const std::optional<QString>& statusId, int page, bool compact)
{
    m_typed = query;
    m_query = CustomerListQuery { statusId, query.trimmed(), page };
    m_compact = compact;
    rebuild();
}

// Each query has a provider of its own, so the watch has to move along whenever the query changes;
// rebuild() calls this before it reads the page.
void CustomerListView::follow()
{
    m_pageWatch.follow(m_query, customerPageProvider(m_query));
}

// The rows' model and view belong to the content box, so their pointers must be cleared with it. A
// null m_rowsView is also what makes showRows() build a new box.
void CustomerListView::dropContent()
{
    if (m_content) {
        ui::retireWidget(m_content);
        m_content = nullptr;
    }
    m_rowsModel = nullptr;
    m_rowsView = nullptr;
    m_pager = nullptr;
}

void CustomerListView::rebuild()
{
    follow();
    const auto page = m_container.read(customerPageProvider(m_query));
    // Replaced only when the new page has a value. Going from page 2 to page 3, the rows of page 2
    // stay on screen until page 3 is there.
    if (page.hasValue())
        m_lastPage = page.value();
    const auto env = m_container.read(customersEnvProvider);
    // The pointer leads into env or page, so both locals must live as long as it is used. The
    // environment's error goes first, and either error takes the place of rows kept from an
    // earlier page.
    const state::ProviderError* error = env.hasError() ? env.error() : page.hasError() ? page.error() : nullptr;
    if (!error && env.hasValue() && env.value() && m_lastPage && !m_lastPage->items.empty()) {
        showRows(*m_lastPage);
        return;
    }
    // From here on the view is built anew each time, whatever stood there before.
    dropContent();
    if (error) {
        // Copied so that a retry asks again for the very page that failed, along with the
        // environment, since either may have been the cause.
        const CustomerListQuery query = m_query;
        auto* view = new ui::ErrorView({}, QString::fromUtf8(error->what()), [this, query] {
            m_container.invalidate(customersEnvProvider);
            m_container.invalidate(customerPageProvider(query));
        });
        view->setObjectName(QStringLiteral("customer-list-error"));
        m_content = view;
    } else if (!env.hasValue() || !env.value() || !m_lastPage) {
        auto* loading = new ui::LoadingView(ui::catalogueOf(this).commonLoading());
        loading->setObjectName(QStringLiteral("customer-list-loading"));
        m_content = loading;
    } else {
        m_content = emptyState();
    }
    // The error and loading views are made without a parent. Setting a parent hides a widget, so
    // show() has to come after it.
    m_content->setParent(this);
    layout()->addWidget(m_content);
    m_content->show();
}

// With a search, the view names it and offers to create a customer from it; without one, it shows
// the general invitation. In both cases the button needs the right to create and a create action
// to call.
QWidget* CustomerListView::emptyState()
{
    const AppLocalizations t = ui::catalogueOf(this);
    ui::EmptyState::Options options;
    const QString query = m_query.search;
    if (!query.isEmpty()) {
        options.icon = kNoMatchIcon;
        options.title = t.customersNoMatch(query);
        if (m_canCreate && m_actions.create) {
            options.actionLabel = t.customersCreateNamed(query);
            options.actionIcon = kCustomerAddIcon;
            // The action and the search are copied, so the button depends on neither the members
            // nor this call's locals.
            options.onAction = [create = m_actions.create, query] {
                create(hasLetter(query) ? std::optional(query) : std::nullopt);
            };
        }
    } else {
        options.icon = kCustomersIcon;
        options.title = t.customersEmptyTitle();
        options.message = t.customersEmptyHint();
        if (m_canCreate && m_actions.create) {
            options.actionLabel = t.customersAdd();
            options.actionIcon = kCustomerAddIcon;
            options.onAction = [create = m_actions.create] { create(std::nullopt); };
        }
    }
    auto* empty = new ui::EmptyState(std::move(options), this);
    empty->setObjectName(QStringLiteral("customer-list-empty"));
    return empty;
}

// Expects an environment with a value and a page with items; rebuild() checks both before calling.
// The items are made first, then the widgets if they are needed, and last the items go into the
// model.
void CustomerListView::showRows(const CustomerPage& page)
{
    const AppLocalizations t = ui::catalogueOf(this);
    // Held here: the environment lives inside the value read, which a reference into a
    // temporary would outlive.
    const auto envValue = m_container.read(customersEnvProvider);
    const CustomersEnv& env = *envValue.value();
    // The rows don't wait for the statuses. When these arrive, the subscriber rebuilds and the
    // names and colours are filled in.
    const auto statuses = m_container.read(customerStatusesProvider);
    const std::map<QString, CustomerStatusRow> byId
        = statusesById(statuses.hasValue() ? std::optional(statuses.value()) : std::nullopt);
    const QString primary = env.primaryCode();

    std::vector<CustomerRowItem> items;
    items.reserve(page.items.size());
    for (const CustomerWithBalance& entry : page.items) {
        const CustomerRow& customer = entry.customer;
        CustomerRowItem item;
        item.kind = CustomerRowItem::Kind::customer;
        item.compact = m_compact;
        // The item is not in the list yet, hence the + 1: with 20 entries, the last one is reached
        // when 19 are stored.
        item.last = items.size() + 1 == page.items.size();
        item.id = customer.id;
        item.name = customer.name;
        if (customer.phone && !customer.phone->isEmpty()) {
            item.phone = formatPhone(*customer.phone);
            item.storedPhone = *customer.phone;
        }
        // A customer without a status, or with an id the map doesn't hold, ends at end() and keeps
        // both status fields empty.
        if (const auto found = customer.statusId ? byId.find(*customer.statusId) : byId.end(); found != byId.end()) {
            item.statusName = found->second.name;
            item.statusColorKey = found->second.colorKey;
        }
        // The texts are added in the order of the balances, so the same index in both lists means
        // the same currency.
        item.balances = nonZeroBalances(entry.balances, primary, env.currencies);
        for (const auto& [code, amount] : item.balances)
            item.balanceTexts << ui::defaultMoneyFormat(this, amount, code);
        item.zeroBalance = ui::defaultMoneyFormat(this, 0, primary);
        // Worked out from all balances of the entry, not from the non-zero ones picked for
        // display.
        const CustomerStanding standing
            = standingOf(entry.balances, creditOf(customer, entry.balances, primary, env.rate));
        item.standingTone = ui::standingTone(standing);
        item.standing = ui::standingText(this, standing);
        // A limit below 1 means none, and its text stays unset. A limit without a currency of its
        // own is shown in the primary one.
        if (customer.creditLimitMinor >= 1) {
            item.limit = ui::defaultMoneyFormat(
                this, customer.creditLimitMinor, customer.creditLimitCurrency.value_or(primary));
        }
        items.push_back(std::move(item));
    }

    // A new page, search or change of the rows repaints the list standing; only a change of
    // form (table or cards) builds it again.
    if (!m_rowsView || m_rowsCompact != m_compact) {
        // Also clears away a loading, error or empty view, so the layout holds one content widget
        // at a time.
        dropContent();
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("customer-rows"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (!m_compact) {
            QWidget* header = ui::tableRowFrame(44, box);
            // The cast is unchecked and relies on tableRowFrame() laying its row out horizontally.
            auto* line = static_cast<QHBoxLayout*>(header->layout());
            // The five columns share the width by stretch as 4, 3, 3, 2 and 2 parts of 14, before
            // the fixed 20 pixels at the end.
            line->addWidget(ui::tableCellBox(4, false, ui::tableHeaderText(t.commonName(), header), header), 4);
            line->addWidget(ui::tableCellBox(3, false, ui::tableHeaderText(t.commonPhone(), header), header), 3);
            line->addWidget(ui::tableCellBox(3, true, ui::tableHeaderText(t.commonBalance(), header), header), 3);
            line->addWidget(ui::tableCellBox(2, true, ui::tableHeaderText(t.customersLimit(), header), header), 2);
            line->addWidget(ui::tableCellBox(2, false, ui::tableHeaderText(t.commonStatus(), header), header), 2);
            line->addSpacing(20);
            auto* segment = new ui::CardSegment(ui::SegmentPosition::first, {}, header, box);
            segment->setObjectName(QStringLiteral("customer-table-header"));
            column->addWidget(segment);
        }
        // release() gives up the smart pointer's ownership and leaves the model to the box it was
        // made for.
        m_rowsModel = customerRowsModel(box).release();
        m_rowsView = customerRowsList(
            *m_rowsModel,
            [this](int row, CustomerRowPart) {
                // The item is looked up at the moment of the tap, because setRows() changes the
                // items under a view that stays. The model pointer is null once dropContent() has
                // run.
                const CustomerRowItem* item = m_rowsModel ? m_rowsModel->itemAt(row) : nullptr;
                if (item && m_actions.open)
                    m_actions.open(item->id);
            },
            box);
        m_rowsView->setObjectName(QStringLiteral("customer-rows-list"));
        m_rowsView->setAccessibleName(t.customersTitle());
        column->addWidget(m_rowsView);
        // Remembers the form that was built, so the next call can tell whether the box still fits.
        m_rowsCompact = m_compact;
        m_content = box;
        layout()->addWidget(m_content);
        m_content->show();
    }
    // Runs for new and standing rows alike, and empties the local list, which must not be read
    // afterwards.
    m_rowsModel->setRows(std::move(items));

    const int pages = page.total >= 1 ? static_cast<int>(page.pages()) : 1;
    // Taken from the page on display and not from the query, so the pager agrees with the rows
    // while another page is loading.
    const int shown = static_cast<int>(page.page);
    keepPager(m_pager, *m_content->layout(), shown, pages, QStringLiteral("customer-pager"), m_actions.page);
}

// Follows no provider: the counts are those passed in, so new counts need a new row of chips. The
// chip for absent customers appears only when its count is given; a count of 0 still shows it.
QWidget* customerFilterChips(CustomerFilter current, int64_t allCount, int64_t debtCount,
    std::optional<int64_t> absentCount, std::function<void(CustomerFilter)> onChange, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("customer-filters"));
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    auto add = [&](CustomerFilter filter, const QString& label) {
        // The pill copies onChange and its filter, because it outlives this function, while the
        // helper itself may capture by reference.
        auto* pill = new ui::KChoicePill({ .selected = filter == current,
                                             .onTap = [onChange, filter] { onChange(filter); },
                                             .label = label,
                                             .exclusive = true },
            box);
        pill->setObjectName(QStringLiteral("customer-filter-") + filterName(filter));
        wrap->addWidget(pill);
    };
    add(CustomerFilter::all, t.customersFilterAll(static_cast<int>(allCount)));
    add(CustomerFilter::debt, t.customersFilterDebt(static_cast<int>(debtCount)));
    if (absentCount)
        add(CustomerFilter::absent, t.customersFilterAbsent(static_cast<int>(*absentCount)));
    return box;
}

StatusFilterChips::StatusFilterChips(state::ProviderContainer& container, std::optional<QString> selected,
    std::function<void(std::optional<QString>)> onChange, QWidget* parent)
    : QWidget(parent)
    , m_selected(std::move(selected))
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("status-filters"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(customerStatusesProvider);
    m_subscriber->watch(customerStatusCountsProvider);
    // Nothing else starts the first build here, unlike the list, which waits for display().
    rebuild();
}

void StatusFilterChips::rebuild()
{
    // The old pills go first, so the early returns below leave none behind.
    if (m_pills) {
        ui::retireWidget(m_pills);
        m_pills = nullptr;
    }
    state::ProviderContainer& container = m_subscriber->container();
    const auto statuses = container.read(customerStatusesProvider);
    const auto counts = container.read(customerStatusCountsProvider);
    // Both the statuses and their counts are needed; until both have a value the whole row is
    // hidden.
    if (!statuses.hasValue() || !counts.hasValue()) {
        setVisible(false);
        return;
    }
    std::vector<std::pair<CustomerStatusRow, int64_t>> kept;
    for (const CustomerStatusRow& status : statuses.value()) {
        const auto found = counts.value().find(status.id);
        const int64_t count = found == counts.value().end() ? 0 : found->second;
        // Statuses without customers are left out, except the selected one, which must stay
        // visible to be tapped off. With A at 3, B at 0 and C at 0 and B selected, A and B are
        // kept.
        if (count >= 1 || m_selected == status.id)
            kept.emplace_back(status, count);
    }
    // With no status left, the "all" pill is not shown alone; the row disappears.
    if (kept.empty()) {
        setVisible(false);
        return;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    m_pills = new QWidget(this);
    m_pills->setAccessibleName(t.customersStatusFilterLabel());
    auto* wrap = new ui::WrapLayout(m_pills, 8, 8, Qt::AlignLeading);
    auto* all = new ui::KChoicePill({ .selected = !m_selected,
                                        .onTap = [this] { m_onChange(std::nullopt); },
                                        .label = t.customersStatusFilterAll() },
        m_pills);
    all->setObjectName(QStringLiteral("status-filter-all"));
    wrap->addWidget(all);
    for (const auto& [status, count] : kept) {
        const QString id = status.id;
        const bool selected = m_selected == id;
        // Tapping the selected pill clears the filter, and tapping another one switches to it. The
        // id and the state are copied, as the list they come from is local.
        auto* pill = new ui::KChoicePill(
            { .selected = selected,
                .onTap = [this, id, selected] { m_onChange(selected ? std::nullopt : std::optional(id)); },
                .label = t.customersStatusFilterChip(count, status.name),
                .leadingDot = ui::statusTextColor(this, status.colorKey) },
            m_pills);
        pill->setObjectName(QStringLiteral("status-filter-") + id);
        wrap->addWidget(pill);
    }
    layout()->addWidget(m_pills);
    // A child added to a parent already on screen stays hidden until it is shown.
    m_pills->show();
    setVisible(true);
    // Called last, when the new pills are in the layout and visible; the returns that hide the row
    // don't reach it.
    if (m_rebuilt)
        m_rebuilt();
}

} // namespace tarlex::customers
