#include "features/payroll/view/payroll_detail_screen.h"

#include "app_state/router/location.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/customers/face/customer_chrome.h"
#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/state/payroll_ports.h"
#include "features/payroll/view/employee_form_sheet.h"
#include "features/payroll/view/entry_sheet.h"
#include "features/payroll/view/pay_sheet.h"
#include "features/payroll/view/payout_history_list.h"
#include "features/payroll/view/payroll_detail_cards.h"
#include "features/shell/state/shell_sources.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace tarlex::payroll {

namespace {

constexpr char32_t kPayWageIcon = 0xE052; // banknote
constexpr char32_t kRecordIcon = 0xE13D; // plus
constexpr char32_t kLockIcon = 0xE10B; // lock
constexpr char32_t kMissingIcon = 0xE1A3; // user-x

} // namespace

PayrollDetailScreen::PayrollDetailScreen(
    state::ProviderContainer& container, app_state::Router* router, QString employeeId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_employeeId(std::move(employeeId))
    , m_flow(std::make_shared<PayrollFlow>(payrollPorts(container)))
{
    setObjectName(QStringLiteral("payroll-detail-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    subscriber->watch(shell::payrollAvailableProvider);
    subscriber->watch(payrollDetailProvider(m_employeeId));
    subscriber->watch(payrollTimezoneProvider);
    subscriber->watch(payrollCurrenciesProvider);
    refresh();
}

std::optional<QString> PayrollDetailScreen::timeZone() const
{
    const auto zone = m_container.read(payrollTimezoneProvider);
    return zone.hasValue() ? std::optional<QString>(zone.value()) : std::nullopt;
}

QString PayrollDetailScreen::shape() const
{
    if (!m_container.read(shell::payrollAvailableProvider))
        return QStringLiteral("owner-only");
    const auto value = m_container.read(payrollDetailProvider(m_employeeId));
    if (value.hasError())
        return QStringLiteral("error/") + QString::fromUtf8(value.error()->what());
    if (!value.hasValue())
        return QStringLiteral("loading");
    if (!value.value())
        return QStringLiteral("missing");
    const AppLocalizations t = ui::catalogueOf(this);
    const PayrollDetail& detail = *value.value();
    const EmployeeRow& employee = detail.line.employee;
    const bool payable = employee.isActive && !detail.line.target.isSettled;
    QStringList parts { t.localeName(), employee.name, payrollJobLabel(t, employee.jobTitle),
        payrollSalaryLabel(t, employee.salaryTypeKey), employee.phone.value_or(QString()),
        payable ? payrollMonthText(t, detail.line.target.month) : QString(),
        employee.isActive ? QStringLiteral("active") : QStringLiteral("inactive"),
        detail.payouts.empty() ? QStringLiteral("unpaid") : QStringLiteral("paid") };
    return QStringLiteral("employee/") + parts.join(QChar(31));
}

void PayrollDetailScreen::refresh()
{
    const bool available = m_container.read(shell::payrollAvailableProvider);
    const auto value = m_container.read(payrollDetailProvider(m_employeeId));
    if (available && value.hasValue() && !value.hasError())
        m_detail = value.value();
    else
        m_detail.reset();
    if (!m_page || shape() != m_shape) {
        rebuild();
        return;
    }
    fillParts();
}

void PayrollDetailScreen::rebuild()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const double offset = m_page ? m_page->scrollOffset() : 0;
    m_keptPayout.reset();
    m_keptKeys = false;
    if (m_payouts) {
        const PayoutHistoryModel* model = payoutHistoryModelOf(*m_payouts);
        if (const PayoutHistoryItem* item = model ? model->itemAt(m_payouts->currentIndex().row()) : nullptr)
            m_keptPayout = item->id;
        QWidget* focus = QApplication::focusWidget();
        m_keptKeys = focus && (focus == m_payouts || m_payouts->isAncestorOf(focus));
    }
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page, ui::Retire::nameless);
    }
    m_shape = shape();
    m_monthHost = nullptr;
    m_entriesHost = nullptr;
    m_payouts = nullptr;
    QPointer<PayrollDetailScreen> self(this);
    ui::KSliverPage::Options options;
    options.title = t.payrollTitle();
    if (!m_container.read(shell::payrollAvailableProvider)) {
        auto* state = new ui::EmptyState({ .icon = kLockIcon, .title = t.payrollOwnerOnly() });
        state->setObjectName(QStringLiteral("payroll-owner-only"));
        options.slivers = ui::fillSlivers(state);
    } else {
        const auto value = m_container.read(payrollDetailProvider(m_employeeId));
        if (value.hasError()) {
            auto* error = new ui::ErrorView({}, QString::fromUtf8(value.error()->what()), [self] {
                if (self)
                    self->m_container.invalidate(payrollMonthProvider);
            });
            error->setObjectName(QStringLiteral("payroll-error"));
            options.slivers = ui::fillSlivers(error);
        } else if (!value.hasValue()) {
            auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
            loading->setObjectName(QStringLiteral("payroll-loading"));
            options.slivers = ui::fillSlivers(loading);
        } else if (!value.value()) {
            auto* missing = new ui::EmptyState({ .icon = kMissingIcon,
                .title = t.payrollNotFound(),
                .actionLabel = t.commonBack(),
                .onAction = [self] {
                    if (self && self->m_router)
                        self->m_router->go(app_state::Routes::payroll());
                } });
            missing->setObjectName(QStringLiteral("payroll-not-found"));
            options.slivers = ui::fillSlivers(missing);
        } else {
            const PayrollDetail& detail = *m_detail;
            const EmployeeRow& employee = detail.line.employee;
            options.title = employee.name;
            QStringList sub { payrollJobLabel(t, employee.jobTitle), payrollSalaryLabel(t, employee.salaryTypeKey) };
            if (employee.phone && !employee.phone->isEmpty())
                sub << *employee.phone;
            options.subtitle = sub.join(QStringLiteral(" · "));
            if (employee.isActive && !detail.line.target.isSettled) {
                options.primaryAction
                    = ui::KPageAction { t.payrollPayWage(payrollMonthText(t, detail.line.target.month)), kPayWageIcon,
                          [self] {
                              if (self)
                                  self->pay();
                          } };
            }
            options.slivers = [this](QWidget& parent, const ui::KPageLayout&) { return content(parent); };
        }
    }
    options.onBack = [self] {
        if (!self || !self->m_router)
            return;
        if (self->m_router->canPop())
            self->m_router->pop();
        else
            self->m_router->go(app_state::Routes::payroll());
    };
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    m_page->show();
    m_page->setScrollOffset(offset);
}

std::vector<QWidget*> PayrollDetailScreen::content(QWidget& parent)
{
    m_monthHost = nullptr;
    m_entriesHost = nullptr;
    m_payouts = nullptr;
    if (!m_detail)
        return {};
    const PayrollDetail& detail = *m_detail;
    const AppLocalizations t = ui::catalogueOf(this);
    QPointer<PayrollDetailScreen> self(this);
    QWidget* body = detailColumn(&parent, 12);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    if (detail.line.employee.isActive) {
        auto* line = new QHBoxLayout;
        line->addWidget(detailButton(
            QStringLiteral("payroll-add-entry"), t.payrollAddEntry(), ui::AppButtonVariant::secondary, kRecordIcon,
            [self] {
                if (self)
                    self->addEntry();
            },
            body));
        line->addStretch(1);
        column->addLayout(line);
    }
    m_monthHost = detailColumn(body, 0);
    m_monthHost->layout()->addWidget(payrollMonthCard(detail, slipOpener(), m_monthHost));
    column->addWidget(m_monthHost);
    m_entriesHost = detailColumn(body, 0);
    m_entriesHost->layout()->addWidget(payrollEntriesCard(detail, timeZone(), m_entriesHost));
    column->addWidget(m_entriesHost);
    column->addWidget(payoutsCard(detail, body));
    takeKeptPayout();
    column->addSpacing(16);
    auto* actions = new QWidget(body);
    auto* wrap = new ui::WrapLayout(actions, 8, 8, Qt::AlignLeading);
    wrap->addWidget(detailButton(
        QStringLiteral("payroll-edit"), t.commonEdit(), ui::AppButtonVariant::secondary, std::nullopt,
        [self] {
            if (self)
                self->edit();
        },
        actions));
    wrap->addWidget(detailButton(
        QStringLiteral("payroll-delete"), t.commonDelete(), ui::AppButtonVariant::danger, std::nullopt,
        [self] {
            if (self)
                self->deleteEmployee();
        },
        actions));
    column->addWidget(actions);
    return { body };
}

void PayrollDetailScreen::takeKeptPayout()
{
    const std::optional<QString> kept = std::exchange(m_keptPayout, std::nullopt);
    const bool keys = std::exchange(m_keptKeys, false);
    auto* model = m_payouts ? dynamic_cast<PayoutHistoryModel*>(m_payouts->model()) : nullptr;
    const int row = model && kept ? model->rowOf(*kept) : -1;
    if (row < 0)
        return;
    m_payouts->setCurrentIndex(model->index(row));
    if (!keys)
        return;
    // The new page is being shown as it builds its content: the list takes the keys once it is.
    QPointer<ui::AdaptiveListView> list = m_payouts;
    QMetaObject::invokeMethod(
        list,
        [list] {
            if (list && list->isVisible())
                list->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

std::function<void(const QString&)> PayrollDetailScreen::slipOpener() const
{
    QPointer<app_state::Router> router = m_router;
    return [router](const QString& payoutId) {
        if (router)
            router->push(app_state::Routes::payrollPayout(payoutId));
    };
}

void PayrollDetailScreen::fillParts()
{
    if (!m_detail)
        return;
    const PayrollDetail& detail = *m_detail;
    if (m_monthHost)
        replaceCard(*m_monthHost, payrollMonthCard(detail, slipOpener(), m_monthHost));
    if (m_entriesHost)
        replaceCard(*m_entriesHost, payrollEntriesCard(detail, timeZone(), m_entriesHost));
    // The list stays with its current row and scroll; its rows change as the smallest change.
    if (m_payouts) {
        if (auto* model = dynamic_cast<PayoutHistoryModel*>(m_payouts->model()))
            model->setRows(payoutItems(detail));
    }
}

void PayrollDetailScreen::replaceCard(QWidget& host, QWidget* card)
{
    // Where the keys are, by the names from the host down to the control that has them.
    QStringList focusPath;
    QWidget* focus = QApplication::focusWidget();
    if (focus && host.isAncestorOf(focus)) {
        for (QWidget* up = focus; up && up != &host; up = up->parentWidget()) {
            if (!up->objectName().isEmpty())
                focusPath.prepend(up->objectName());
        }
    }
    ui::clearLayout(*host.layout(), ui::Retire::nameless);
    host.layout()->addWidget(card);
    card->show();
    QWidget* like = focusPath.isEmpty() ? nullptr : &host;
    for (const QString& name : focusPath)
        like = like ? like->findChild<QWidget*>(name) : nullptr;
    if (like && like != &host)
        like->setFocus(Qt::OtherFocusReason);
}

QWidget* PayrollDetailScreen::payoutsCard(const PayrollDetail& detail, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    QWidget* body = detailColumn(parent, 0);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    if (detail.payouts.empty()) {
        column->addWidget(detailMutedLine(t.payrollNoPayouts(), body));
    } else {
        // The model goes before the view that shows it.
        PayoutHistoryModel* model = payoutHistoryModel().release();
        model->setParent(body);
        model->setRows(payoutItems(detail));
        QPointer<PayrollDetailScreen> self(this);
        ui::AdaptiveListView* list = payoutHistoryList(
            *model,
            [self](const QString& id) {
                if (self && self->m_router)
                    self->m_router->push(app_state::Routes::payrollPayout(id));
            },
            body);
        list->setAccessibleName(t.payrollHistory());
        column->addWidget(list);
        m_payouts = list;
    }
    ui::SectionCardOptions options;
    options.title = t.payrollHistory();
    auto* card = new ui::SectionCard(std::move(options), body, parent);
    card->setObjectName(QStringLiteral("payroll-payouts-card"));
    return card;
}

std::vector<PayoutHistoryItem> PayrollDetailScreen::payoutItems(const PayrollDetail& detail) const
{
    const AppLocalizations t = ui::catalogueOf(this);
    const std::optional<QString> zone = timeZone();
    std::vector<PayoutHistoryItem> items;
    items.reserve(detail.payouts.size());
    for (const SalaryPayoutRow& payout : detail.payouts) {
        items.push_back({ payout.id, payrollMonthText(t, payout.monthYear),
            formatDay(QVariant(payout.paidAt), ui::moneyLocaleTag(this), zone),
            ui::defaultMoneyFormat(this, payout.netMinor, payout.currencyCode) });
    }
    return items;
}

void PayrollDetailScreen::addEntry()
{
    if (!m_detail)
        return;
    const EmployeeRow employee = m_detail->line.employee;
    QPointer<PayrollDetailScreen> self(this);
    showEntrySheet(this, employee, m_flow, [self, employee](std::optional<QString> type) {
        if (!self || !type)
            return;
        const AppLocalizations t = ui::catalogueOf(self);
        ui::showNotice(
            self, t.payrollEntryRecorded(employee.name, payrollTypeLabel(t, *type)), ui::NoticeKind::success);
    });
}

void PayrollDetailScreen::pay()
{
    if (!m_detail)
        return;
    const PayrollLine line = m_detail->line;
    const QString month = line.target.month;
    QPointer<PayrollDetailScreen> self(this);
    showPaySheet(this, line, month, m_flow, [self, line, month](std::optional<PayoutOutcome> outcome) {
        if (!self || !outcome)
            return;
        const AppLocalizations t = ui::catalogueOf(self);
        const QString monthText = payrollMonthText(t, month);
        ui::showNotice(self,
            outcome->result.netPayableMinor <= 0 ? t.payrollPayoutDoneRest(monthText, line.employee.name)
                                                 : t.payrollPayoutDone(monthText, line.employee.name),
            ui::NoticeKind::success);
    });
}

void PayrollDetailScreen::edit()
{
    if (!m_detail)
        return;
    const PayrollCurrencies currencies = m_container.read(payrollCurrenciesProvider);
    const QString language = ui::catalogueOf(this).localeName();
    EmployeeFormInputs inputs;
    inputs.currencies = currencies.codes;
    inputs.defaultCurrency = currencies.defaultCode;
    inputs.currencyLabel = [currencies, language](const QString& code) { return currencies.label(code, language); };
    inputs.flow = m_flow;
    inputs.today = m_container.read(appClockProvider)->now().toLocalTime().date();
    inputs.existing = m_detail->line.employee;
    QPointer<PayrollDetailScreen> self(this);
    showEmployeeFormSheet(this, std::move(inputs), [self](std::optional<QString> id) {
        if (self && id)
            ui::showNotice(self, ui::catalogueOf(self).commonSaved(), ui::NoticeKind::success);
    });
}

void PayrollDetailScreen::deleteEmployee()
{
    if (!m_detail)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    const EmployeeRow employee = m_detail->line.employee;
    ui::ConfirmDialogOptions options;
    options.title = t.payrollDeleteTitle(employee.name);
    options.message = t.payrollDeleteMessage();
    options.confirmLabel = t.commonDelete();
    options.destructive = true;
    options.challenge = true;
    QPointer<PayrollDetailScreen> self(this);
    ui::showConfirmDialog(this, std::move(options), [self, flow = m_flow, employee](bool confirmed) {
        if (!confirmed || !self)
            return;
        const AppLocalizations texts = ui::catalogueOf(self);
        const PayrollWrite<bool> deleted = flow->deleteEmployee(employee.id);
        if (!deleted.ok()) {
            ui::showNotice(self, payrollMessageFor(texts, deleted.error), ui::NoticeKind::error);
            return;
        }
        ui::showNotice(self, texts.payrollEmployeeDeleted(), ui::NoticeKind::success);
        if (!self->m_router)
            return;
        if (self->m_router->canPop())
            self->m_router->pop();
        else
            self->m_router->go(app_state::Routes::payroll());
    });
}

} // namespace tarlex::payroll
