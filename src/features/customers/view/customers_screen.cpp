/*
 * Runs the customers screen: m_state holds filter, search, status, absence days and page numbers,
 * and the handlers change it, then call refreshPills() and refreshBody() as needed to bring the
 * widgets in line. Changes in the watched providers arrive at refresh(), which rebuilds the whole
 * page when title or permissions differ and else updates the pills and the list's right to create.
 * The body holds one of three views, made on demand for the chosen filter. The hosts and the
 * search field are made by builders handed to KSliverPage, so their pointers are tested before
 * use.
 */
#include "features/customers/view/customers_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/format/phone.h"
#include "core/rbac/store_features.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "features/customers/face/accounts_tabs.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/customer_texts.h"
#include "features/customers/face/manage_statuses_sheet.h"
#include "features/customers/flow/customer_writes.h"
#include "features/customers/flow/status_writes.h"
#include "features/customers/state/accounts_features.h"
#include "features/customers/state/customer_ports.h"
#include "features/customers/view/absent_view.h"
#include "features/customers/view/customer_form_sheet.h"
#include "features/customers/view/debts_view.h"
#include "features/customers/view/more_menu.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/text_field.h"
#include "ui/provider_subscriber.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

constexpr char32_t kStatusesMenuIcon = 0xE154; // settings

// The status sheet of src/ui writes through the family's flow.
ui::StatusSheetPorts statusSheetPorts(const CustomerStatusWrites& writes)
{
    // Each port keeps its own copy of `writes`, which is a reference here, because the ports
    // outlive this call.
    ui::StatusSheetPorts ports;
    ports.watchStatuses = [writes](WatchListener<std::vector<CustomerStatusRow>> listener) {
        return writes.watchStatuses(std::move(listener));
    };
    ports.saveStatus = [writes](const std::optional<QString>& colorKey, const std::optional<QString>& name,
                           const std::optional<QString>& id) { writes.save(colorKey, name, id); };
    ports.archive = [writes](const QString& id, bool archived) {
        if (archived)
            writes.archive(id);
        else
            writes.restore(id);
    };
    ports.setDefault = [writes](const QString& id) { writes.makeDefault(id); };
    ports.move = [writes](const QString& id, int64_t step) { writes.move(id, step); };
    return ports;
}

// The pills that go lose their names: a lookup by name finds only the ones that replace them.
void clearCustomersHost(QWidget* host)
{
    ui::clearLayout(*host->layout(), ui::Retire::nameless);
}

// The pills are made once their counts are read, and again on each change, after the search
// and the list: in the keys' order they are put back where they stand, before the search.
void placeTabStopsBefore(QWidget& area, QWidget& next)
{
    // Walks back along the focus chain, a ring, to the nearest stop outside `area`. From add,
    // search, list, pill A, pill B it finds add, and the loop below makes the order add, pill A,
    // pill B, search, list. Coming round to `next` means there is no other stop, and the order is
    // left alone.
    QWidget* before = next.previousInFocusChain();
    while (before != &next && (before->focusPolicy() == Qt::NoFocus || area.isAncestorOf(before)))
        before = before->previousInFocusChain();
    if (before == &next)
        return;
    // Each stop is put behind the one before it, which keeps the pills in the order findChildren()
    // gives them. A widget of another window is passed over, as setTabOrder() works within one
    // window.
    for (QWidget* stop : area.findChildren<QWidget*>()) {
        if (stop->focusPolicy() == Qt::NoFocus || stop->isWindow() || stop->window() != next.window())
            continue;
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

} // namespace

// The debt filter is tested first, so tab=debts wins even beside filter=absent. The days count
// only with filter=absent, and only as 30, 60 or 90: days=60 is taken, while days=45, other text
// or none leaves the default of CustomersViewState.
CustomersViewState stateFromRoute(
    const std::optional<QString>& filter, const std::optional<QString>& tab, const std::optional<QString>& days)
{
    CustomersViewState state;
    if (filter == QStringLiteral("debt") || tab == QStringLiteral("debts")) {
        state.filter = CustomerFilter::debt;
    } else if (filter == QStringLiteral("absent")) {
        state.filter = CustomerFilter::absent;
        bool ok = false;
        const int64_t value = days.value_or(QString()).toLongLong(&ok);
        if (ok && (value == 30 || value == 60 || value == 90))
            state.absentDays = value;
    }
    return state;
}

CustomersScreen::CustomersScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("customers-screen"));
    if (router) {
        const app_state::Location& at = router->currentLocation();
        m_state = stateFromRoute(at.queryValue(QStringLiteral("filter")), at.queryValue(QStringLiteral("tab")),
            at.queryValue(QStringLiteral("days")));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::canProvider(QStringLiteral("pos.checkout")));
    m_subscriber->watch(app_state::canProvider(QStringLiteral("customer.statuses")));
    m_subscriber->watch(app_state::currentUserProvider);
    m_subscriber->watch(accountsFeaturesProvider);
    // The same empty query as in allCount(), so that the pill's count is followed.
    m_subscriber->watch(customerPageProvider(CustomerListQuery {}));
    m_subscriber->watch(debtBookProvider);
    // m_chrome is still unset, so this first call finds a difference and builds the page.
    refresh();
}

CustomersScreen::~CustomersScreen()
{
    // The callback is guarded by a QPointer as well; stopping the timer drops a search still
    // waiting.
    if (m_debounce)
        m_debounce->stop();
}

CustomersScreen::Chrome CustomersScreen::chrome() const
{
    const AppLocalizations t = ui::catalogueOf(this);
    Chrome c;
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
    const std::optional<QString> nav
        = user ? accountsNavKey(user->role, m_container.read(accountsFeaturesProvider)) : std::nullopt;
    c.title = nav == QStringLiteral("accounts") ? t.shellNavAccounts() : t.customersTitle();
    c.canCreate = m_container.read(app_state::canProvider(QStringLiteral("pos.checkout")));
    c.canManageStatuses = m_container.read(app_state::canProvider(QStringLiteral("customer.statuses")));
    return c;
}

void CustomersScreen::refresh()
{
    const Chrome now = chrome();
    // Only the title and the two permissions call for a new page; changed counts take the shorter
    // way through the pills.
    if (now != m_chrome) {
        m_chrome = now;
        buildPage();
        return;
    }
    refreshPills();
    if (m_listView)
        m_listView->setCanCreate(now.canCreate);
}

void CustomersScreen::buildPage()
{
    // The page and the views go with the scope. Their pointers are emptied at once, or
    // refreshBody() would go on filling a view that is on its way out.
    if (m_scope) {
        ui::retireWidget(m_scope);
        m_page = nullptr;
        m_listView = nullptr;
        m_debtsView = nullptr;
        m_absentView = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = m_chrome->title;
    options.subtitle = t.customersSubtitle();
    if (m_chrome->canCreate)
        options.primaryAction = ui::KPageAction { t.customersAdd(), kCustomerAddIcon, [this] { create(); } };
    if (m_chrome->canManageStatuses) {
        options.barActions.push_back([this](QWidget& parent) -> QWidget* {
            const AppLocalizations texts = ui::catalogueOf(&parent);
            auto* more = new MoreMenuButton(
                { { QStringLiteral("statuses"), texts.customersStatusManage(), kStatusesMenuIcon } }, false,
                [this](const QString&) {
                    ui::showManageStatusesSheet(
                        this, statusSheetPorts(CustomerStatusWrites(customerPortsOf(m_container))));
                },
                &parent);
            more->setObjectName(QStringLiteral("customers-more"));
            return more;
        });
    }
    // The tabs stand where the expenses and payroll pages put theirs, so that the bar stays put
    // when the user moves between the accounts' tabs.
    options.tabs = [this](QWidget& parent) -> QWidget* {
        return new AccountsTabs(QStringLiteral("customers"), m_container, m_router.data(), &parent);
    };
    options.filters = [this](QWidget& parent) { return filters(parent); };
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) {
        m_compact = layout.contentFormFactor() == ui::FormFactor::compact;
        m_bodyHost = new QWidget(&parent);
        m_bodyHost->setObjectName(QStringLiteral("customers-body"));
        auto* column = new QVBoxLayout(m_bodyHost);
        column->setContentsMargins(0, 0, 0, 24);
        // A new host has no views in it. The old pointers are dropped so that refreshBody() makes
        // a view here rather than updating one in the earlier host.
        m_listView = nullptr;
        m_debtsView = nullptr;
        m_absentView = nullptr;
        // By the next turn the host has been handed to the page. With the host as the context, the
        // call is dropped if the host goes first.
        QTimer::singleShot(0, m_bodyHost.data(), [this] { refreshBody(); });
        return std::vector<QWidget*> { m_bodyHost.data() };
    };
    options.maxWidth = 1280;
    // The key is per filter, and setFilter() forms it the same way; both places must change
    // together.
    options.storageKey = QStringLiteral("customers-") + filterName(m_state.filter);
    m_page = new ui::KSliverPage(std::move(options));
    auto* scope = new ui::KeyboardListScope(m_page, this);
    scope->setObjectName(QStringLiteral("customers-keys"));
    layout()->addWidget(scope);
    m_scope = scope;
    refreshPills();
}

QWidget* CustomersScreen::filters(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new DebtTotalCard(m_container, box));
    m_pillsHost = new QWidget(box);
    m_pillsHost->setObjectName(QStringLiteral("customers-pills"));
    auto* pills = new QVBoxLayout(m_pillsHost);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    column->addWidget(m_pillsHost);
    QTimer::singleShot(0, m_pillsHost.data(), [this] { refreshPills(); });
    ui::SearchFieldOptions search;
    // A rebuilt page gets back what was typed, even if the debounce has not yet passed it to the
    // query.
    search.initialText = m_typed;
    search.hint = t.customersSearchHint();
    // Typing waits for the debounce, while submitting and clearing search at once.
    search.onChanged = [this](const QString& text) { typeSearch(text); };
    search.onSubmitted = [this](const QString& text) { setQuery(text); };
    search.onCleared = [this] { setQuery({}); };
    m_search = new ui::SearchField(std::move(search), box);
    m_search->setObjectName(QStringLiteral("customers-search"));
    m_search->setContentsMargins(0, 8, 0, 8);
    column->addWidget(m_search);
    return box;
}

int64_t CustomersScreen::allCount() const
{
    const auto page = m_container.read(customerPageProvider(CustomerListQuery {}));
    // Zero until the first page is read. The query is empty, so search and status do not change
    // this count.
    return page.hasValue() ? page.value().total : 0;
}

int64_t CustomersScreen::debtCount() const
{
    const auto book = m_container.read(debtBookProvider);
    // The book can be read and still hold no value, which counts as no debtors.
    return book.hasValue() && book.value() ? static_cast<int64_t>(book.value()->rows.size()) : 0;
}

std::optional<int64_t> CustomersScreen::absentCount() const
{
    const auto page
        = m_container.read(absentPageProvider(AbsentQuery { m_state.absentDays, std::nullopt, 1, std::nullopt }));
    // There is a count while the filter is on absent, or when the page reports long-absent
    // customers. A page still loading gives nullopt under another filter, but 0 under absent.
    const bool shown = m_state.filter == CustomerFilter::absent || (page.hasValue() && page.value().hasLongAbsent);
    if (!shown)
        return std::nullopt;
    return page.hasValue() ? page.value().total : 0;
}

void CustomersScreen::refreshPills()
{
    // Followed even without a pills host, and with the query that absentCount() reads: no search,
    // page 1, no status.
    m_countWatch.follow(
        m_state.absentDays, absentPageProvider(AbsentQuery { m_state.absentDays, std::nullopt, 1, std::nullopt }));
    if (!m_pillsHost)
        return;
    const std::optional<int64_t> absent = absentCount();
    // What the pills are built from, as one text to compare. With 120 customers, 8 debtors, no
    // absent count and 30 days it holds "120 8 - 30" between the filter and the status. The status
    // goes in last, as a later arg() would fill a place marker inside it.
    const QString shown = QStringLiteral("%1 %2 %3 %4 %5 %6")
                              .arg(int(m_state.filter))
                              .arg(allCount())
                              .arg(debtCount())
                              .arg(absent ? QString::number(*absent) : QStringLiteral("-"))
                              .arg(m_state.absentDays)
                              .arg(m_state.statusId.value_or(QString()));
    // The text alone is not enough: after buildPage() the host is new and empty while m_pillsShown
    // may still match.
    if (shown == m_pillsShown && m_pillsHost->layout()->count() > 0)
        return;
    // A pill chosen with the keys builds the pills again: the keys stay on the pill of that name.
    const QWidget* focus = QApplication::focusWidget();
    // Read before the pills are cleared, since clearing takes their names. With no focus widget
    // isAncestorOf() is false, so the null pointer is not followed.
    const QString focusedPill = m_pillsHost->isAncestorOf(focus) ? focus->objectName() : QString();
    clearCustomersHost(m_pillsHost);
    m_pillsHost->layout()->addWidget(customerFilterChips(
        m_state.filter, allCount(), debtCount(), absentCount(), [this](CustomerFilter filter) { setFilter(filter); },
        m_pillsHost));
    if (m_state.filter == CustomerFilter::absent)
        m_pillsHost->layout()->addWidget(absentDaysChips(
            m_state.absentDays, [this](int64_t days) { setAbsentDays(days); }, m_pillsHost));
    // The debts view is given no status, so the status chips are left out under that filter.
    if (m_state.filter != CustomerFilter::debt) {
        auto* statuses = new StatusFilterChips(
            m_container, m_state.statusId, [this](const std::optional<QString>& id) { setStatus(id); }, m_pillsHost);
        // These chips can be rebuilt without refreshPills(), and new widgets join the focus chain
        // at its end, behind the search.
        statuses->setOnRebuilt([this] { keepPillsBeforeSearch(); });
        m_pillsHost->layout()->addWidget(statuses);
    }
    m_pillsShown = shown;
    keepPillsBeforeSearch();
    if (QWidget* again = focusedPill.isEmpty() ? nullptr : m_pillsHost->findChild<QWidget*>(focusedPill))
        again->setFocus(Qt::OtherFocusReason);
}

void CustomersScreen::keepPillsBeforeSearch()
{
    if (m_pillsHost && m_search)
        placeTabStopsBefore(*m_pillsHost, *m_search->lineEdit());
}

void CustomersScreen::refreshBody()
{
    if (!m_bodyHost)
        return;
    // Drops the views other than `keep` at once, so that a view on its way out is never
    // taken up again before it is deleted.
    auto take = [this](QWidget* keep) {
        // Takes the member by reference, so that emptying it reaches the screen and not a copy;
        // generic, as the three pointers differ in type.
        auto drop = [keep](auto& view) {
            if (view && view.data() != keep) {
                ui::retireWidget(view);
                view = nullptr;
            }
        };
        drop(m_listView);
        drop(m_debtsView);
        drop(m_absentView);
    };
    const QString trimmed = m_state.query.trimmed();
    switch (m_state.filter) {
    case CustomerFilter::all:
        if (!m_listView) {
            // The view of the earlier filter goes before the new one is added. The take() after
            // the block covers the case where this view already stood.
            take(nullptr);
            m_listView = new CustomerListView(m_container,
                { .open = [this](const QString& id) { openCustomer(id); },
                    .page = [this](int page) { goToCustomerPage(page); },
                    .create = [this](std::optional<QString> name) { create(name); } },
                m_bodyHost);
            m_bodyHost->layout()->addWidget(m_listView);
        }
        take(m_listView);
        m_listView->setCanCreate(m_chrome && m_chrome->canCreate);
        m_listView->display(m_state.query, m_state.statusId, m_state.customerPage, m_compact);
        m_listView->setVisible(true);
        break;
    case CustomerFilter::debt:
        if (!m_debtsView) {
            take(nullptr);
            m_debtsView = new DebtsView(m_container,
                { .open = [this](const QString& id) { openCustomer(id); },
                    .page = [this](int page) { goToDebtPage(page); },
                    .showAll = [this] { setFilter(CustomerFilter::all); },
                    .remind = [this](const QString& name, const QString& phone,
                                  const OrderedBalances& balances) { remind(name, phone, balances); } },
                m_bodyHost);
            m_bodyHost->layout()->addWidget(m_debtsView);
        }
        take(m_debtsView);
        m_debtsView->display(m_state.query, m_state.debtPage, m_compact);
        m_debtsView->setVisible(true);
        break;
    case CustomerFilter::absent:
        if (!m_absentView) {
            take(nullptr);
            m_absentView = new AbsentView(m_container,
                { .open = [this](const QString& id) { openCustomer(id); },
                    .page = [this](int page) { goToAbsentPage(page); },
                    .call = [this](const QString& phone) { callAbsent(phone); },
                    .whatsApp = [this](const QString& phone) { whatsAppAbsent(phone); } },
                m_bodyHost);
            m_bodyHost->layout()->addWidget(m_absentView);
        }
        take(m_absentView);
        // A search of blanks counts as none here; the other two views get the query as typed.
        m_absentView->display(AbsentQuery { m_state.absentDays,
            trimmed.isEmpty() ? std::nullopt : std::optional(trimmed), m_state.absentPage, m_state.statusId });
        m_absentView->setVisible(true);
        break;
    }
}

void CustomersScreen::setFilter(CustomerFilter filter)
{
    const bool changed = filter != m_state.filter;
    m_state.filter = filter;
    // All three pages go back to 1, even when the same pill is pressed again. The status is kept
    // for the filters that use it.
    m_state.customerPage = 1;
    m_state.debtPage = 1;
    m_state.absentPage = 1;
    if (changed && m_page)
        m_page->setStorageKey(QStringLiteral("customers-") + filterName(filter));
    refreshPills();
    refreshBody();
}

void CustomersScreen::typeSearch(const QString& text)
{
    m_typed = text;
    if (!m_debounce)
        m_debounce = m_container.read(app_state::timerFactoryProvider)->createTimer();
    QPointer<CustomersScreen> self(this);
    // The text is read from m_typed when the timer fires, not captured at the start, so the last
    // letters typed count.
    m_debounce->start(kCustomerSearchDebounce, false, [self] {
        if (self)
            self->setQuery(self->m_typed);
    });
}

void CustomersScreen::setQuery(const QString& text)
{
    // A debounce still waiting would run the same search a second time and reset the pages again.
    if (m_debounce)
        m_debounce->stop();
    m_typed = text;
    // Signals are blocked so that setting the field does not come back as typing through
    // typeSearch() and start the debounce again.
    if (m_search && m_search->lineEdit()->text() != text) {
        const QSignalBlocker block(m_search->lineEdit());
        m_search->lineEdit()->setText(text);
    }
    m_state.query = text;
    m_state.customerPage = 1;
    m_state.debtPage = 1;
    m_state.absentPage = 1;
    // The pills need no refresh, as their counts leave the search out.
    refreshBody();
}

void CustomersScreen::setStatus(const std::optional<QString>& statusId)
{
    m_state.statusId = statusId;
    m_state.customerPage = 1;
    // debtPage stays, because the debts view is not given the status.
    m_state.absentPage = 1;
    refreshPills();
    refreshBody();
}

void CustomersScreen::setAbsentDays(int64_t days)
{
    m_state.absentDays = days;
    // Of the three views only the absent one is given the days. refreshPills() also moves the
    // count watch to the new number.
    m_state.absentPage = 1;
    refreshPills();
    refreshBody();
}

void CustomersScreen::goToCustomerPage(int page)
{
    m_state.customerPage = page;
    refreshBody();
    QPointer<CustomersScreen> self(this);
    // Scrolled on the next turn, once refreshBody() has handed over the new page number.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_page)
            self->m_page->setScrollOffset(0);
    });
}

void CustomersScreen::goToAbsentPage(int page)
{
    m_state.absentPage = page;
    refreshBody();
    QPointer<CustomersScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_page)
            self->m_page->setScrollOffset(0);
    });
}

void CustomersScreen::goToDebtPage(int page)
{
    m_state.debtPage = page;
    refreshBody();
    QPointer<CustomersScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // Unlike the other two, this goes to the accounts' heading and not to the top of the page.
        // The heading can be missing, so it is tested along with the view.
        if (self && self->m_page && self->m_debtsView && self->m_debtsView->accountsHeading())
            self->m_page->revealWidget(*self->m_debtsView->accountsHeading(), false);
    });
}

void CustomersScreen::openCustomer(const QString& customerId)
{
    if (m_router)
        m_router->push(app_state::Routes::customer(customerId));
}

void CustomersScreen::create(const std::optional<QString>& name)
{
    const auto env = m_container.read(customersEnvProvider);
    // Until the environment is read there are no currencies to offer, so the form does not open.
    if (!env.hasValue() || !env.value())
        return;
    const CustomersEnv environment = *env.value();
    const CustomerWrites writes(customerPortsOf(m_container));
    std::vector<CustomerStatusRow> statuses = customerStatusesNow(m_container);
    const QString language = ui::moneyLocaleTag(this);
    // Shared between the save and the closing callback: the form hands back only an id, and the
    // message needs the name.
    auto remembered = std::make_shared<QString>();
    CustomerFormRequest request;
    request.currencies = environment.debtCurrencies();
    request.labelOf
        = [environment, language](const QString& code) { return environment.currencyLabel(code, language); };
    request.save = [writes, remembered](const CustomerDraft& draft) {
        *remembered = draft.name.trimmed();
        return writes.save(draft);
    };
    request.primaryCurrency = environment.primaryCode();
    request.statuses = std::move(statuses);
    request.initialName = name;
    QPointer<CustomersScreen> self(this);
    showCustomerFormSheet(this, std::move(request), [self, remembered](std::optional<QString> id) {
        if (!self || !id)
            return;
        // An old search could hide the new customer. Filter and status stay as they are.
        self->setQuery({});
        const AppLocalizations t = ui::catalogueOf(self);
        const QString created = *id;
        ui::showCustomerMessage(
            self, t.customersCreated(*remembered), ui::NoticeKind::success, t.customersOpen(), [self, created] {
                // The message's button is pressed later, so the screen is tested for once more.
                if (self)
                    self->openCustomer(created);
            });
    });
}

void CustomersScreen::remind(const QString& name, const QString& phone, const OrderedBalances& balances)
{
    const std::optional<QString> digits = whatsappNumber(phone);
    // A phone that gives no WhatsApp number ends quietly; only a link that does not open is
    // reported.
    if (!digits)
        return;
    const QString text = ui::buildReminderText(ui::catalogueOf(this), balances, ui::moneyLocaleTag(this), name);
    if (!m_container.read(customerLinksProvider)->whatsapp(*digits, text))
        failed();
}

void CustomersScreen::whatsAppAbsent(const QString& phone)
{
    const std::optional<QString> digits = whatsappNumber(phone);
    if (!digits)
        return;
    if (!m_container.read(customerLinksProvider)->whatsapp(*digits))
        failed();
}

void CustomersScreen::callAbsent(const QString& phone)
{
    // The phone goes to the link as the view hands it over, without passing through
    // whatsappNumber().
    if (!m_container.read(customerLinksProvider)->call(phone))
        failed();
}

void CustomersScreen::failed()
{
    ui::showCustomerMessage(this, ui::catalogueOf(this).customersOpenFailed(), ui::NoticeKind::error);
}

} // namespace tarlex::customers
