/*
 * Builds the form for a signed change to a balance and opens it in a sheet. showCorrectionSheet
 * takes the title from the mode and hands the request to a CorrectionForm, whose constructor
 * stacks the hint, direction, currency, amount and reason. Submitting runs save(), which checks
 * the input, gives the amount its sign and passes the record to the request's submit function
 * through book(). What save() returns becomes the sheet value, with nullopt standing for nothing
 * booked.
 */
#include "features/customers/view/correction_sheet.h"

#include "features/customers/view/give_sheet.h"
#include "features/customers/view/sheet_support.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sheet_hint.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"

#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

constexpr char32_t kCorrectionUpIcon = 0xE13D; // plus
constexpr char32_t kCorrectionDownIcon = 0xE0AE; // delete

} // namespace

// The base is initialised before the members, so the first currency is read from request before
// m_request moves it away. An empty list gives the base an empty code.
CorrectionForm::CorrectionForm(CorrectionSheetRequest request, ui::SheetSubmit& submit, QWidget* parent)
    : BookingForm(request.currencies.empty() ? QString() : request.currencies.front(), parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("correction-form"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const bool opening = m_request.mode == CorrectionMode::opening;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new ui::SheetHint(opening ? t.customersOpeningHint() : t.customersCorrectionHint(), ui::kSheetHintIcon, this));
    column->addSpacing(16);
    // The initial key has to agree with the initial value of m_increase, because the constructor
    // does not call setIncrease itself.
    m_direction = new ui::SegmentedChoice(
        { { QStringLiteral("increase"), t.customersCorrectionIncrease(), kCorrectionUpIcon },
            { QStringLiteral("decrease"), t.customersCorrectionDecrease(), kCorrectionDownIcon } },
        QStringLiteral("increase"), [this](const QString& key) { setIncrease(key == QLatin1String("increase")); },
        this);
    m_direction->setObjectName(QStringLiteral("correction-direction"));
    column->addWidget(m_direction);
    column->addSpacing(16);
    addCurrencyPicker(column, m_request.currencies, m_request.labelOf);
    addAmount(column);
    column->addSpacing(16);
    ui::KTextFieldOptions reason;
    reason.label = t.commonReason();
    // save() applies the same rule when it checks the reason, so the two must change together.
    reason.optional = opening;
    reason.maxLines = 2;
    reason.maxLength = kReasonMaxLength;
    reason.chain = false;
    reason.onChanged = [this](const QString&) {
        m_reason->setErrorText({});
        failure()->clear();
    };
    m_reason = new ui::KTextField(std::move(reason), this);
    m_reason->setObjectName(QStringLiteral("correction-reason"));
    column->addWidget(m_reason);
    column->addSpacing(12);
    addFailure(column);
    // Enter in the amount does not save: a correction is read over once more before it is booked.
    finishForm(submit, false, {}, [this] { return asSheetValue(save()); });
    // A changed direction or currency alone does not count as unsaved; an amount above zero or a
    // reason of more than spaces does.
    ui::declareUnsavedInput(*this, ui::unsaved_input::debtCorrection,
        [this] { return typedAmount() > 0 || !m_reason->text().trimmed().isEmpty(); });
}

// Runs both from the control's own callback and from outside callers, so it writes the selection
// back to keep the control in step with m_increase.
void CorrectionForm::setIncrease(bool increase)
{
    m_increase = increase;
    m_direction->setSelected(increase ? QStringLiteral("increase") : QStringLiteral("decrease"));
}

std::optional<CorrectionRecord> CorrectionForm::save()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const std::optional<int64_t> amount = positiveAmount();
    // The reason is cut as the field cuts typing, so a pasted text cannot pass the limit.
    const QString reason = m_reason->text().left(kReasonMaxLength).trimmed();
    const bool opening = m_request.mode == CorrectionMode::opening;
    const bool reasonBad = !opening && reason.isEmpty();
    // Set on each attempt, so an old error goes once the reason is acceptable. Both checks run
    // before the return, so a bad amount does not keep a missing reason from being marked.
    m_reason->setErrorText(reasonBad ? t.customersReasonRequired() : QString());
    if (!amount || reasonBad)
        return std::nullopt;
    CorrectionRecord record;
    // The field holds only the size: 1250 with decrease selected is booked as -1250.
    record.amountMinor = m_increase ? *amount : -*amount;
    record.currency = currency();
    if (!reason.isEmpty())
        record.note = reason;
    record.typeKey = opening ? QStringLiteral("OPENING") : QStringLiteral("ADJUSTMENT");
    // The record is handed back only when book() reports success; otherwise the caller sees the
    // same nullopt as for bad input.
    if (!book([&] { m_request.submit(record); }))
        return std::nullopt;
    return record;
}

ui::AdaptiveSheet* showCorrectionSheet(
    const QWidget* context, CorrectionSheetRequest request, std::function<void(std::optional<CorrectionRecord>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = request.mode == CorrectionMode::opening ? t.customersOpeningAction() : t.customersCorrection();
    options.submitLabel = t.commonSave();
    // Moving the request out again needs a mutable closure and leaves it spent after the first
    // call, so the builder serves one form. The title above has to be read before this move.
    options.builder = [request = std::move(request)](QWidget& parent, ui::SheetSubmit& submit) mutable {
        return new CorrectionForm(std::move(request), submit, &parent);
    };
    return showRecordSheet<CorrectionRecord>(context, std::move(options), std::move(done));
}

} // namespace tarlex::customers
