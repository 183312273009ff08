#include "features/payroll/view/pay_sheet.h"

#include "features/expenses/view/expense_widgets.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/view/payroll_breakdown.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/customers/form_sheet.h"
#include "ui/customers/sheet_hint.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::payroll {

namespace {

constexpr char32_t kPayIcon = 0xE052; // banknote

} // namespace

PayBody::PayBody(PayrollLine line, QString month, std::shared_ptr<PayrollRepository> repository,
    ui::SheetSubmit& submit, QWidget* parent, std::shared_ptr<std::optional<PayoutOutcome>> booked)
    : QWidget(parent)
    , m_booked(std::move(booked))
    , m_line(std::move(line))
    , m_month(std::move(month))
    , m_repository(std::move(repository))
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
    column->addWidget(new PayrollBreakdown(m_line.result, std::nullopt, this));
    auto* hint = new ui::SheetHint(t.payrollPayConfirmHint(), ui::kSheetHintIcon, this);
    hint->setObjectName(QStringLiteral("pay-hint"));
    column->addWidget(hint);
    submit.setAction([this] { return pay(); });
}

std::optional<QVariant> PayBody::pay()
{
    const AppLocalizations t = ui::catalogueOf(this);
    try {
        // The payout counts the entries open now, inside its own transaction, and refuses a
        // month already paid on this device (a payout pulled from another one included).
        m_outcome = m_repository->payout(m_line.employee.id, m_month);
        if (m_booked)
            *m_booked = m_outcome;
        return QVariant(true);
    } catch (...) {
        ui::showNotice(
            this, payrollMessageFor(t, std::current_exception(), payrollMonthText(t, m_month)), ui::NoticeKind::error);
        return std::nullopt;
    }
}

void showPaySheet(const QWidget* context, const PayrollLine& line, const QString& month,
    std::shared_ptr<PayrollRepository> repository, std::function<void(std::optional<PayoutOutcome>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = t.payrollPayWage(payrollMonthText(t, month));
    options.submitLabel = t.payrollPayAction();
    options.submitIcon = kPayIcon;
    auto booked = std::make_shared<std::optional<PayoutOutcome>>();
    options.builder = [line, month, repository, booked](QWidget& parent, ui::SheetSubmit& submit) -> QWidget* {
        return new PayBody(line, month, repository, submit, &parent, booked);
    };
    ui::showFormSheet(context, std::move(options), [booked, done = std::move(done)](std::optional<QVariant> result) {
        if (done)
            done(result ? *booked : std::nullopt);
    });
}

} // namespace tarlex::payroll
