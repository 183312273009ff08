#include "features/customers/view/correction_sheet.h"

#include "features/customers/view/give_sheet.h"
#include "features/customers/view/sheet_support.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"
#include "ui/customers/amount_field.h"
#include "ui/customers/currency_picker.h"
#include "ui/customers/form_sheet.h"
#include "ui/customers/segmented_choice.h"
#include "ui/customers/sheet_hint.h"
#include "ui/forms/text_controller.h"

#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

constexpr char32_t kCorrectionUpIcon = 0xE13D; // plus
constexpr char32_t kCorrectionDownIcon = 0xE0AE; // delete

} // namespace

CorrectionForm::CorrectionForm(CorrectionSheetRequest request, ui::SheetSubmit& submit, QWidget* parent)
    : QWidget(parent)
    , m_request(std::move(request))
    , m_currency(m_request.currencies.empty() ? QString() : m_request.currencies.front())
    , m_amountText(new ui::TextController({}, this))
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
    m_direction = new ui::SegmentedChoice(
        { { QStringLiteral("increase"), t.customersCorrectionIncrease(), kCorrectionUpIcon },
            { QStringLiteral("decrease"), t.customersCorrectionDecrease(), kCorrectionDownIcon } },
        QStringLiteral("increase"), [this](const QString& key) { setIncrease(key == QLatin1String("increase")); },
        this);
    m_direction->setObjectName(QStringLiteral("correction-direction"));
    column->addWidget(m_direction);
    column->addSpacing(16);
    column->addWidget(new ui::CurrencyPicker({ .codes = m_request.currencies,
                                                 .selected = m_currency,
                                                 .onSelect = [this](const QString& code) { chooseCurrency(code); },
                                                 .labelOf = m_request.labelOf,
                                                 .caption = t.commonCurrency() },
        this));
    if (m_request.currencies.size() >= 2)
        column->addSpacing(16);
    m_amountHost = new QWidget(this);
    new QVBoxLayout(m_amountHost);
    m_amountHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_amountHost);
    column->addSpacing(16);
    ui::KTextFieldOptions reason;
    reason.label = t.commonReason();
    reason.optional = opening;
    reason.maxLines = 2;
    reason.maxLength = kReasonMaxLength;
    reason.chain = false;
    reason.onChanged = [this](const QString&) {
        m_reason->setErrorText({});
        m_failure->clear();
    };
    m_reason = new ui::KTextField(std::move(reason), this);
    m_reason->setObjectName(QStringLiteral("correction-reason"));
    column->addWidget(m_reason);
    column->addSpacing(12);
    m_failure = new SheetFailure(this);
    column->addWidget(m_failure);
    connect(m_amountText, &ui::TextController::textChanged, this, [this] {
        if (m_amount)
            m_amount->field()->setErrorText({});
        m_failure->clear();
    });
    rebuildAmount();
    submit.setAction([this]() -> std::optional<QVariant> {
        const std::optional<CorrectionRecord> record = save();
        if (!record)
            return std::nullopt;
        return QVariant::fromValue(*record);
    });
}

ui::KTextField* CorrectionForm::amountField() const
{
    return m_amount ? m_amount->field() : nullptr;
}

void CorrectionForm::rebuildAmount()
{
    clearHost(m_amountHost);
    // Enter here does not save: a correction is read over once more before it is booked.
    m_amount = new ui::AmountField({ .controller = m_amountText,
                                       .currencyCode = m_currency,
                                       .label = ui::catalogueOf(this).commonAmount(),
                                       .autofocus = true },
        m_amountHost);
    m_amountHost->layout()->addWidget(m_amount);
}

void CorrectionForm::chooseCurrency(const QString& code)
{
    if (code == m_currency)
        return;
    m_currency = code;
    m_amountText->setText({});
    rebuildAmount();
}

void CorrectionForm::setIncrease(bool increase)
{
    m_increase = increase;
    m_direction->setSelected(increase ? QStringLiteral("increase") : QStringLiteral("decrease"));
}

std::optional<CorrectionRecord> CorrectionForm::save()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const int64_t amount = ui::readAmount(m_amountText->text(), m_currency);
    // The reason is cut as the field cuts typing, so a pasted text cannot pass the limit.
    const QString reason = m_reason->text().left(kReasonMaxLength).trimmed();
    const bool opening = m_request.mode == CorrectionMode::opening;
    const bool amountBad = amount <= 0;
    const bool reasonBad = !opening && reason.isEmpty();
    m_amount->field()->setErrorText(amountBad ? t.customersAmountPositive() : QString());
    m_reason->setErrorText(reasonBad ? t.customersReasonRequired() : QString());
    if (amountBad || reasonBad)
        return std::nullopt;
    CorrectionRecord record;
    record.amountMinor = m_increase ? amount : -amount;
    record.currency = m_currency;
    if (!reason.isEmpty())
        record.note = reason;
    record.typeKey = opening ? QStringLiteral("OPENING") : QStringLiteral("ADJUSTMENT");
    if (!runBooking(m_failure, [&] { m_request.submit(record); }))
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
    options.builder = [request = std::move(request)](QWidget& parent, ui::SheetSubmit& submit) mutable {
        return new CorrectionForm(std::move(request), submit, &parent);
    };
    return ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value ? std::optional(value->value<CorrectionRecord>()) : std::nullopt);
    });
}

} // namespace tarlex::customers
