/*
 * Turns typed amounts into whole minor units and back, and builds the input widget on top of those
 * conversions. A keystroke passes the validator first, then the field's onChanged stores the text
 * in the controller, tells the caller and rebuilds the preview. Text set on the controller from
 * outside travels the other way, into the field. Both paths end in refreshPreview, which reads the
 * field itself, so the preview follows what is on screen.
 */
#include "ui/controls/amount_field.h"

#include "core/money/currency.h"
#include "core/money/input.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::ui {

namespace {

// Between the input and the amount read back under it.
constexpr int kPreviewGap = 4;

} // namespace

int minorUnitsOf(const QString& currencyCode)
{
    const auto currency = tryGetCurrency(currencyCode);
    return currency ? currency->minorUnits : 2;
}

int64_t readAmount(const QString& text, const QString& currencyCode)
{
    // The listing check comes before parsing, so well-formed digits in an unlisted currency still
    // give 0. Such a field accepts two decimals (see minorUnitsOf) but never shows a preview,
    // which needs an amount above 0.
    if (!tryGetCurrency(currencyCode))
        return 0;
    return moneyInputToMinor(text.trimmed(), currencyCode);
}

QString amountToInput(int64_t amountMinor, const QString& currencyCode)
{
    const auto currency = tryGetCurrency(currencyCode);
    // Without this return a currency with no minor digits would run on with scale 1 and 500 would
    // come out as "500.0".
    if (!currency || currency->minorUnits == 0)
        return QString::number(amountMinor);
    int64_t scale = 1;
    // Ten to the power of the minor digits: 2 digits give 100, 3 give 1000.
    for (int i = 0; i < currency->minorUnits; ++i)
        scale *= 10;
    // Negated as unsigned because the magnitude of the smallest int64_t does not fit in int64_t,
    // and negating it there would overflow.
    const uint64_t magnitude = amountMinor < 0 ? 0 - static_cast<uint64_t>(amountMinor) : amountMinor;
    const QString whole = QString::number(magnitude / static_cast<uint64_t>(scale));
    // The remainder loses its leading zeros as a number, so they are put back: 1205 with 2 digits
    // splits into 12 and 5, and the padding makes it "12.05", not "12.5".
    const QString part = QString::number(magnitude % static_cast<uint64_t>(scale))
                             .rightJustified(currency->minorUnits, QLatin1Char('0'));
    // The sign comes from the amount, since the whole part can be zero: -5 with 2 digits must read
    // "-0.05".
    return (amountMinor < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + part;
}

QString fitAmountText(const QString& text, int digits)
{
    // The pattern must cover the whole text and has room for one separator, so a grouped amount
    // such as "1,234.50" does not match and gives an empty result.
    static const QRegularExpression amount(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]*)([.,]?)([0-9]*)")));
    const QRegularExpressionMatch match = amount.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QString whole = match.captured(1);
    // Decimals are dropped, not rounded: "12.99" with 0 digits becomes "12".
    if (digits <= 0 || match.captured(2).isEmpty())
        return whole;
    // A comma is written back as a point and extra decimals are cut, so "12,345" with 2 digits
    // gives "12.34". A text that ends in its separator keeps it.
    return whole + QLatin1Char('.') + match.captured(3).left(digits);
}

AmountInputFormatter::AmountInputFormatter(int digits, QObject* parent)
    : QValidator(parent)
    , m_digits(digits)
{
}

std::optional<QString> AmountInputFormatter::accept(const QString& text, int digits)
{
    const QString normal = normalizeDigits(text);
    // Empty text is an accepted edit, distinct from nullopt, so the field can be cleared.
    if (normal.isEmpty())
        return normal;
    // With 2 digits this takes "12", "12.", ".5" and "12,34" but not "12.345". The bare trailing
    // separator has to pass because the user types through it on the way to the decimals.
    const QString pattern
        = digits > 0 ? QStringLiteral("[0-9]*([.,][0-9]{0,%1})?").arg(digits) : QStringLiteral("[0-9]*");
    if (!QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(normal).hasMatch())
        return std::nullopt;
    return normal;
}

QValidator::State AmountInputFormatter::validate(QString& input, int&) const
{
    // Intermediate is never returned: the pattern already admits half-typed amounts, so a text is
    // either Acceptable or Invalid, and an invalid one is left unchanged.
    const auto accepted = accept(input, m_digits);
    if (!accepted)
        return Invalid;
    // The local digits are replaced one for one, so the cursor stays where it was.
    input = *accepted;
    return Acceptable;
}

AmountKeysFilter::AmountKeysFilter(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State AmountKeysFilter::validate(QString& input, int&) const
{
    static const QRegularExpression keys(QRegularExpression::anchoredPattern(QStringLiteral("[0-9.,\\s]*")));
    // Only the test uses the normalised digits; unlike AmountInputFormatter, this filter leaves
    // the input as typed. Repeated separators and spaces pass, as in "1 234,50".
    return keys.match(normalizeDigits(input)).hasMatch() ? Acceptable : Invalid;
}

QString amountRefusedText(const AppLocalizations& texts)
{
    return texts.catalogInvalidAmount();
}

void refuseNonAmountKeys(KTextFieldOptions& field, QObject& owner)
{
    // This only fills in options, so it has to run before the field is built from them.
    field.inputFilter = new AmountKeysFilter(&owner);
    field.refusedText = &amountRefusedText;
}

AmountField::AmountField(AmountFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("amount-field-") + m_options.currencyCode);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The digit count is read once, here, so another currency needs a new AmountField.
    const int digits = minorUnitsOf(m_options.currencyCode);
    m_formatter = new AmountInputFormatter(digits, this);

    KTextFieldOptions field;
    field.label = m_options.label + QStringLiteral(" · ") + m_options.currencyCode;
    field.optional = m_options.optional;
    field.hint = QStringLiteral("0");
    field.errorText = m_options.errorText;
    field.initialValue = m_options.controller ? m_options.controller->text() : QString();
    field.autofocus = m_options.autofocus;
    field.keyboardType = digits > 0 ? KeyboardType::decimal : KeyboardType::number;
    field.textInputAction = TextInputAction::done;
    field.inputFilter = m_formatter;
    field.refusedText = &amountRefusedText;
    field.maxLength = kAmountMaxLength;
    field.ltr = true;
    field.chain = false;
    field.onSubmitted = [this](const QString&) {
        if (m_options.onSubmit)
            m_options.onSubmit();
    };
    field.onChanged = [this](const QString& text) {
        // The controller is updated before the caller's callback, so a callback that reads the
        // controller finds the new text.
        if (m_options.controller)
            m_options.controller->setText(text);
        if (m_options.onChanged)
            m_options.onChanged(text);
        refreshPreview();
    };
    // The preview's line is there before an amount is typed, as a label's is with
    // keepLinePlace: the amount that comes with the first digit moves nothing below the field
    // (the next field, or the sheet's button, under the pointer). It is the field's helper
    // line, which a refused key's "Invalid amount." takes while it is said, so that the word
    // adds no line of its own.
    m_previewSlot = new QWidget(this);
    auto* slot = new QVBoxLayout(m_previewSlot);
    slot->setContentsMargins(0, kPreviewGap, 0, 0);
    {
        // A throwaway line for the amount 0, built only to measure its height and deleted at the
        // end of this block.
        MoneyTextOptions probe;
        probe.minor = 0;
        probe.currency = m_options.currencyCode;
        probe.size = MoneySize::small;
        // Measured inside the field, with the theme it is drawn with.
        const std::unique_ptr<MoneyText> line = std::make_unique<MoneyText>(probe, m_previewSlot);
        m_previewSlot->setMinimumHeight(line->sizeHint().height() + kPreviewGap);
    }
    field.under = m_previewSlot;
    m_field = new KTextField(std::move(field), this);
    m_field->setObjectName(QStringLiteral("amount-") + m_options.currencyCode);
    layout->addWidget(m_field);
    if (m_options.controller) {
        connect(m_options.controller, &TextController::textChanged, this, [this](const QString& text) {
            // Typing sets the controller, which signals back here. The comparison stops that round
            // trip, and the field's text is not set again while the user is typing in it.
            if (m_field->text() != text)
                m_field->setText(text);
            refreshPreview();
        });
    }
    // The starting text may already be an amount. This must come after m_field is set, because
    // refreshPreview reads it.
    refreshPreview();
}

void AmountField::refreshPreview()
{
    const int64_t amount = readAmount(m_field->text(), m_options.currencyCode);
    // Zero covers both an empty field and a text that does not read as an amount.
    const bool shown = amount > 0 && m_options.errorText.isEmpty();
    if (m_preview) {
        auto* old = m_preview.data();
        // Cleared before the old line is retired, so preview() does not return a widget on its way
        // out.
        m_preview = nullptr;
        ui::retireWidget(old);
    }
    if (!shown)
        return;
    MoneyTextOptions money;
    money.minor = amount;
    money.currency = m_options.currencyCode;
    money.size = MoneySize::small;
    money.tone = MoneyTone::muted;
    auto* preview = new MoneyText(money, m_previewSlot);
    preview->setObjectName(QStringLiteral("amount-preview"));
    static_cast<QVBoxLayout*>(m_previewSlot->layout())->addWidget(preview, 0, Qt::AlignLeading);
    preview->show();
    m_preview = preview;
}

} // namespace tarlex::ui
