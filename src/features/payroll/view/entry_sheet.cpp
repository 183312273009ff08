/*
 * Collects a type, an amount and an optional reason for one employee and records them through the
 * payroll flow. The controls are built once and stay for the form's lifetime, so their callbacks
 * hold the form directly and a type change updates the choice in place. Return in either text
 * field presses the sheet's save button, which leads to save() by the action set on the sheet.
 */
#include "features/payroll/view/entry_sheet.h"

#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"

#include <QVBoxLayout>

namespace tarlex::payroll {

namespace {

constexpr char32_t kReasonIcon = 0xE596; // notebook-pen

// Advance has no case of its own: it takes the last icon, as would an unknown type.
char32_t entryTypeIcon(const QString& type)
{
    if (type == QLatin1String("bonus"))
        return 0xE0E1; // gift
    if (type == QLatin1String("penalty"))
        return 0xE07E; // circle-minus
    return 0xE5B8; // hand-coins
}

} // namespace

EntryForm::EntryForm(EmployeeRow employee, std::shared_ptr<PayrollFlow> flow, ui::SheetSubmit& submit, QWidget* parent)
    : QWidget(parent)
    , m_employee(std::move(employee))
    , m_flow(std::move(flow))
{
    setObjectName(QStringLiteral("entry-form"));
    const AppLocalizations t = ui::catalogueOf(parent);
    m_amount = new ui::TextController({}, this);
    m_reason = new ui::TextController({}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    std::vector<ui::SegmentedChoiceItem> items;
    // The keys go to the flow unchanged, while the labels are translated. Their order here is the
    // order on screen.
    for (const char* key : { "advance", "bonus", "penalty" }) {
        const QString type = QString::fromLatin1(key);
        items.push_back({ type, payrollTypeLabel(t, type), entryTypeIcon(type) });
    }
    auto* types = new ui::SegmentedChoice(
        std::move(items), m_type, [this](const QString& key) { setType(key); }, this);
    types->setObjectName(QStringLiteral("entry-type"));
    column->addWidget(types);
    ui::AmountFieldOptions amount;
    amount.controller = m_amount;
    // Fixed to the salary currency, which save() also uses to read the text; the two have to
    // agree.
    amount.currencyCode = m_employee.salaryCurrency;
    amount.label = t.commonAmount();
    amount.autofocus = true;
    // Return in the amount records the entry, as Save does; the reason is optional.
    amount.onSubmit = [this] { ui::pressFormSheetSave(this); };
    column->addWidget(new ui::AmountField(std::move(amount), this));
    ui::KTextFieldOptions reason;
    reason.label = t.commonReason();
    reason.optional = true;
    reason.maxLength = 200;
    reason.chain = false;
    reason.textInputAction = ui::TextInputAction::done;
    reason.prefixIcon = kReasonIcon;
    // This field has no shared controller, so its text is copied over on each change; save() and
    // the unsaved check read only the copy.
    reason.onChanged = [this](const QString& text) { m_reason->setText(text); };
    // The last field Return walks to: there it records the entry, as Save does.
    reason.onSubmitted = [this](const QString&) { ui::pressFormSheetSave(this); };
    auto* reasonField = new ui::KTextField(std::move(reason), this);
    reasonField->setObjectName(QStringLiteral("entry-reason"));
    column->addWidget(reasonField);
    submit.setAction([this] { return save(); });
    // An amount counts as soon as it has text, a reason only if it holds more than spaces.
    // Switching the type alone doesn't count, since there is nothing yet to lose.
    ui::declareUnsavedInput(*this, ui::unsaved_input::payrollEntry,
        [this] { return !m_amount->text().isEmpty() || !m_reason->text().trimmed().isEmpty(); });
}

// Serves both the control's own callback and callers outside. The control is found by its object
// name: if the name set in the constructor changed without this one, the type would change while
// the selection on screen stayed behind.
void EntryForm::setType(const QString& type)
{
    m_type = type;
    if (auto* types = findChild<ui::SegmentedChoice*>(QStringLiteral("entry-type")))
        types->setSelected(type);
}

std::optional<QVariant> EntryForm::save()
{
    // The amount isn't judged here: whatever the text reads as goes to the flow, and a refusal
    // comes back as the error shown below.
    const int64_t amount = ui::readAmount(m_amount->text(), m_employee.salaryCurrency);
    const PayrollWrite<QString> recorded = m_flow->addEntry(amount, m_employee.id, m_reason->text().trimmed(), m_type);
    if (!recorded.ok()) {
        ui::showNotice(this, payrollMessageFor(ui::catalogueOf(this), recorded.error), ui::NoticeKind::error);
        return std::nullopt;
    }
    return QVariant(*recorded.value);
}

void showEntrySheet(const QWidget* context, const EmployeeRow& employee, std::shared_ptr<PayrollFlow> flow,
    std::function<void(std::optional<QString>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = t.payrollAddEntry();
    options.submitLabel = t.commonSave();
    // Captures its own copies of the employee and the flow, because the caller's reference need
    // not last until the sheet is built.
    options.builder = [employee, flow](QWidget& parent, ui::SheetSubmit& submit) -> QWidget* {
        return new EntryForm(employee, flow, submit, &parent);
    };
    ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> result) {
        if (done)
            done(result ? std::optional<QString>(result->toString()) : std::nullopt);
    });
}

} // namespace tarlex::payroll
