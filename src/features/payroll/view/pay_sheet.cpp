/*
 * Shows the preview of one employee's payout and books it when the sheet is confirmed. The sheet
 * can only return a QVariant, so the outcome travels separately: showPaySheet() creates a shared
 * slot, the body fills it after a successful payout, and the closing callback reads it from there.
 */
#include "features/payroll/view/pay_sheet.h"

#include "features/expenses/face/expense_widgets.h"
#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/view/payroll_breakdown.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_hint.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::payroll {

namespace {

constexpr char32_t kPayIcon = 0xE052; // banknote

} // namespace

PayBody::PayBody(PayrollLine line, QString month, std::shared_ptr<PayrollFlow> flow, ui::SheetSubmit& submit,
    QWidget* parent, std::shared_ptr<std::optional<PayoutOutcome>> booked)
    : QWidget(parent)
    , m_booked(std::move(booked))
    , m_line(std::move(line))
    , m_month(std::move(month))
    , m_flow(std::move(flow))
{
    setObjectName(QStringLiteral("pay-body"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* name = ui::plainTextLabel(m_line.employee.name, theme.text().titleMedium, this);
    expenses::alignToReadingStart(name, this);
    column->addWidget(name);
    // Draws the amounts from the line's preview as it was when the sheet opened; the body doesn't
    // follow later changes.
    column->addWidget(new PayrollBreakdown(m_line.result, std::nullopt, this));
    auto* hint = new ui::SheetHint(t.payrollPayConfirmHint(), ui::kSheetHintIcon, this);
    hint->setObjectName(QStringLiteral("pay-hint"));
    column->addWidget(hint);
    submit.setAction([this] { return pay(); });
}

std::optional<QVariant> PayBody::pay()
{
    const AppLocalizations t = ui::catalogueOf(this);
    // Only the employee's id and the month are handed over, not the amounts on screen, so the
    // preview is never the source of what is booked.
    PayrollWrite<PayoutOutcome> paid = m_flow->payout(m_line.employee.id, m_month);
    if (!paid.ok()) {
        ui::showNotice(this, payrollMessageFor(t, paid.error, payrollMonthText(t, m_month)), ui::NoticeKind::error);
        return std::nullopt;
    }
    // Kept in the body first, then copied to the slot if the caller gave one; outcome() works
    // either way.
    m_outcome = std::move(paid.value);
    if (m_booked)
        *m_booked = m_outcome;
    // The value only signals success; after an error none is returned and both the member and the
    // slot stay as they were.
    return QVariant(true);
}

void showPaySheet(const QWidget* context, const PayrollLine& line, const QString& month,
    std::shared_ptr<PayrollFlow> flow, std::function<void(std::optional<PayoutOutcome>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = t.payrollPayWage(payrollMonthText(t, month));
    options.submitLabel = t.payrollPayAction();
    options.submitIcon = kPayIcon;
    // Starts empty and is owned jointly by the builder and the closing callback, so the outcome
    // remains readable even if the body is destroyed first.
    auto booked = std::make_shared<std::optional<PayoutOutcome>>();
    options.builder = [line, month, flow, booked](QWidget& parent, ui::SheetSubmit& submit) -> QWidget* {
        return new PayBody(line, month, flow, submit, &parent, booked);
    };
    ui::showFormSheet(context, std::move(options), [booked, done = std::move(done)](std::optional<QVariant> result) {
        // The slot is read only when the sheet closes with a result; a sheet that is dismissed
        // reports none.
        if (done)
            done(result ? *booked : std::nullopt);
    });
}

} // namespace tarlex::payroll
