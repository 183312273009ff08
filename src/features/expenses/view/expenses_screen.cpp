/*
 * Shows the expenses of one period and starts recording, repeating and voiding them. The data
 * comes from a provider keyed by m_query; follow() keeps a subscription to the current key, and
 * the last loaded value stays in m_last. Provider changes enter through refresh(), which refills
 * the head and the days in place when the page's shape is unchanged and otherwise calls rebuild().
 * A new query or filter goes straight to rebuild(), which makes a new page but carries over its
 * scroll offset, size and keyboard focus. The sheets share one ExpenseFlow with the screen.
 */
#include "features/expenses/view/expenses_screen.h"

#include "app_state/router/router.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/rbac/store_features.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "data/providers/data_providers.h"
#include "features/customers/face/accounts_tabs.h"
#include "features/customers/state/accounts_features.h"
#include "features/expenses/face/expense_widgets.h"
#include "features/expenses/flow/expense_flow.h"
#include "features/expenses/state/expense_bits.h"
#include "features/expenses/state/expense_ports.h"
#include "features/expenses/view/expense_period_header.h"
#include "features/expenses/view/expense_void_sheet.h"
#include "features/expenses/view/manage_categories_sheet.h"
#include "features/reports/face/net_profit_section.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <chrono>

namespace tarlex::expenses {

namespace {

constexpr char32_t kNewExpenseIcon = 0xE13D; // plus

// A period chosen with the keys (a pill, the arrows) builds the part it sits in again: the
// name of the control inside `area` that has the keys, to give them to its like afterwards,
// where Qt would hand them to the next control it finds (the sidebar).
QString focusedNameIn(const QWidget* area)
{
    // With nothing focused, isAncestorOf gets null and answers false, so the pointer is not
    // followed. A focused control without an object name gives an empty name as well.
    const QWidget* focus = QApplication::focusWidget();
    return area && area->isAncestorOf(focus) ? focus->objectName() : QString();
}

// The focus stays where it is if the name is empty, has no match or belongs to a disabled control,
// as "month-next" is once the last period is reached.
void focusByName(QWidget& area, const QString& name)
{
    if (QWidget* again = name.isEmpty() ? nullptr : area.findChild<QWidget*>(name); again && again->isEnabled())
        again->setFocus(Qt::OtherFocusReason);
}

} // namespace

ExpensesScreen::ExpensesScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_flow(std::make_shared<ExpenseFlow>(expensePorts(container)))
{
    setObjectName(QStringLiteral("expenses-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // This subscriber lives as long as the screen and watches what does not depend on the period.
    // The period's provider changes with the query, so follow() keeps a separate one for it.
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    subscriber->watch(app_state::sessionProvider);
    subscriber->watch(customers::accountsFeaturesProvider);
    subscriber->watch(expenseTodayProvider);
    // There is no page yet, so this first call goes through to rebuild().
    refresh();
}

// m_last is kept, so the old figures stay on screen until the new period has loaded, instead of
// giving way to the loading view.
void ExpensesScreen::setQuery(const ExpensePeriodQuery& query)
{
    m_query = query;
    // A new period shows all its categories again.
    m_filter.reset();
    rebuild();
}

void ExpensesScreen::setFilter(const std::optional<QString>& filter)
{
    m_filter = filter;
    rebuild();
}

// Worked out again at each call from the current role and features, so no stored rights can go
// stale. Without a user, a default ExpenseRights is returned.
ExpenseRights ExpensesScreen::rights() const
{
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    if (!session.user)
        return {};
    const StoreFeatures features = m_container.read(customers::accountsFeaturesProvider);
    const RoleKey role = session.user->role;
    return { canRecordExpense(role, features), canVoidExpense(role, features),
        canManageExpenseCategories(role, features) };
}

// Must run before the period's provider is read, so that the value read is also the one watched.
// It does nothing when the query is already followed, which lets refresh() and rebuild() both call
// it.
void ExpensesScreen::follow()
{
    if (m_followed == m_query && m_dynamic)
        return;
    m_followed = m_query;
    // The old subscriber is cleared at once but deleted later, because this may be running inside
    // one of its callbacks.
    if (m_dynamic) {
        m_dynamic->clear();
        m_dynamic->deleteLater();
    }
    m_dynamic = new ui::ProviderSubscriber(
        m_container, [this] { refresh(); }, this);
    m_dynamic->watch(expensePeriodProvider(m_query));
}

// Puts what the page's frame depends on into one string, so that refresh() can compare it cheaply.
// With data loaded, the rights to record and void but not to manage, and the "accounts" tab, it
// gives "days 110 accounts". Whatever else changes the frame has to be added here, or refresh()
// will miss it.
QString ExpensesScreen::shape() const
{
    const ExpenseRights may = rights();
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const StoreFeatures features = m_container.read(customers::accountsFeaturesProvider);
    const std::optional<QString> nav = session.user ? accountsNavKey(session.user->role, features) : std::nullopt;
    // Loaded data comes first: an error in a later load leaves the days on screen and does not
    // bring up the error view.
    const QString body = m_last                                       ? QStringLiteral("days")
        : m_container.read(expensePeriodProvider(m_query)).hasError() ? QStringLiteral("error")
                                                                      : QStringLiteral("loading");
    return QStringLiteral("%1 %2%3%4 %5")
        .arg(body)
        .arg(int(may.record))
        .arg(int(may.voiding))
        .arg(int(may.manageCategories))
        .arg(nav.value_or(QString()));
}

// Takes the newest value before working out the shape, since the arrival of the first data is
// itself a change from "loading" to "days".
void ExpensesScreen::refresh()
{
    follow();
    const auto value = m_container.read(expensePeriodProvider(m_query));
    if (value.hasValue() && value.value())
        m_last = value.value();
    const QString now = shape();
    // The two boxes exist only once there is data, so until then each refresh builds the page
    // again.
    if (!m_page || now != m_shape || !m_head || !m_daysHost) {
        rebuild();
        return;
    }
    fillHead();
    fillDays();
}

// Until the store's day is known, the last day of the loaded period stands in for it, and with no
// data either the result is empty. Callers must cope with the empty string, as fillDays() does.
QString ExpensesScreen::today() const
{
    const auto todayValue = m_container.read(expenseTodayProvider);
    return todayValue.hasValue() && todayValue.value() ? *todayValue.value()
        : m_last                                       ? m_last->resolvedPeriod.last
                                                       : QString();
}

void ExpensesScreen::rebuild()
{
    // setQuery() and setFilter() come here without passing through refresh(), so following and
    // reading are repeated.
    follow();
    const auto value = m_container.read(expensePeriodProvider(m_query));
    if (value.hasValue() && value.value())
        m_last = value.value();
    // Stored after m_last is updated; a shape from before would differ at the next refresh and
    // cause a needless second build.
    m_shape = shape();
    // Offset, size and focus have to be taken from the old page before it is retired below.
    const double offset = m_page ? m_page->scrollOffset() : 0;
    const QSize size = m_page ? m_page->size() : QSize();
    const QString focusName = focusedNameIn(m_page);
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const ExpenseRights may = rights();
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const StoreFeatures features = m_container.read(customers::accountsFeaturesProvider);
    const std::optional<QString> nav = session.user ? accountsNavKey(session.user->role, features) : std::nullopt;
    ui::KSliverPage::Options options;
    // The title follows the navigation entry this role has: the general accounts title if the
    // screen sits under "accounts", its own title otherwise.
    options.title = nav == QStringLiteral("accounts") ? t.shellNavAccounts() : t.expensesTitle();
    options.subtitle = t.expensesSubtitle();
    QPointer<ExpensesScreen> self(this);
    if (may.record) {
        options.primaryAction = ui::KPageAction { t.expensesAdd(), kNewExpenseIcon, [self] {
                                                     if (self)
                                                         self->openSheet();
                                                 } };
    }
    // This builder and the next capture `this` directly because the page they belong to is a child
    // of the screen.
    options.tabs = [this](QWidget& parent) -> QWidget* {
        return new customers::AccountsTabs(QStringLiteral("expenses"), m_container, m_router, &parent);
    };
    options.slivers = [this](QWidget& parent, const ui::KPageLayout&) { return content(parent); };
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    // At the old page's size the new one builds its parts now, once, and the keys can go back.
    if (size.isValid())
        m_page->resize(size);
    m_page->show();
    // The offset and the focus come last, as both need the new page's contents to exist.
    m_page->setScrollOffset(offset);
    focusByName(*m_page, focusName);
}

// Gives the page its parts from top to bottom: the button for categories if allowed, then either
// one error or loading view, or the head and the days.
std::vector<QWidget*> ExpensesScreen::content(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ExpenseRights may = rights();
    std::vector<QWidget*> parts;
    QPointer<ExpensesScreen> self(this);
    if (may.manageCategories) {
        ui::AppButtonOptions manage;
        manage.label = t.expensesManageCategories();
        manage.variant = ui::AppButtonVariant::tertiary;
        manage.onPressed = [self] {
            if (self)
                self->manageCategories();
        };
        auto* button = new ui::AppButton(std::move(manage), &parent);
        button->setObjectName(QStringLiteral("manage-categories"));
        // The stretch in this holder keeps the button at its own width at the leading edge.
        auto* holder = new QWidget(&parent);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(button);
        line->addStretch(1);
        parts.push_back(holder);
    }
    if (!m_last) {
        const auto value = m_container.read(expensePeriodProvider(m_query));
        if (value.hasError()) {
            auto* error = new ui::ErrorView({}, QString::fromUtf8(value.error()->what()), [self] {
                // Retrying only invalidates the provider; the subscription from follow() then
                // brings the screen up to date. The query is read at the press, so it is the
                // current one.
                if (self)
                    self->m_container.invalidate(expensePeriodProvider(self->m_query));
            });
            error->setObjectName(QStringLiteral("expenses-error"));
            parts.push_back(new ui::KSliverFill(error, &parent));
        } else {
            auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
            loading->setObjectName(QStringLiteral("expenses-loading"));
            parts.push_back(new ui::KSliverFill(loading, &parent));
        }
        return parts;
    }
    // Only the button's holder can be in the list at this point. The reference replaces the
    // pointer in place with its wrapper, which adds the gap above the head.
    for (QWidget*& part : parts)
        part = withGapBelow(part, 12, parent);
    // The head and the days stand in boxes of their own, so that a refresh changes them in
    // place and the page, its scroll and the list's current row stay.
    m_head = new QWidget(&parent);
    m_head->setObjectName(QStringLiteral("expenses-head"));
    auto* head = new QVBoxLayout(m_head);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    parts.push_back(m_head);
    m_daysHost = new QWidget(&parent);
    auto* days = new QVBoxLayout(m_daysHost);
    days->setContentsMargins(0, 0, 0, 0);
    parts.push_back(m_daysHost);
    // The old list belonged to the previous page. Forgetting it makes fillDays() build one in the
    // new box instead of refreshing the retired one.
    m_days = nullptr;
    fillHead();
    fillDays();
    return parts;
}

// The head is always made anew, since its widgets read their data only when constructed. It does
// nothing before the first data or without its box.
void ExpensesScreen::fillHead()
{
    if (!m_head || !m_last)
        return;
    QLayout* layout = m_head->layout();
    // Read before the layout is cleared, because the focused control is among those being removed.
    const QString focusName = focusedNameIn(m_head);
    ui::clearLayout(*layout, ui::Retire::nameless);
    const AppLocalizations t = ui::catalogueOf(this);
    const ExpensePeriodData& data = *m_last;
    QPointer<ExpensesScreen> self(this);
    std::vector<QWidget*> parts;
    parts.push_back(new PeriodHeader(
        data, m_query, today(),
        [self](const ExpensePeriodQuery& query) {
            if (self)
                self->setQuery(query);
        },
        m_head));
    parts.push_back(new MonthTotalCard(data, m_head));
    // A total of 0 or less has no shares to divide, so the bar is left out, as it is when there
    // are no categories.
    if (!data.categories.empty() && data.total >= 1) {
        std::vector<reports::CategorySpendingBar::Segment> segments;
        for (const NetProfitCategory& category : data.categories)
            segments.push_back({ categoryName(t, &data, netCategoryRef(category)), category.amountMinor });
        parts.push_back(new reports::CategorySpendingBar(
            reports::CategorySpendingBar::segmentsFor(std::move(segments), t.commonExpenseCategoryOther()),
            data.primaryCurrencyCode, m_head));
    }
    if (!data.usedCategoryRefs.empty()) {
        parts.push_back(new ExpenseFilterChips(
            data, m_filter,
            [self](std::optional<QString> filter) {
                if (self)
                    self->setFilter(filter);
            },
            m_head));
    }
    // The header's parts stand 12 apart, the days 16 below them.
    for (size_t i = 0; i < parts.size(); ++i) {
        // With all four parts present the gaps are 12, 12, 12 and 16. The wide one goes to
        // whichever part is last, also when the bar or the chips are missing.
        QWidget* part = withGapBelow(parts[i], i + 1 == parts.size() ? 16 : 12, *m_head);
        layout->addWidget(part);
        part->show();
    }
    focusByName(*m_head, focusName);
}

// Tries to update the existing list first and builds a new one only if there is none or
// refreshExpenseDays() returns false.
void ExpensesScreen::fillDays()
{
    if (!m_daysHost || !m_last)
        return;
    const ExpenseRights may = rights();
    const QString day = today();
    // The store day before today, as the sheet's "Yesterday" has it.
    const QString yesterday = expense_period::isDayKey(day) ? expense_period::addDays(day, -1) : QString();
    if (m_days && refreshExpenseDays(*m_days, *m_last, m_filter, may, day, yesterday))
        return;
    QPointer<ExpensesScreen> self(this);
    // The actions are handed over only when a list is built, not at a refresh, so they work on the
    // row passed to them and capture no data.
    ExpenseListActions actions;
    actions.repeat = [self](const ExpenseRow& row) {
        if (self)
            self->repeat(row);
    };
    actions.voidExpense = [self](const ExpenseRow& row) {
        if (self)
            self->voidExpense(row);
    };
    QLayout* layout = m_daysHost->layout();
    ui::clearLayout(*layout, ui::Retire::nameless);
    m_days = buildExpenseDays(*m_last, m_filter, may, actions, day, yesterday, m_daysHost);
    layout->addWidget(m_days);
    m_days->show();
}

// Collects everything the sheet needs as it stands at opening. Without the loaded environment or a
// signed-in user no sheet opens.
void ExpensesScreen::openSheet(const std::optional<ExpensePrefill>& prefill)
{
    const auto env = m_container.read(customersEnvProvider);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    if (!env.hasValue() || !env.value() || !session.user)
        return;
    const CustomersEnv& environment = *env.value();
    const ExpenseRights may = rights();
    ExpenseSheetInputs inputs;
    inputs.flow = m_flow;
    inputs.categories = m_flow->categories();
    inputs.currencies = environment.currencies;
    inputs.primaryCurrencyCode = environment.primaryCode();
    const QString language = ui::catalogueOf(this).localeName();
    // The environment is captured by value, because the reference above is valid only during this
    // call while the sheet stays open after it.
    inputs.currencyLabel
        = [environment, language](const QString& code) { return environment.currencyLabel(code, language); };
    // Only the other side of the store's rate pair carries the pair's rate: a third currency
    // has no rate to the primary one.
    const std::optional<RateContext> rate = environment.rate;
    const QString primary = environment.primaryCode();
    // With a USD and EUR pair and USD as primary, EUR gets the rate, while USD itself and GBP get
    // none. The same number is returned whichever side is the base, and a rate below 1 counts as
    // missing.
    inputs.rateFor = [rate, primary](const QString& code) -> std::optional<int64_t> {
        if (!rate || rate->rateMicros < 1 || code == primary)
            return std::nullopt;
        const bool paired = (rate->baseCode == code && rate->quoteCode == primary)
            || (rate->quoteCode == code && rate->baseCode == primary);
        return paired ? std::optional<int64_t>(rate->rateMicros) : std::nullopt;
    };
    inputs.timezone = environment.timeZone();
    inputs.now = m_container.read(appClockProvider)->now();
    inputs.shiftId = m_flow->openShiftId(session.user->userId);
    inputs.canManageCategories = may.manageCategories;
    inputs.prefill = prefill;
    QPointer<ExpensesScreen> self(this);
    // No id means that nothing was saved, so no notice is shown; the screen may also have gone
    // while the sheet was open.
    showExpenseSheet(this, std::move(inputs), [self](std::optional<QString> id) {
        if (self && id)
            ui::showNotice(self, ui::catalogueOf(self).expensesSaved(), ui::NoticeKind::success);
    });
}

// Opens the sheet filled in from the row and records nothing by itself. The row's id is not passed
// on, so what is saved is a new expense.
void ExpensesScreen::repeat(const ExpenseRow& row)
{
    openSheet(ExpensePrefill { row.amountMinor, rowCategoryRef(row), row.currencyCode, row.fromDrawer, row.note });
}

// The voiding happens in the sheet's form; this only confirms it, and a missing reason means that
// it did not take place.
void ExpensesScreen::voidExpense(const ExpenseRow& row)
{
    QPointer<ExpensesScreen> self(this);
    showVoidExpenseSheet(this, m_flow, row.id, [self](std::optional<QString> reason) {
        if (self && reason)
            ui::showNotice(self, ui::catalogueOf(self).expensesVoidDone(), ui::NoticeKind::success);
    });
}

// The right to do this is checked in content(), where the button is made only for those who have
// it.
void ExpensesScreen::manageCategories()
{
    showManageCategoriesSheet(this, m_flow);
}

} // namespace tarlex::expenses
