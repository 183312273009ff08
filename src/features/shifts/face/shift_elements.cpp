/*
 * Builds the widgets that make up shift sheets and cards from plain figures: button rows, label
 * and value rows, variance displays and drawer lines. Each builder reads theme, texts or window
 * size from the parent it is given, so that parent should already sit in the tree whose look it is
 * to take. Colours chosen through varianceTone are fixed when a builder runs, and a changed figure
 * needs a newly built widget. Qt parents own the results. Rows of label and value go through
 * keyValueRow, whose private widget does its own geometry so that long texts wrap instead of
 * pushing the amount out.
 */
#include "features/shifts/face/shift_elements.h"

#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::shifts {

namespace {

// A row whose value gets at most two thirds of the width.
class KeyValueRowWidget final : public QWidget {
public:
    // Takes over both widgets, whatever parent they were created with, so callers may build the
    // value before the row exists. There is no layout inside: the size functions below tell the
    // outer layout what is needed, and resizeEvent places the two children by hand.
    KeyValueRowWidget(QLabel* label, QWidget* value, QWidget* parent)
        : QWidget(parent)
        , m_label(label)
        , m_value(value)
    {
        label->setParent(this);
        value->setParent(this);
        label->setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        // The width wanted for both texts with the 12 pixel gap. The 24 is a floor for the height,
        // repeated in heightForWidth so that both answers agree for short texts.
        const QSize l = m_label->sizeHint();
        const QSize v = m_value->sizeHint();
        return { l.width() + 12 + v.width(), std::max({ l.height(), v.height(), 24 }) };
    }
    QSize minimumSizeHint() const override { return { 80, std::max(m_value->minimumSizeHint().height(), 20) }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measures with the same split that resizeEvent uses. If the two differed, the outer
        // layout would reserve a height for other line breaks than those drawn, and wrapped text
        // would be cut.
        const auto [labelWidth, valueWidth] = split(width);
        const int lh = m_label->heightForWidth(labelWidth);
        const int vh
            = m_value->hasHeightForWidth() ? m_value->heightForWidth(valueWidth) : m_value->sizeHint().height();
        // A label height of 0 or less means no usable answer for that width, so the one from its
        // size hint is taken instead.
        return std::max({ lh > 0 ? lh : m_label->sizeHint().height(), vh, 24 });
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const auto [labelWidth, valueWidth] = split(width());
        const int h = height();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Both heights are capped at the height of the row, so the offsets below cannot turn
        // negative when the row gets less room than it asked for.
        const int lh = std::min(h, std::max(m_label->heightForWidth(labelWidth), m_label->sizeHint().height()));
        const int vh = std::min(
            h, m_value->hasHeightForWidth() ? m_value->heightForWidth(valueWidth) : m_value->sizeHint().height());
        // Each box is centred vertically on its own: in a row 40 high, a label of 18 starts at 11.
        // Right to left, the label moves to the right edge and the value to the left, since manual
        // geometry is not mirrored by Qt.
        const QRect labelBox(rtl ? width() - labelWidth : 0, (h - lh) / 2, labelWidth, lh);
        const QRect valueBox(rtl ? 0 : width() - valueWidth, (h - vh) / 2, valueWidth, vh);
        // A wrapped label aligns by its text's own direction; the row's side is what counts.
        m_label->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        m_label->setGeometry(labelBox);
        m_value->setGeometry(valueBox);
    }

private:
    // The value is served first and the label gets the rest. At width 300 the value's cap is 198:
    // a value wanting 60 gets 60 and leaves 228 for the label, one wanting 250 gets 198 and leaves
    // 90. In very narrow rows the label's width stops at 0 rather than going negative.
    std::pair<int, int> split(int width) const
    {
        const int most = width * 66 / 100;
        const int value = std::min(most, std::max(m_value->sizeHint().width(), 1));
        return { std::max(0, width - value - 12), value };
    }

    QLabel* m_label;
    QWidget* m_value;
};

// A pill in the tone's background colour around its content.
class TonePill final : public QWidget {
public:
    TonePill(ui::StatusTone tone, QWidget* parent)
        : QWidget(parent)
        , m_tone(tone)
    {
    }

protected:
    // The radius is half the current height, so the ends stay round at whatever size the content
    // gives the pill. The background is looked up at each paint from the palette in force then.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(shape, ui::statusColors(ui::paletteOf(this), m_tone).background);
    }

private:
    ui::StatusTone m_tone;
};

// The switch has no default on purpose of checking: a compiler that warns about unhandled
// enumerators can then point here when a drawer part is added. A value outside the enumeration
// gives an empty label.
QString partLabel(const AppLocalizations& texts, DrawerPart part)
{
    switch (part) {
    case DrawerPart::start:
        return texts.shiftsStart();
    case DrawerPart::cashIn:
        return texts.shiftsCashIn();
    case DrawerPart::changeGiven:
        return texts.shiftsChangeGiven();
    case DrawerPart::debtPayments:
        return texts.shiftsDebtPayments();
    case DrawerPart::refunds:
        return texts.shiftsRefunds();
    case DrawerPart::expenses:
        return texts.shiftsExpensesFromDrawer();
    case DrawerPart::customerCashOut:
        return texts.shiftsCustomerCashOut();
    }
    return {};
}

} // namespace

ui::AppButtonSize sheetButtonSize(const QWidget* context)
{
    return ui::themeOf(context).data().till ? ui::AppButtonSize::pos : ui::AppButtonSize::normal;
}

// The form factor is read once, while building, so the row keeps its stacked or flowing shape
// until it is built again. A primary button passed in is moved under the row and is deleted with
// it; without one, the secondary button stands alone.
QWidget* sheetButtons(QWidget* parent, const QString& cancelLabel, std::function<void()> onCancel, QWidget* primary)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sheet-buttons"));
    auto* secondary = new ui::AppButton(ui::AppButtonOptions { .label = cancelLabel,
                                            .onPressed = std::move(onCancel),
                                            .variant = ui::AppButtonVariant::secondary,
                                            .size = sheetButtonSize(parent) },
        row);
    secondary->setObjectName(QStringLiteral("sheet-secondary"));
    if (ui::windowFormFactor(parent) == ui::FormFactor::compact) {
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(secondary);
        if (primary) {
            primary->setParent(row);
            column->addWidget(primary);
        }
        return row;
    }
    auto* line = new ui::WrapLayout(row, 8, 8, Qt::AlignTrailing);
    line->addWidget(secondary);
    if (primary) {
        primary->setParent(row);
        line->addWidget(primary);
    }
    return row;
}

QLabel* valueText(QWidget* parent, const QString& text, bool strong)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodyMedium.withWeight(strong ? 600 : 500), parent);
    // The row may give the label more width than its text fills, so the text itself is pushed to
    // the trailing edge. Word wrap also makes the label report a height for its width, which the
    // key/value row asks for.
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

// The strong flag changes the label only: a title style instead of muted body text. The caller
// styles the value to match.
QWidget* keyValueRow(QWidget* parent, const QString& label, QWidget* value, bool strong)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* key = ui::plainTextLabel(label,
        strong ? theme.text().titleSmall : theme.text().bodyMedium.withColor(theme.palette().mutedForeground), parent);
    return new KeyValueRowWidget(key, value, parent);
}

QWidget* moneyValue(QWidget* parent, int64_t minor, const QString& currency, bool large, bool muted, bool showSign)
{
    return new ui::MoneyText(ui::MoneyTextOptions { .minor = minor,
                                 .currency = currency,
                                 .showSign = showSign,
                                 .size = large ? ui::MoneySize::large : ui::MoneySize::body,
                                 .tone = muted ? ui::MoneyTone::muted : ui::MoneyTone::normal },
        parent);
}

QLabel* groupTitle(QWidget* parent, const QString& text)
{
    QLabel* label = ui::plainTextLabel(text, ui::themeOf(parent).text().titleSmall, parent);
    label->setWordWrap(true);
    return label;
}

// Severity depends on the expected amount as well as on the variance, so callers must pass the
// expectation of the same currency. The thresholds live in varianceSeverity, which varianceLine
// also asks about its hint, keeping colour and hint in step.
ui::StatusTone varianceTone(int64_t varianceMinor, int64_t expectedMinor)
{
    switch (varianceSeverity(varianceMinor, expectedMinor)) {
    case VarianceSeverity::serious:
        return ui::StatusTone::danger;
    case VarianceSeverity::small:
        return ui::StatusTone::warn;
    case VarianceSeverity::ok:
        break;
    }
    return ui::StatusTone::ok;
}

// The direction is read at the time of the call, so the label must already have its parent, from
// which it inherits it. AlignAbsolute stops Qt from swapping left and right again for the text's
// own direction: a Latin name in a right-to-left window stays at the right.
void alignToStart(QLabel* label)
{
    const bool rtl = label->layoutDirection() == Qt::RightToLeft;
    label->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// The sign picks the word and the severity picks the colour. A variance of -250 gives the
// shortfall word and an amount of 250; 0 gives the exact word and no amount. The stretch goes
// before the content or after it, depending on the side asked for.
QWidget* varianceLine(
    QWidget* parent, int64_t varianceMinor, int64_t expectedMinor, const QString& currency, bool hint, bool alignEnd)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusTone tone = varianceTone(varianceMinor, expectedMinor);
    const QColor color = ui::statusColors(theme.palette(), tone).foreground;
    const ui::TarlexTextStyle style = theme.text().bodySmall.withColor(color).withWeight(600);

    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("variance-line"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    if (alignEnd)
        line->addStretch(1);
    // An exact balance has its own check mark; other variances take the icon of their tone.
    QLabel* icon = ui::plainTextLabel(
        ui::iconText(varianceMinor == 0 ? ui::icons::circleCheck.codePoint : ui::statusToneIcon(tone)), style, box);
    // The text is a code point of the icon font, so that font has to replace the one from the text
    // style.
    icon->setFont(ui::iconFont(16));
    line->addWidget(icon);
    const QString word = varianceMinor < 0 ? texts.shiftsShortfall()
        : varianceMinor > 0                ? texts.shiftsSurplus()
                                           : texts.shiftsExact();
    QLabel* words = ui::plainTextLabel(word, style, box);
    words->setObjectName(QStringLiteral("variance-word"));
    line->addWidget(words);
    // The amount is shown without its sign because the word before it already tells the direction.
    if (varianceMinor != 0) {
        const int64_t magnitude = varianceMinor < 0 ? -varianceMinor : varianceMinor;
        auto* amount = new ui::MoneyText(ui::MoneyTextOptions { .minor = magnitude,
                                             .currency = currency,
                                             .size = ui::MoneySize::small,
                                             .style = { .weight = 600, .color = color } },
            box);
        amount->setObjectName(QStringLiteral("variance-amount"));
        line->addWidget(amount);
    }
    if (!alignEnd)
        line->addStretch(1);
    column->addLayout(line);
    // An exact or a serious variance gets no hint, even when the caller allows it.
    if (hint && varianceSeverity(varianceMinor, expectedMinor) == VarianceSeverity::small) {
        QLabel* note = ui::plainTextLabel(
            texts.shiftsSmallHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
        note->setObjectName(QStringLiteral("variance-hint"));
        note->setWordWrap(true);
        // The note is a line of its own, so the stretch above does not move it. For the end side,
        // left and right are swapped compared with alignToStart.
        const bool rtl = box->layoutDirection() == Qt::RightToLeft;
        if (alignEnd)
            note->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight));
        else
            alignToStart(note);
        column->addWidget(note);
    }
    return box;
}

QWidget* varianceCell(QWidget* parent, int64_t varianceMinor, int64_t expectedMinor, const QString& currency)
{
    // Zero is settled before any tone is asked for. Both forms carry the same object name, so a
    // lookup finds the cell whichever was built.
    if (varianceMinor == 0) {
        auto* badge
            = new ui::StatusBadge(ui::StatusTone::ok, ui::catalogueOf(parent).shiftsMatches(), std::nullopt, parent);
        badge->setObjectName(QStringLiteral("variance-cell"));
        return badge;
    }
    const ui::StatusTone tone = varianceTone(varianceMinor, expectedMinor);
    const QColor color = ui::statusColors(ui::paletteOf(parent), tone).foreground;
    auto* pill = new TonePill(tone, parent);
    pill->setObjectName(QStringLiteral("variance-cell"));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 3, 10, 3);
    row->setSpacing(4);
    QLabel* icon = ui::plainTextLabel(
        ui::iconText(ui::statusToneIcon(tone)), ui::themeOf(parent).text().bodySmall.withColor(color), pill);
    icon->setFont(ui::iconFont(14));
    row->addWidget(icon);
    // No word stands beside this amount, so the sign has to show whether cash is short or over.
    row->addWidget(new ui::MoneyText(ui::MoneyTextOptions { .minor = varianceMinor,
                                         .currency = currency,
                                         .showSign = true,
                                         .size = ui::MoneySize::small,
                                         .style = { .weight = 600, .color = color } },
        pill));
    return pill;
}

QWidget* drawerLine(QWidget* parent, const CashExpectation& line, bool expensesOn)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* box = new QWidget(parent);
    // The currency code makes the name distinct for each currency, for example drawer-line-EUR.
    box->setObjectName(QStringLiteral("drawer-line-") + line.currencyCode);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto* expected = new ui::MoneyText(
        ui::MoneyTextOptions {
            .minor = line.expectedMinor, .currency = line.currencyCode, .size = ui::MoneySize::large },
        box);
    expected->setObjectName(QStringLiteral("drawer-expected"));
    column->addWidget(keyValueRow(box, line.currencyCode, expected, true));
    auto* parts = new QWidget(box);
    auto* wrap = new ui::WrapLayout(parts, 12, 4, Qt::AlignLeading);
    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    // Which parts appear, and in what order, is decided by drawerLineParts; the expenses flag is
    // only handed on.
    for (const DrawerPartAmount& part : drawerLineParts(line, expensesOn)) {
        // Label and amount share one widget, so the wrapping layout moves them to the next line
        // together.
        auto* piece = new QWidget(parts);
        piece->setObjectName(QStringLiteral("drawer-part"));
        auto* pieceRow = new QHBoxLayout(piece);
        pieceRow->setContentsMargins(0, 0, 0, 0);
        pieceRow->setSpacing(4);
        pieceRow->addWidget(ui::plainTextLabel(partLabel(texts, part.part), muted, piece));
        pieceRow->addWidget(new ui::MoneyText(ui::MoneyTextOptions { .minor = part.amountMinor,
                                                  .currency = line.currencyCode,
                                                  .size = ui::MoneySize::small,
                                                  .tone = ui::MoneyTone::muted },
            piece));
        wrap->addWidget(piece);
    }
    column->addWidget(parts);
    return box;
}

} // namespace tarlex::shifts
