/*
 * Lets the cashier key in a discount as a percentage or as an amount and see the new total while
 * typing. DiscountBody keeps the mode in m_percent and one NumberEntry in m_entryHolder; a change
 * of mode replaces the entry through restart(). The entry calls back into the body to append keys,
 * check the text, draw the figure and submit. valueOf() is the one place where the text becomes a
 * DiscountValue, so preview, check and result agree. The sheet closes with a list of two integers,
 * basis points and then minor units, which showDiscountDialog turns back into a value.
 */
#include "features/pos/view/dialogs/discount_dialog.h"

#include "core/money/currency.h"
#include "core/money/input.h"
#include "core/sale/discount_policy.h"
#include "features/pos/state/amount_keys.h"
#include "features/pos/view/dialogs/discount_icons.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_row.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarlex::pos {

namespace {

int discountCurrencyDigits(const QString& currency)
{
    const std::optional<Currency> found = tryGetCurrency(currency);
    // An unknown currency counts as one without decimals, so the amount pad then offers the double
    // zero instead of the decimal point.
    return found ? found->minorUnits : 0;
}

QString withoutLeadingZeros(QString text)
{
    // The lookahead removes zeros only in front of another digit: "05" becomes "5" and "00"
    // becomes "0", while "0" and "0.5" stay as they are.
    static const QRegularExpression leading(QStringLiteral("^0+(?=\\d)"));
    return text.remove(leading);
}

} // namespace

int64_t discountMinorOn(const DiscountValue& value, int64_t baseMinor)
{
    // Besides giving no discount on an empty sale, this keeps the upper bound of the clamp below
    // from falling under its lower bound, which std::clamp does not allow.
    if (baseMinor < 1) {
        return 0;
    }
    // Basis points win over an amount when both are set. Either result is held within the base: an
    // amount of 700 on a base of 500 gives 500.
    const int64_t discount = value.bp >= 1 ? maxDiscountMinor(value.bp, baseMinor) : value.minor;
    return std::clamp<int64_t>(discount, 0, baseMinor);
}

QString discountBpToText(int64_t basisPoints)
{
    if (basisPoints % 100 == 0) {
        return QString::number(basisPoints / 100);
    }
    // The decimals are padded to two digits, so 1205 reads "12.05" and not "12.5". The loop then
    // drops trailing zeros: 1250 goes from "12.50" to "12.5". The result has the form
    // appendPercentKey builds, so typing can continue from it.
    QString text
        = QStringLiteral("%1.%2").arg(basisPoints / 100).arg(std::abs(basisPoints % 100), 2, 10, QLatin1Char('0'));
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

// Returns the text after the key, or none when the key is refused and the text has to stay as it
// is.
std::optional<QString> appendPercentKey(const QString& text, const QString& key)
{
    if (key == QStringLiteral(".")) {
        if (text.contains(QLatin1Char('.'))) {
            return std::nullopt;
        }
        // A point typed first becomes "0.". A point does not change the number, so it skips the
        // limit check below, and "100." is accepted.
        return text.isEmpty() ? QStringLiteral("0.") : text + QLatin1Char('.');
    }
    const QString next = withoutLeadingZeros(text + key);
    const qsizetype point = next.indexOf(QLatin1Char('.'));
    // At most two decimals, the precision of a basis point: "12.50" followed by 5 has three
    // characters after the point and is refused.
    if (point >= 0 && next.size() - point - 1 > 2) {
        return std::nullopt;
    }
    const double number = parseJsNumber(next);
    // "100" followed by 0 would be 1000 and is refused, as is "100.5", while "100.0" passes.
    if (!std::isfinite(number) || number > 100) {
        return std::nullopt;
    }
    return next;
}

DiscountBody::DiscountBody(DiscountEntryInput input, std::function<void(const DiscountValue&)> apply, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("pos-discount-body"));
    // A pure amount opens in the amount mode, everything else in the percentage mode.
    m_percent = !(m_input.current && m_input.current->bp <= 0 && m_input.current->minor > 0);
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& p = theme.palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (m_input.rule) {
        auto* rule = new QWidget(this);
        rule->setObjectName(QStringLiteral("pos-discount-rule"));
        auto* row = new QHBoxLayout(rule);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const QColor ink = m_input.ruleWarns ? p.warningForeground : p.mutedForeground;
        QLabel* icon
            = ui::plainTextLabel(ui::iconText(discount_icons::rule), theme.text().bodyMedium.withColor(ink), rule);
        icon->setFont(ui::iconFont(18));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = ui::plainTextLabel(*m_input.rule, theme.text().bodyMedium.withColor(ink), rule);
        text->setObjectName(QStringLiteral("pos-discount-rule-text"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(rule);
    }

    auto* modes = new QWidget(this);
    modes->setObjectName(QStringLiteral("pos-discount-modes"));
    auto* segments = new QHBoxLayout(modes);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_percentSegment = new staff::SegmentButton(texts.posDiscountPercent(), discount_icons::percent, true, modes);
    m_percentSegment->setObjectName(QStringLiteral("pos-discount-mode-percent"));
    // Neither segment takes the focus on a click, so the keyboard is not drawn away from the
    // number entry.
    m_percentSegment->setFocusPolicy(Qt::NoFocus);
    m_amountSegment = new staff::SegmentButton(texts.posDiscountAmount(), discount_icons::amount, false, modes);
    m_amountSegment->setObjectName(QStringLiteral("pos-discount-mode-amount"));
    m_amountSegment->setFocusPolicy(Qt::NoFocus);
    connect(m_percentSegment, &QAbstractButton::clicked, this, [this] { setPercentMode(true); });
    connect(m_amountSegment, &QAbstractButton::clicked, this, [this] { setPercentMode(false); });
    segments->addWidget(m_percentSegment, 1);
    segments->addWidget(m_amountSegment, 1);
    column->addWidget(modes);

    m_entryHolder = new QWidget(this);
    auto* entryColumn = new QVBoxLayout(m_entryHolder);
    entryColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_entryHolder);
    // Has to come last: it checks the segments and puts the entry into the layout of
    // m_entryHolder, all of which are created above.
    restart();
}

DiscountValue DiscountBody::valueOf(const QString& text) const
{
    if (m_percent) {
        const double number = parseJsNumber(normalizeDigits(text));
        // A text that is no number counts as zero, which validText() refuses, so it cannot pass as
        // a discount.
        if (!std::isfinite(number)) {
            return { 0, 0 };
        }
        // Halves away from zero; the clamp keeps out anything a text could still hold.
        const double scaled = std::clamp(number * 100.0, 0.0, 10000.0);
        // Rounds instead of cutting off: 0.29 times 100 can land just below 29 in floating point,
        // and truncation would make it 28. The clamp above comes first so that a huge number never
        // reaches the integer conversion.
        return { std::clamp<int64_t>(static_cast<int64_t>(std::llround(scaled)), 0, 10000), 0 };
    }
    return { 0, moneyInputToMinor(text, m_input.currency) };
}

bool DiscountBody::validText(const QString& text) const
{
    const DiscountValue v = valueOf(text);
    // A percentage is valid from 1 to 10000 basis points, so 100 % is allowed and "0.00" is not.
    // An amount has to lie between 1 and the base; with a base of 0 no amount is valid.
    if (m_percent) {
        return v.bp >= 1 && v.bp <= 10000;
    }
    return v.minor >= 1 && v.minor <= m_input.baseMinor;
}

const QString& DiscountBody::text() const
{
    // The constructor ends with restart(), which creates m_entry, so the pointer is set for every
    // caller from outside.
    return m_entry->text();
}

bool DiscountBody::fresh() const
{
    return m_entry->fresh();
}

DiscountValue DiscountBody::value() const
{
    return valueOf(text());
}

bool DiscountBody::valid() const
{
    return validText(text());
}

void DiscountBody::setPercentMode(bool percent)
{
    // Pressing the segment that is already active keeps what was typed; a real change throws the
    // text away.
    if (percent == m_percent) {
        return;
    }
    // Set before restart(), which reads it to choose the initial text, the keys and the checked
    // segment.
    m_percent = percent;
    restart();
}

void DiscountBody::pressKey(const QString& key)
{
    m_entry->key(key);
}

void DiscountBody::backspace()
{
    m_entry->back();
}

void DiscountBody::submit()
{
    m_entry->submit();
}

void DiscountBody::restart()
{
    // A fresh entry for the mode: the current value only when it is of the mode's kind.
    QString initial;
    // Going from a current 10 % to amounts starts empty, and coming back starts at "10" again,
    // whatever had been typed in between.
    if (m_input.current) {
        const DiscountValue& current = *m_input.current;
        if (m_percent && current.bp > 0) {
            initial = discountBpToText(current.bp);
        } else if (!m_percent && current.bp <= 0 && current.minor > 0) {
            initial = minorToInput(current.minor, m_input.currency);
        }
    }
    m_percentSegment->setChecked(m_percent);
    m_amountSegment->setChecked(!m_percent);
    // Null on the first call, from the constructor. Later the focus proxy is released first, so
    // that it does not point to an entry on its way out.
    if (m_entry) {
        setFocusProxy(nullptr);
        ui::retireWidget(m_entry, ui::Retire::nameless);
    }
    // These widgets belong to the old entry's display. With m_figure null, refresh() returns early
    // until display() has made the new ones.
    m_unit = nullptr;
    m_figure = nullptr;
    m_tooHigh = nullptr;
    m_totalRow = nullptr;
    m_totalHolder = nullptr;
    // Percentages always take decimals; amounts only when the currency has minor digits. This
    // chooses the extra key of the pad.
    const bool decimal = m_percent || discountCurrencyDigits(m_input.currency) > 0;
    const QString currency = m_input.currency;
    const bool percent = m_percent;
    NumberEntryOptions options;
    options.initial = initial;
    options.display = [this](QWidget& box) { return display(box); };
    options.submitLabel = ui::catalogueOf(this).posApply();
    options.onSubmit = [this](const QString& text) {
        if (m_apply) {
            m_apply(valueOf(text));
        }
    };
    // Mode and currency are captured by value, so the key rules stay fixed for the life of this
    // entry; another mode means another entry.
    options.append = [percent, currency](const QString& text, const QString& key) {
        return percent ? appendPercentKey(text, key) : appendAmountKey(text, key, currency);
    };
    options.extraKey = decimal ? ui::NumPadExtraKey::decimal : ui::NumPadExtraKey::doubleZero;
    options.isValid = [this](const QString& text) { return validText(text); };
    m_entry = new NumberEntry(std::move(options), m_entryHolder);
    m_entry->pad()->setObjectName(QStringLiteral("pos-discount-pad"));
    m_entry->submitButton()->setObjectName(QStringLiteral("pos-discount-apply"));
    m_entryHolder->layout()->addWidget(m_entry);
    setFocusProxy(m_entry);
    // During construction the body is not visible yet and the focus is left alone. After a change
    // of mode the new entry takes it, so typing goes on without a click.
    if (isVisible()) {
        m_entry->setFocus(Qt::OtherFocusReason);
    }
}

// Builds the widgets that refresh() fills and returns them together with the callback that calls
// it with the text. All the member pointers have to be set here before that callback first runs.
NumberEntryPart DiscountBody::display(QWidget& box)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    auto* area = new QWidget(&box);
    auto* lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    // The unit and the figure stay left to right in every language.
    const ui::TarlexTextStyle figure = theme.text().displaySmall.withSize(36).withWeight(700);
    auto* figures = new QWidget(area);
    figures->setLayoutDirection(Qt::LeftToRight);
    auto* figuresRow = new QHBoxLayout(figures);
    figuresRow->setContentsMargins(0, 0, 0, 0);
    figuresRow->setSpacing(8);
    m_unit = new ui::LtrText(QString(), { .style = figure.withColor(p.mutedForeground) }, figures);
    m_unit->setObjectName(QStringLiteral("pos-discount-unit"));
    m_figure = new ui::LtrText(QString(), { .style = figure }, figures);
    m_figure->setObjectName(QStringLiteral("pos-discount-value"));
    figuresRow->addWidget(m_unit);
    figuresRow->addWidget(m_figure);
    figuresRow->addStretch(1);
    lines->addWidget(figures);
    m_tooHigh = ui::plainTextLabel(QString(), theme.text().bodyMedium.withColor(p.warningForeground), area);
    m_tooHigh->setObjectName(QStringLiteral("pos-discount-too-high"));
    m_tooHigh->setWordWrap(true);
    lines->addWidget(m_tooHigh);
    m_totalRow = new QWidget(area);
    auto* totalRow = new QHBoxLayout(m_totalRow);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->setSpacing(8);
    totalRow->addWidget(
        ui::plainTextLabel(texts.posNewTotal(), theme.text().bodyMedium.withColor(p.mutedForeground), m_totalRow));
    totalRow->addStretch(1);
    m_totalHolder = new QWidget(m_totalRow);
    auto* holder = new QHBoxLayout(m_totalHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    totalRow->addWidget(m_totalHolder);
    lines->addWidget(m_totalRow);
    return { area, [this](const QString& text) { refresh(text); } };
}

void DiscountBody::refresh(const QString& text)
{
    // m_figure stands for the whole group: restart() clears the display pointers together and
    // display() sets them together.
    if (!m_figure) {
        return;
    }
    m_unit->setText(m_percent ? QStringLiteral("%") : m_input.currency);
    m_figure->setText(text.isEmpty() ? QStringLiteral("0") : text);
    const DiscountValue v = valueOf(text);
    // Only an amount can exceed the base, as valueOf() stops percentages at 100 %. With a base of
    // 1000 an entry of 1500 shows the warning and hides the total, and 1000 itself still shows a
    // total.
    const bool above = !m_percent && v.minor > m_input.baseMinor;
    m_tooHigh->setVisible(above);
    m_totalRow->setVisible(!above);
    if (above) {
        m_tooHigh->setText(ui::catalogueOf(this).posDiscountTooHigh(
            ui::defaultMoneyFormat(this, m_input.baseMinor, m_input.currency)));
        return;
    }
    // Each refresh puts in a new MoneyText, so the previous one is retired first; otherwise totals
    // would pile up side by side. findChildren returns its own list, so retiring during the loop
    // does not disturb it.
    for (QWidget* old : m_totalHolder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        ui::retireWidget(old, ui::Retire::nameless);
    }
    // The caller's preview returns the new total, not the discount. Without one the discount is
    // taken off the base: 2000 with an amount of 500 shows 1500.
    const int64_t total
        = m_input.preview ? m_input.preview(v) : m_input.baseMinor - discountMinorOn(v, m_input.baseMinor);
    auto* money = new ui::MoneyText(
        { .minor = total, .currency = m_input.currency, .size = ui::MoneySize::large }, m_totalHolder);
    money->setObjectName(QStringLiteral("pos-discount-new-total"));
    m_totalHolder->layout()->addWidget(money);
}

void showDiscountDialog(QWidget* context, QString currency, std::optional<DiscountValue> current, int64_t baseMinor,
    std::optional<QString> ruleText, bool ruleWarn, DiscountPreview preview, QString title, PosDone<DiscountValue> done)
{
    const DiscountEntryInput input { std::move(currency), baseMinor, current, std::move(ruleText), ruleWarn,
        std::move(preview) };
    ui::AdaptiveSheetOptions options;
    options.title = title;
    options.maxWidth = 440;
    options.builder = [input, context](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        adoptContextLanguage(parent, context);
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        return new DiscountBody(
            input,
            [shown](const DiscountValue& value) {
                if (shown) {
                    // The order is the contract with the close handler below: basis points at
                    // index 0, minor units at index 1.
                    shown->close(QVariant::fromValue(QVariantList {
                        QVariant::fromValue<qlonglong>(value.bp), QVariant::fromValue<qlonglong>(value.minor) }));
                }
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // Only a list means that a discount was applied; any other outcome is answered with
              // none. This is distinct from an applied value, so the caller can tell a dismissal
              // from an entry.
              if (value && value->typeId() == QMetaType::QVariantList) {
                  const QVariantList pair = value->toList();
                  done(DiscountValue { pair.value(0).toLongLong(), pair.value(1).toLongLong() });
                  return;
              }
              done(std::nullopt);
          });
    // The handler above captured a copy of `done`, so it is still usable here to answer when no
    // sheet was opened.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace tarlex::pos
