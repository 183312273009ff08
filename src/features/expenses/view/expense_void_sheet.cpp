/*
 * Asks for the reason to void one expense and carries the voiding out. The form opens with a
 * reason already chosen, and each tap on a pill stores another and builds the row of pills again.
 * The sheet's submit button runs save(), which calls the flow and returns either the reason or
 * nothing after an error notice. That result then reaches the caller of showVoidExpenseSheet as an
 * optional string.
 */
#include "features/expenses/view/expense_void_sheet.h"

#include "features/expenses/flow/expense_flow.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/wrap_layout.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::expenses {

namespace {

constexpr char32_t kVoidIcon = 0xE051; // ban

} // namespace

ExpenseVoidForm::ExpenseVoidForm(
    std::shared_ptr<ExpenseFlow> flow, QString expenseId, ui::SheetSubmit& submit, QWidget* parent)
    : QWidget(parent)
    , m_flow(std::move(flow))
    , m_expenseId(std::move(expenseId))
{
    setObjectName(QStringLiteral("expense-void-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    column->addWidget(ui::plainTextLabel(ui::catalogueOf(parent).expensesVoidReason(), theme.text().labelLarge, this));
    // The form has no submit button of its own, so without this line the chosen reason would never
    // reach save().
    submit.setAction([this] { return save(); });
    rebuild();
}

void ExpenseVoidForm::setReason(const QString& reason)
{
    m_reason = reason;
    rebuild();
}

// A selection is shown by replacing the whole row, not by changing pills. On the first call there
// is no old row to retire.
void ExpenseVoidForm::rebuild()
{
    if (m_pills) {
        ui::retireWidget(m_pills);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    m_pills = new QWidget(this);
    auto* wrap = new ui::WrapLayout(m_pills, 8, 8, Qt::AlignLeading);
    QPointer<ExpenseVoidForm> self(this);
    for (const char* key : { "wrong_amount", "duplicate", "other" }) {
        const QString reason = QString::fromLatin1(key);
        ui::KChoicePillOptions options;
        options.label = expenseVoidReasonLabel(t, reason);
        options.selected = reason == m_reason;
        options.exclusive = true;
        options.onTap = [self, reason] {
            // setReason() retires the row that holds the tapped pill, so it waits until the pill's
            // own handler has returned.
            QTimer::singleShot(0, self, [self, reason] {
                if (self)
                    self->setReason(reason);
            });
        };
        auto* pill = new ui::KChoicePill(std::move(options), m_pills);
        pill->setObjectName(QStringLiteral("void-reason-") + reason);
        wrap->addWidget(pill);
    }
    layout()->addWidget(m_pills);
    m_pills->show();
}

// The expense is voided here, before the sheet reports its result. An empty return therefore means
// that the flow refused, and the reason why has already been shown.
std::optional<QVariant> ExpenseVoidForm::save()
{
    const ExpenseOutcome outcome = m_flow->voidExpense(m_expenseId, m_reason);
    if (outcome.problem) {
        ui::showNotice(this, expenseProblemText(ui::catalogueOf(this), *outcome.problem), ui::NoticeKind::error);
        return std::nullopt;
    }
    return QVariant(m_reason);
}

void showVoidExpenseSheet(const QWidget* context, std::shared_ptr<ExpenseFlow> flow, const QString& expenseId,
    std::function<void(std::optional<QString>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = t.expensesVoidTitle();
    options.submitLabel = t.expensesVoidConfirm();
    options.submitIcon = kVoidIcon;
    options.builder = [flow, expenseId](QWidget& parent, ui::SheetSubmit& submit) -> QWidget* {
        return new ExpenseVoidForm(flow, expenseId, submit, &parent);
    };
    ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> result) {
        // `done` is optional and empty by default, so it is tested before the call.
        if (done)
            done(result ? std::optional<QString>(result->toString()) : std::nullopt);
    });
}

} // namespace tarlex::expenses
