/*
 * Builds the payroll list page (totals due, a button to record an entry, a tile per employee) and
 * the sheets that add an employee or record an entry. A change in a watched provider runs refresh,
 * which compares a text key of the page's frame with the stored one and either refills the body in
 * place or replaces the whole page. The last overview that arrived is kept in m_last, which feeds
 * the key, the subtitle and the body, so a reload without a value leaves the old figures up. The
 * sheets report back through callbacks that first check that the widget which opened them is still
 * alive.
 */
#include "features/payroll/view/payroll_screen.h"

#include "app_state/router/location.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/rbac/store_features.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/customers/face/accounts_tabs.h"
#include "features/customers/state/accounts_features.h"
#include "features/expenses/face/expense_widgets.h"
#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/state/payroll_ports.h"
#include "features/payroll/view/employee_form_sheet.h"
#include "features/payroll/view/entry_sheet.h"
#include "features/shell/state/shell_sources.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace tarlex::payroll {

namespace {

// Code points from Unicode's private use area: they turn into pictures only in the icon font, so
// text drawn with one needs ui::iconFont as well.
constexpr char32_t kAddEmployeeIcon = 0xE1A2; // user-plus
constexpr char32_t kEntryIcon = 0xE13D; // plus
constexpr char32_t kOwnerOnlyIcon = 0xE10B; // lock
constexpr char32_t kNoEmployeesIcon = 0xE1A4; // users
constexpr char32_t kAllPaidIcon = 0xE226; // circle-check

// Shows one amount per currency still to pay, side by side and wrapping, because minor units of
// different currencies can't be summed. The widgets hold copies of the figures, so a new overview
// needs a new card.
QWidget* totalsCard(const PayrollOverview& overview, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ui::plainTextLabel(
        t.payrollDueThisMonth(), theme.text().labelSmall.withColor(theme.palette().mutedForeground), body));
    // The all-paid line depends on this list being empty, not on the paid count printed at the
    // bottom of the card.
    const std::vector<std::pair<QString, int64_t>> due = overview.toPay();
    if (!due.empty()) {
        auto* amounts = new QWidget(body);
        auto* wrap = new ui::WrapLayout(amounts, 16, 6, Qt::AlignLeading);
        for (const auto& [code, minor] : due) {
            ui::MoneyTextOptions money;
            money.minor = minor;
            money.currency = code;
            money.size = ui::MoneySize::title;
            auto* amount = new ui::MoneyText(std::move(money), amounts);
            amount->setObjectName(QStringLiteral("payroll-due-") + code);
            wrap->addWidget(amount);
        }
        column->addWidget(amounts);
    } else {
        auto* line = new QHBoxLayout;
        QLabel* icon = ui::plainTextLabel(ui::iconText(kAllPaidIcon),
            theme.text().bodyLarge.withColor(ui::statusColors(theme.palette(), ui::StatusTone::ok).foreground), body);
        icon->setFont(ui::iconFont(20));
        line->addWidget(icon);
        QLabel* closed = ui::plainTextLabel(t.payrollAllPaid(), theme.text().titleSmall, body);
        closed->setObjectName(QStringLiteral("payroll-all-paid"));
        line->addWidget(closed, 1);
        column->addLayout(line);
    }
    // The number of active employees goes first and the paid count second: 3 paid out of 5 is
    // passed as (5, 3).
    QLabel* paid = ui::plainTextLabel(t.payrollPaidOf(int64_t(overview.activeLines().size()), overview.paidCount()),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
    paid->setObjectName(QStringLiteral("payroll-paid-of"));
    column->addWidget(paid);
    auto* card = new ui::SectionCard({}, body, parent);
    card->setObjectName(QStringLiteral("payroll-totals"));
    return card;
}

} // namespace

// Turns one line into labels, amounts and a badge once, at construction. There is no way here to
// update a tile, so fillBody makes new ones whenever the figures or the month change.
PayrollEmployeeTile::PayrollEmployeeTile(
    const PayrollLine& line, const QString& month, bool wide, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("employee-") + line.employee.id);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const EmployeeRow& employee = line.employee;
    const PayoutTarget& target = line.target;
    // The first case that applies wins. An inactive employee shows as inactive even if the month
    // is settled, and a settled month hides a deficit. An active employee who is unsettled, due
    // for the shown month and has a deficit of 0 matches no case: tone stays empty and no badge is
    // made.
    std::optional<ui::StatusTone> tone;
    if (!employee.isActive) {
        tone = ui::StatusTone::pending;
        m_badge = t.payrollInactive();
    } else if (target.isSettled) {
        tone = ui::StatusTone::ok;
        m_badge = t.payrollPaidBadge(payrollMonthText(t, month));
    } else if (target.isOtherMonth) {
        tone = ui::StatusTone::info;
        m_badge = target.isNextMonth ? t.payrollNextMonthTag(payrollMonthText(t, target.month))
                                     : t.payrollLaterMonthTag(payrollMonthText(t, target.month));
    } else if (line.result.deficitMinor >= 1) {
        tone = ui::StatusTone::danger;
        m_badge = t.payrollNothingToPay();
    }
    // Mutes the net amount where nothing is waiting to be paid out from this row: the month is
    // settled or the employee is inactive.
    const bool quiet = target.isSettled || !employee.isActive;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(new ui::KAvatar(employee.name, 40, false, std::nullopt, this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = ui::plainTextLabel(employee.name, theme.text().titleSmall, this);
    // Ignored keeps the text's own width out of the layout, so a long name can't force the tile
    // wider than the list.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    expenses::alignToReadingStart(name, this);
    names->addWidget(name);
    QString sub = payrollJobLabel(t, employee.jobTitle);
    if (!line.openEntries.empty())
        sub += QStringLiteral(" · ") + t.payrollOpenCount(int64_t(line.openEntries.size()));
    QLabel* job = ui::plainTextLabel(sub, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    job->setObjectName(QStringLiteral("employee-sub"));
    names->addWidget(job);
    // Amounts are shown in the employee's salary currency; the tile owns the returned widget, and
    // the caller still has to place it in a layout.
    const auto money = [&](int64_t minor, ui::MoneySize size, bool muted) {
        ui::MoneyTextOptions options;
        options.minor = minor;
        options.currency = employee.salaryCurrency;
        options.size = size;
        options.tone = muted ? ui::MoneyTone::muted : ui::MoneyTone::normal;
        return new ui::MoneyText(std::move(options), this);
    };
    ui::StatusBadge* badge = tone ? new ui::StatusBadge(*tone, m_badge, std::nullopt, this) : nullptr;
    if (badge)
        badge->setObjectName(QStringLiteral("employee-badge"));
    auto* net = money(line.result.netPayableMinor, ui::MoneySize::large, quiet);
    net->setObjectName(QStringLiteral("employee-net"));
    // The wide row shares its width 4:3:3:3 between names, base, net and badge, so that these
    // columns fall at about the same place from tile to tile.
    if (wide) {
        row->addLayout(names, 4);
        auto* base = money(line.result.baseMinor, ui::MoneySize::body, true);
        row->addWidget(base, 3, Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(net, 3, Qt::AlignTrailing | Qt::AlignVCenter);
        row->addSpacing(16);
        // The box is added even when there is no badge; without it the amounts of such a tile
        // would spread into the free space and leave their columns.
        auto* badgeBox = new QHBoxLayout;
        if (badge)
            badgeBox->addWidget(badge);
        badgeBox->addStretch(1);
        row->addLayout(badgeBox, 3);
    } else {
        row->addLayout(names, 1);
        auto* end = new QVBoxLayout;
        end->setSpacing(2);
        end->addWidget(net, 0, Qt::AlignTrailing);
        // The base wage gets its own line only when it differs from the net: base 500000 with net
        // 450000 shows both, while 500000 and 500000 shows one amount.
        if (line.result.baseMinor != line.result.netPayableMinor)
            end->addWidget(money(line.result.baseMinor, ui::MoneySize::small, true), 0, Qt::AlignTrailing);
        if (badge)
            end->addWidget(badge, 0, Qt::AlignTrailing);
        row->addLayout(end);
    }
    // The effect applies to the tile with its children, so the avatar, texts and amounts fade
    // together without separate colours.
    if (!employee.isActive) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.6);
        setGraphicsEffect(faded);
    }
}

// The tap counts on release and only inside the tile, so dragging off before letting go cancels
// it.
void PayrollEmployeeTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

// The palette is read on each paint, so a repaint after a theme change picks up the new colours.
// The half-pixel inset centres the 1 px pen inside the widget: at a width of 300 the outline runs
// from 0.5 to 299.5 and isn't clipped at the edges.
void PayrollEmployeeTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// The empty layout has to be installed before rebuild runs, because rebuild adds the page to it.
PayrollScreen::PayrollScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("payroll-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    // These are the sources that shape and the body read. One that is read there but not watched
    // here could change without the page following.
    subscriber->watch(shell::payrollAvailableProvider);
    subscriber->watch(app_state::sessionProvider);
    subscriber->watch(customers::accountsFeaturesProvider);
    subscriber->watch(payrollOverviewProvider);
    // Kept alive for the employee form, which reads the currencies when it opens.
    subscriber->watch(payrollCurrenciesProvider);
    // The first page is built directly, with no wait for a provider to change.
    rebuild();
}

// Replaces m_last when a new overview is there and otherwise leaves it alone, so loading and
// errors don't wipe the figures already held. While payroll isn't available the overview isn't
// read at all.
void PayrollScreen::readLast()
{
    if (!m_container.read(shell::payrollAvailableProvider))
        return;
    const auto value = m_container.read(payrollOverviewProvider);
    if (value.hasValue() && value.value())
        m_last = value.value();
}

// Joins what needs a new page when it changes: the navigation key, the language, the kind of
// content and, for a filled list, the subtitle's text. For example, "accounts/en/error" becomes
// "accounts/en/loading" after a retry with nothing held. The subtitle carries the active count and
// the month, so either changing leads to a rebuild, while a changed amount alone does not.
QString PayrollScreen::shape() const
{
    if (!m_container.read(shell::payrollAvailableProvider))
        return QStringLiteral("owner-only");
    const AppLocalizations t = ui::catalogueOf(this);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const StoreFeatures features = m_container.read(customers::accountsFeaturesProvider);
    const std::optional<QString> nav = session.user ? accountsNavKey(session.user->role, features) : std::nullopt;
    QString key = nav.value_or(QString()) + u'/' + t.localeName() + u'/';
    // The error is tested before m_last, as in content, so a failed read shows the error even when
    // older figures are held. Both methods must test in the same order, or the key would stay the
    // same while the content should change.
    if (m_container.read(payrollOverviewProvider).hasError())
        return key + QStringLiteral("error");
    if (!m_last)
        return key + QStringLiteral("loading");
    if (m_last->lines.empty())
        return key + QStringLiteral("empty");
    return key + t.payrollSubtitle(int64_t(m_last->activeLines().size()), payrollMonthText(t, m_last->month))
        + (m_last->activeLines().empty() ? QStringLiteral("/none") : QStringLiteral("/active"));
}

// readLast has to run first because shape looks at m_last. m_body exists only while the list is
// shown, so the loading, error, empty and owner-only pages are always rebuilt.
void PayrollScreen::refresh()
{
    readLast();
    if (!m_page || !m_body || shape() != m_shape) {
        rebuild();
        return;
    }
    fillBody();
}

// Replaces the page and stores the key it was built for, which the next refresh compares against.
// m_body is cleared first so that fillBody can't write into the body of the page being retired.
void PayrollScreen::rebuild()
{
    readLast();
    m_shape = shape();
    m_body = nullptr;
    const bool available = m_container.read(shell::payrollAvailableProvider);
    const AppLocalizations t = ui::catalogueOf(this);
    // Taken before the old page is retired and given to the new one at the end; the first build
    // has no page and starts at 0.
    const double offset = m_page ? m_page->scrollOffset() : 0;
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    ui::KSliverPage::Options options;
    QPointer<PayrollScreen> self(this);
    if (!available) {
        options.title = t.payrollTitle();
        options.slivers = [](QWidget& parent, const ui::KPageLayout&) -> std::vector<QWidget*> {
            ui::EmptyState::Options empty;
            empty.icon = kOwnerOnlyIcon;
            empty.title = ui::catalogueOf(&parent).payrollOwnerOnly();
            auto* state = new ui::EmptyState(std::move(empty));
            state->setObjectName(QStringLiteral("payroll-owner-only"));
            return { new ui::KSliverFill(state, &parent) };
        };
    } else {
        const auto value = m_container.read(payrollOverviewProvider);
        if (value.hasValue() && value.value())
            m_last = value.value();
        const app_state::AppSession session = m_container.read(app_state::sessionProvider);
        const StoreFeatures features = m_container.read(customers::accountsFeaturesProvider);
        const std::optional<QString> nav = session.user ? accountsNavKey(session.user->role, features) : std::nullopt;
        // With no signed-in user nav is empty and compares unequal, which gives the payroll title.
        // The navigation key is part of shape, so a change of role that alters it also renews this
        // title.
        options.title = nav == QStringLiteral("accounts") ? t.shellNavAccounts() : t.payrollTitle();
        if (m_last)
            options.subtitle
                = t.payrollSubtitle(int64_t(m_last->activeLines().size()), payrollMonthText(t, m_last->month));
        options.primaryAction = ui::KPageAction { t.payrollNew(), kAddEmployeeIcon, [self] {
                                                     if (self)
                                                         createEmployee(self, self->m_container);
                                                 } };
        options.tabs = [this](QWidget& parent) -> QWidget* {
            return new customers::AccountsTabs(QStringLiteral("payroll"), m_container, m_router, &parent);
        };
        // m_body and m_wide are set inside this call, through content, and not by rebuild itself.
        options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) {
            std::vector<QWidget*> parts = content(parent);
            // The tiles read the width they are laid out in.
            (void)layout;
            return parts;
        };
    }
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    m_page->show();
    m_page->setScrollOffset(offset);
}

// Returns one full-height view for an error, for loading or for no employees, and otherwise the
// body filled with the list. Each list call makes a new body and points m_body at it, so later
// refreshes fill the latest one.
std::vector<QWidget*> PayrollScreen::content(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const auto value = m_container.read(payrollOverviewProvider);
    QPointer<PayrollScreen> self(this);
    if (value.hasError()) {
        // Retry invalidates the month provider, not the overview that carries the error; the
        // screen learns the outcome through the overview it watches.
        auto* error = new ui::ErrorView({}, QString::fromUtf8(value.error()->what()), [self] {
            if (self)
                self->m_container.invalidate(payrollMonthProvider);
        });
        error->setObjectName(QStringLiteral("payroll-error"));
        return { new ui::KSliverFill(error, &parent) };
    }
    if (!m_last) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
        loading->setObjectName(QStringLiteral("payroll-loading"));
        return { new ui::KSliverFill(loading, &parent) };
    }
    const PayrollOverview& overview = *m_last;
    if (overview.lines.empty()) {
        ui::EmptyState::Options empty;
        empty.icon = kNoEmployeesIcon;
        empty.title = t.payrollEmptyTitle();
        empty.message = t.payrollEmptyHint();
        empty.actionLabel = t.payrollNew();
        empty.actionIcon = kAddEmployeeIcon;
        empty.onAction = [self] {
            if (self)
                createEmployee(self, self->m_container);
        };
        auto* state = new ui::EmptyState(std::move(empty));
        state->setObjectName(QStringLiteral("payroll-empty"));
        return { new ui::KSliverFill(state, &parent) };
    }
    // Without a known layout the tiles take the wide form; otherwise 560 is wide and 559 is
    // narrow. The answer is kept in m_wide so that a refill in place uses the same form as the
    // last layout.
    const std::optional<ui::KPageLayout> layout = ui::KSliverPage::layoutOf(&parent);
    m_wide = !layout || layout->contentWidth() >= 560;
    m_body = new QWidget(&parent);
    m_body->setObjectName(QStringLiteral("payroll-body"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    fillBody();
    return { m_body.data() };
}

// Empties the body and builds its parts again from m_last while the body widget stays, which
// leaves the page around it untouched. Does nothing until content has made a body and an overview
// has arrived.
void PayrollScreen::fillBody()
{
    if (!m_body || !m_last)
        return;
    // Where the keys are, by the names from the body down to the control that has them.
    QStringList focusPath;
    // Runs before the old parts are cleared, since they hold the focused control. Widgets without
    // a name are skipped, so the path lists only names, outermost first. If the focus is outside
    // the body, the first step breaks off, the path stays empty and the focus is left where it is.
    for (QWidget* up = QApplication::focusWidget(); up && up != m_body; up = up->parentWidget()) {
        if (!m_body->isAncestorOf(up))
            break;
        if (!up->objectName().isEmpty())
            focusPath.prepend(up->objectName());
    }
    QLayout* bodyLayout = m_body->layout();
    // The focus search below goes by object name, and the new parts reuse the old names, so a
    // retired part that still had its name could be found instead of its successor.
    ui::clearLayout(*bodyLayout, ui::Retire::nameless);
    const AppLocalizations t = ui::catalogueOf(this);
    const PayrollOverview& overview = *m_last;
    QPointer<PayrollScreen> self(this);
    QWidget& parent = *m_body;
    const bool wide = m_wide;
    std::vector<QWidget*> parts;
    const std::vector<const PayrollLine*> active = overview.activeLines();
    // With no active employee the entry button and the totals are left out and just the tiles
    // remain.
    if (!active.empty()) {
        std::vector<EmployeeRow> employees;
        // The rows are copied for the button's handler. The pointers in active lead into m_last
        // and stop being valid once readLast replaces it, which can happen before the button is
        // pressed.
        for (const PayrollLine* line : active)
            employees.push_back(line->employee);
        ui::AppButtonOptions entry;
        entry.label = t.payrollAddEntry();
        entry.icon = kEntryIcon;
        entry.variant = ui::AppButtonVariant::secondary;
        entry.onPressed = [self, employees] {
            if (self)
                recordEntryForAnyone(self, self->m_container, employees);
        };
        auto* holder = new QWidget(&parent);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        auto* button = new ui::AppButton(std::move(entry), holder);
        button->setObjectName(QStringLiteral("payroll-add-entry"));
        line->addWidget(button);
        line->addStretch(1);
        parts.push_back(expenses::withGapBelow(holder, 12, parent));
        parts.push_back(expenses::withGapBelow(totalsCard(overview, &parent), 12, parent));
    }
    auto* tiles = new QWidget(&parent);
    auto* column = new QVBoxLayout(tiles);
    column->setContentsMargins(0, 0, 0, 64);
    column->setSpacing(8);
    // Goes through all lines, not just the active ones, so inactive employees stay reachable from
    // the list.
    for (const PayrollLine& line : overview.lines) {
        // The tap handler outlives this loop and needs its own copy of the id instead of a
        // reference to the line.
        const QString id = line.employee.id;
        column->addWidget(new PayrollEmployeeTile(
            line, overview.month, wide,
            [self, id] {
                if (self && self->m_router)
                    self->m_router->push(app_state::Routes::payrollEmployee(id));
            },
            tiles));
    }
    parts.push_back(tiles);
    for (QWidget* part : parts) {
        bodyLayout->addWidget(part);
        // Children created under a parent that is already visible start out hidden, so each part
        // is shown here, before the focus is handed on.
        part->show();
    }
    QWidget* like = focusPath.isEmpty() ? nullptr : m_body.data();
    // Goes down one name at a time, each looked up inside the previous match. If a name is gone,
    // such as the tile of a deleted employee, the search ends in null and the focus isn't set.
    for (const QString& name : focusPath) {
        like = like ? like->findChild<QWidget*>(name) : nullptr;
    }
    if (like && like != m_body)
        like->setFocus(Qt::OtherFocusReason);
}

// Takes the currencies, the language and today's date once, when the form opens; later changes
// don't reach an open form. The form shares ownership of the flow, so the flow doesn't depend on
// this function's scope.
void createEmployee(QWidget* context, state::ProviderContainer& container)
{
    const PayrollCurrencies currencies = container.read(payrollCurrenciesProvider);
    const QString language = ui::catalogueOf(context).localeName();
    EmployeeFormInputs inputs;
    inputs.currencies = currencies.codes;
    inputs.defaultCurrency = currencies.defaultCode;
    inputs.currencyLabel = [currencies, language](const QString& code) { return currencies.label(code, language); };
    inputs.flow = std::make_shared<PayrollFlow>(payrollPorts(container));
    // The date is the local one, which can differ from UTC: at UTC+3, 22:30 UTC on 31 March
    // already gives 1 April.
    inputs.today = container.read(appClockProvider)->now().toLocalTime().date();
    QPointer<QWidget> alive(context);
    // No id means that no employee was created, and then no notice appears.
    showEmployeeFormSheet(context, std::move(inputs), [alive](std::optional<QString> id) {
        if (alive && id)
            ui::showNotice(alive, ui::catalogueOf(alive).payrollEmployeeCreated(), ui::NoticeKind::success);
    });
}

// Works in two steps: a sheet to pick the employee, then the entry sheet for the one picked. An
// empty list returns at once, as there would be nothing to pick. The container is captured by
// reference and must outlive the picker.
void recordEntryForAnyone(QWidget* context, state::ProviderContainer& container, std::vector<EmployeeRow> employees)
{
    if (employees.empty())
        return;
    const AppLocalizations t = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions sheet;
    sheet.title = t.payrollPickEmployee();
    sheet.builder = [employees](QWidget& parent, ui::AdaptiveSheet& owner) -> QWidget* {
        const ui::TarlexTheme& theme = ui::themeOf(&parent);
        auto* list = new QWidget(&parent);
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        for (int i = 0; i < int(employees.size()); ++i) {
            const EmployeeRow& employee = employees[std::size_t(i)];
            auto* row = new QPushButton(list);
            row->setObjectName(QStringLiteral("pick-") + employee.id);
            row->setFlat(true);
            row->setMinimumHeight(52);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 6, 8, 6);
            line->setSpacing(12);
            line->addWidget(new ui::KAvatar(employee.name, 40, false, std::nullopt, row));
            QLabel* name = ui::plainTextLabel(employee.name, theme.text().bodyLarge, row);
            // The label lies on top of the button, so mouse events are let through and a click on
            // the name counts as a click on the row.
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            expenses::alignToReadingStart(name, row);
            line->addWidget(name, 1);
            // The sheet closes with the row's position, not the employee's id. That works because
            // the builder and the result callback hold copies of the same list in the same order:
            // position 2 is the same employee in both.
            QObject::connect(row, &QPushButton::clicked, list, [&owner, i] { owner.close(QVariant(i)); });
            column->addWidget(row);
        }
        return list;
    };
    QPointer<QWidget> alive(context);
    ui::showAdaptiveSheet(context, std::move(sheet), [alive, &container, employees](std::optional<QVariant> picked) {
        if (!alive || !picked)
            return;
        const int index = picked->toInt();
        // Checked before indexing: with 3 employees only 0, 1 and 2 pass.
        if (index < 0 || index >= int(employees.size()))
            return;
        // Copied out of the list because the notice at the end still needs the name after this
        // callback and its list may be gone.
        const EmployeeRow employee = employees[std::size_t(index)];
        showEntrySheet(alive, employee, std::make_shared<PayrollFlow>(payrollPorts(container)),
            [alive, employee](std::optional<QString> type) {
                // An empty type means nothing was recorded, so there is no notice. The texts are
                // fetched at this point and so follow the language in use when the entry is done.
                if (!alive || !type)
                    return;
                const AppLocalizations texts = ui::catalogueOf(alive);
                ui::showNotice(alive, texts.payrollEntryRecorded(employee.name, payrollTypeLabel(texts, *type)),
                    ui::NoticeKind::success);
            });
    });
}

} // namespace tarlex::payroll
