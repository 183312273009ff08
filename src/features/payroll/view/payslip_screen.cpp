/*
 * Shows one salary payout as a slip and keeps the page around it in step with its providers.
 * Watched changes lead to rebuild(), which replaces the whole page with one of five contents: no
 * permission, error, loading, not found, or the sheet from buildPayslipSheet(). print() marks the
 * screen busy, rebuilds so that the action shows it, and ends the busy state when the printer
 * answers or the call throws. The amounts come from the payout as stored; nothing is calculated
 * here.
 */
#include "features/payroll/view/payslip_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "features/expenses/face/expense_widgets.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/state/payroll_providers.h"
#include "features/payroll/view/payroll_breakdown.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/shell/state/shell_sources.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <chrono>

namespace tarlex::payroll {

namespace {

constexpr char32_t kPrintIcon = 0xE141; // printer
constexpr char32_t kSlipLockIcon = 0xE10B; // lock
constexpr char32_t kSlipMissingIcon = 0xE0CC; // file-text

// The label's stretch of 1 takes all spare width, so the value keeps its own size at the trailing
// edge. `value` may arrive without a parent, since the row adopts it; `key` becomes the row's
// object name.
QWidget* slipRow(const QString& key, const QString& label, QWidget* value, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(
        ui::plainTextLabel(label, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row), 1);
    value->setParent(row);
    line->addWidget(value, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    return row;
}

// Made without a parent, so the caller must hand the label on to slipRow(), which gives it an
// owner. `ltr` fixes the direction for text such as a date with a time, which would otherwise
// follow a right-to-left slip.
QLabel* slipText(const QString& text, const ui::TarlexTextStyle& style, bool ltr = false)
{
    QLabel* label = ui::plainTextLabel(text, style, nullptr);
    if (ltr)
        label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

// One signature: room to sign, a line and the label under it.
class SignLine final : public QWidget {
public:
    SignLine(const QString& label, QWidget* parent)
        : QWidget(parent)
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        auto* column = new QVBoxLayout(this);
        // The top margin of 32 is the empty room for the signature above the line.
        column->setContentsMargins(0, 32, 0, 0);
        column->setSpacing(8);
        auto* rule = new QWidget(this);
        rule->setFixedHeight(1);
        // A plain child widget paints no background of its own; with auto-fill on, the Window
        // colour set below is what makes the one-pixel line visible.
        rule->setAutoFillBackground(true);
        QPalette colours = rule->palette();
        colours.setColor(QPalette::Window, theme.palette().border);
        rule->setPalette(colours);
        column->addWidget(rule);
        QLabel* text
            = ui::plainTextLabel(label, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
    }
};

QWidget* card(QWidget* body, const QString& title, QWidget* parent)
{
    ui::SectionCardOptions options;
    options.title = title;
    return new ui::SectionCard(std::move(options), body, parent);
}

} // namespace

// Builds a fixed picture of the values given: later changes need a new sheet. Language, theme and
// money locale are taken from `parent`, which also owns the result. A payer name that is absent or
// empty leaves its row out.
QWidget* buildPayslipSheet(const PayslipData& slip, const std::optional<QString>& payerName, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QString tag = ui::moneyLocaleTag(parent);
    const SalaryPayoutRow& payout = slip.payout;
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("payslip-sheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 64);
    column->setSpacing(12);

    auto* who = new QWidget(sheet);
    auto* whoColumn = new QVBoxLayout(who);
    whoColumn->setContentsMargins(0, 0, 0, 0);
    whoColumn->setSpacing(0);
    // A slip without its employee still gets this row, with an empty name, while the job row below
    // is left out.
    whoColumn->addWidget(slipRow(QStringLiteral("slip-employee"), t.payrollSlipEmployee(),
        slipText(slip.employee ? slip.employee->name : QString(), theme.text().titleSmall), who));
    if (slip.employee)
        whoColumn->addWidget(slipRow(QStringLiteral("slip-job"), t.payrollSlipJobTitle(),
            slipText(payrollJobLabel(t, slip.employee->jobTitle), theme.text().bodyMedium), who));
    whoColumn->addWidget(slipRow(QStringLiteral("slip-month"), t.payrollSlipMonth(),
        slipText(payrollMonthText(t, payout.monthYear), theme.text().bodyMedium), who));
    // The day and time are written in the slip's own time zone, so 22:30 UTC reads 01:30 of the
    // next day where that zone is three hours ahead.
    whoColumn->addWidget(slipRow(QStringLiteral("slip-paid-on"), t.payrollSlipPaidOn(),
        slipText(formatDayTime(QVariant(payout.paidAt), tag, slip.timeZone), theme.text().bodyMedium, true), who));
    if (payerName && !payerName->isEmpty())
        whoColumn->addWidget(slipRow(
            QStringLiteral("slip-paid-by"), t.payrollSlipPaidBy(), slipText(*payerName, theme.text().bodyMedium), who));
    column->addWidget(card(who, {}, sheet));

    auto* amounts = new QWidget(sheet);
    auto* amountColumn = new QVBoxLayout(amounts);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(0);
    const QString& code = payout.currencyCode;
    // payrollAmountRow() takes the tone as an int, hence the casts here and below.
    const int plain = int(ui::MoneyTone::normal);
    amountColumn->addWidget(
        payrollAmountRow(QStringLiteral("slip-base"), t.payrollBaseSalary(), payout.baseMinor, code, plain, amounts));
    // Base and net are shown in any case, the three parts between them only when above zero. A
    // base of 500000 with an advance of 100000 and no bonus or penalty gives the base row, the
    // advance row and the net. Amounts are passed on as stored, with no sign applied here.
    if (payout.bonusesMinor >= 1)
        amountColumn->addWidget(payrollAmountRow(QStringLiteral("slip-bonus"), t.payrollPlusBonus(),
            payout.bonusesMinor, code, int(ui::MoneyTone::positive), amounts));
    if (payout.advancesMinor > 0)
        amountColumn->addWidget(payrollAmountRow(
            QStringLiteral("slip-advance"), t.payrollMinusAdvance(), payout.advancesMinor, code, plain, amounts));
    if (payout.penaltiesMinor > 0)
        amountColumn->addWidget(payrollAmountRow(QStringLiteral("slip-penalty"), t.payrollMinusPenalty(),
            payout.penaltiesMinor, code, int(ui::MoneyTone::negative), amounts));
    amountColumn->addSpacing(8);
    // The net is the booked figure and not a sum of the rows above, so leaving out or adding a row
    // does not change it.
    amountColumn->addWidget(payrollNetBox(t.payrollSlipNet(), payout.netMinor, code, amounts));
    column->addWidget(card(amounts, {}, sheet));

    // Without entries the details card is left out altogether, rather than shown empty.
    if (!slip.entries.empty()) {
        auto* entries = new QWidget(sheet);
        auto* entryColumn = new QVBoxLayout(entries);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(4);
        for (const EmployeeAdvanceRow& entry : slip.entries) {
            auto* row = new QWidget(entries);
            row->setObjectName(QStringLiteral("slip-entry-") + entry.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            QString label = payrollTypeLabel(t, entry.typeKey);
            // A reason is joined to the type's label, as in "Advance · Rent"; when it is absent or
            // empty the label stands alone without the dot.
            if (entry.reason && !entry.reason->isEmpty())
                label += QStringLiteral(" · ") + *entry.reason;
            QLabel* name = ui::plainTextLabel(label, theme.text().bodyMedium, row);
            // Wrapping lets a long reason grow downwards; on a single line it would press against
            // the amount at the row's end.
            name->setWordWrap(true);
            expenses::alignToReadingStart(name, row);
            texts->addWidget(name);
            QLabel* day = ui::plainTextLabel(formatDay(QVariant(entry.createdAt), tag, slip.timeZone),
                theme.text().bodySmall.withColor(theme.palette().mutedForeground), row);
            day->setLayoutDirection(Qt::LeftToRight);
            // A layout aligns a widget by the widget's own direction: the day, written left to
            // right, is placed at the slip's reading start explicitly.
            texts->addWidget(day, 0, QStyle::visualAlignment(row->layoutDirection(), Qt::AlignLeft));
            line->addLayout(texts, 1);
            ui::MoneyTextOptions money;
            money.minor = entry.amountMinor;
            // Each entry names its own currency, whereas the amounts card above uses the payout's
            // currency throughout.
            money.currency = entry.currencyCode;
            line->addWidget(new ui::MoneyText(std::move(money), row), 0, Qt::AlignVCenter);
            entryColumn->addWidget(row);
        }
        column->addWidget(card(entries, t.payrollSlipDetails(), sheet));
    }

    column->addSpacing(12);
    auto* signatures = new QHBoxLayout;
    signatures->setSpacing(24);
    // Equal stretches give both signatures half of the width, whatever the length of their labels.
    signatures->addWidget(new SignLine(t.payrollSlipSignEmployee(), sheet), 1);
    signatures->addWidget(new SignLine(t.payrollSlipSignOwner(), sheet), 1);
    column->addLayout(signatures);
    return sheet;
}

// Only the permission and the slip can be watched from the start: the payer's id stands in the
// slip, so that watch is added by rebuild() once the slip has loaded.
PayslipScreen::PayslipScreen(
    state::ProviderContainer& container, app_state::Router* router, QString payoutId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_payoutId(std::move(payoutId))
{
    setObjectName(QStringLiteral("payslip-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(shell::payrollAvailableProvider);
    m_subscriber->watch(payslipProvider(m_payoutId));
    rebuild();
}

// The order of the checks matters. Permission comes first, so a slip that is already loaded stays
// hidden from a user without it; then error, still loading, loaded but absent, and last the slip
// itself.
void PayslipScreen::rebuild()
{
    const AppLocalizations t = ui::catalogueOf(this);
    // Read before the old page is retired and put back on the new one at the end, so a rebuild,
    // such as the two around a print, does not throw the reader back to the top. On the first
    // build it is 0.
    const double offset = m_page ? m_page->scrollOffset() : 0;
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    QPointer<PayslipScreen> self(this);
    ui::KSliverPage::Options options;
    options.title = t.payrollSlipTitle();
    const auto value = m_container.read(payslipProvider(m_payoutId));
    if (!m_container.read(shell::payrollAvailableProvider)) {
        auto* state = new ui::EmptyState({ .icon = kSlipLockIcon, .title = t.payrollOwnerOnly() });
        state->setObjectName(QStringLiteral("payroll-owner-only"));
        options.slivers = ui::fillSlivers(state);
    } else if (value.hasError()) {
        // The retry drops the provider's state instead of calling rebuild(); the watch set in the
        // constructor brings the new outcome back here.
        auto* error = new ui::ErrorView({}, QString::fromUtf8(value.error()->what()), [self] {
            if (self)
                self->m_container.invalidate(payslipProvider(self->m_payoutId));
        });
        error->setObjectName(QStringLiteral("payslip-error"));
        options.slivers = ui::fillSlivers(error);
    } else if (!value.hasValue()) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300));
        options.slivers = ui::fillSlivers(loading);
    } else if (!value.value()) {
        // The provider has answered here, but with no payout for this id, which differs from the
        // loading case above, where there is no answer yet.
        auto* missing = new ui::EmptyState(
            { .icon = kSlipMissingIcon, .title = t.commonNotFound(), .actionLabel = t.commonBack(), .onAction = [self] {
                 if (self && self->m_router)
                     self->m_router->go(app_state::Routes::payroll());
             } });
        missing->setObjectName(QStringLiteral("payslip-not-found"));
        options.slivers = ui::fillSlivers(missing);
    } else {
        PayslipValue slip = value.value();
        // The payer is known once the slip is: its name is followed from then on.
        if (!m_payerWatched) {
            // Set before watch(), so that a rebuild started from within that call would not
            // subscribe a second time.
            m_payerWatched = true;
            m_subscriber->watch(payoutPayerNameProvider(slip->payout.paidByUserId.value_or(QString())));
        }
        if (slip->employee)
            options.subtitle = slip->employee->name;
        // The page gets the value of m_printing as it is now and does not follow the field, so
        // each change of it must be followed by a rebuild().
        options.primaryAction = ui::KPageAction { t.commonPrint(), kPrintIcon,
            [self] {
                if (self)
                    self->print();
            },
            m_printing };
        const auto payer = m_container.read(payoutPayerNameProvider(slip->payout.paidByUserId.value_or(QString())));
        // While the name is loading, or if it failed, the slip is shown without the payer's row
        // instead of waiting for it.
        const std::optional<QString> payerName = payer.hasValue() ? payer.value() : std::nullopt;
        // The builder is handed to the page and holds its own copies, because the locals of this
        // function end before the page does.
        options.slivers = [slip, payerName](QWidget& parent, const ui::KPageLayout&) -> std::vector<QWidget*> {
            return { buildPayslipSheet(*slip, payerName, &parent) };
        };
    }
    // With nothing to pop, as when the slip was opened directly by its route, back leads to the
    // payroll overview.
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
    // A layout shows a newly added child only once the event loop runs; shown here, the page is
    // already visible when its scroll offset is set.
    m_page->show();
    m_page->setScrollOffset(offset);
}

// A call during a running print is ignored, and without a printer it returns before the busy state
// begins.
void PayslipScreen::print()
{
    if (m_printing)
        return;
    std::shared_ptr<PayslipPrinter> printer = m_container.read(payslipPrinterProvider);
    if (!printer)
        return;
    // Set and shown before the printer is called: its callback may run before printPayslip()
    // returns, and a flag set afterwards would then stay on.
    m_printing = true;
    rebuild();
    QPointer<PayslipScreen> self(this);
    try {
        printer->printPayslip(m_payoutId, [self](PrintResult result) {
            if (!self)
                return;
            // Cleared before the notice is shown, because its retry calls print() again, which
            // returns at once while the flag is set.
            self->m_printing = false;
            self->rebuild();
            PrintOutcomeNoticeOptions notice;
            notice.onRetry = [self] {
                if (self)
                    self->print();
            };
            showPrintOutcome(self, result, notice);
        });
    } catch (...) {
        // A failure never leaves the print action busy.
        if (self) {
            // `self` is tested first because the screen may have been destroyed during the call,
            // and its members could then no longer be touched.
            m_printing = false;
            rebuild();
        }
        // The error still goes on to the caller of print(); only the busy state is dealt with
        // here.
        throw;
    }
}

} // namespace tarlex::payroll
