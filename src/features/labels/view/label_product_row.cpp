/*
 * Draws one product of the label list and, once it is chosen, the controls for its copies, its
 * piece or pack and a missing barcode. The row changes no pick itself: taps and typing go out
 * through the callbacks of LabelRowContext together with the product id. The constructor builds
 * the controls once from the pick it is given, and shapeOf sums up which state they were built
 * for. The number of copies is the exception, since setCopies can update it in the standing row.
 */
#include "features/labels/view/label_product_row.h"

#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/ltr_text.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/printing/printer_icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::labels {

namespace {

// Height of the strip with the checkbox, name and price. The constructor lays the strip out with
// it and mousePressEvent takes presses inside it as a toggle, so both must use the same value.
constexpr int kRowTop = 56;

QToolButton* stepButton(const QString& key, char32_t icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setFont(ui::iconFont(18));
    button->setText(ui::iconText(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

ui::KChoicePill* pill(
    const QString& key, const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
{
    auto* p = new ui::KChoicePill({ .selected = selected, .onTap = std::move(onTap), .label = label }, parent);
    p->setObjectName(key);
    return p;
}

} // namespace

// Encodes the state that decides which controls a row has and how they look. A product chosen as a
// pack, not skipped, with barcodes on and none being created gives "cp-b-"; the same product not
// chosen gives "-b-". The copies are left out on purpose of the string: going from 2 to 3 keeps
// the shape, and setCopies shows the new number. Name, price and stock are not part of it either.
QString LabelProductRow::shapeOf(const LabelProduct& product, const LabelPick* pick, const LabelRowContext& context)
{
    QString shape = pick ? QStringLiteral("c") : QStringLiteral("-");
    if (pick) {
        shape += pick->carton ? QLatin1Char('p') : QLatin1Char('u');
        shape += pick->skip ? QLatin1Char('s') : QLatin1Char('-');
    }
    shape += context.barcodeOn ? QLatin1Char('b') : QLatin1Char('-');
    shape += context.creating && context.creating(product.id) ? QLatin1Char('w') : QLatin1Char('-');
    return shape;
}

LabelProductRow::LabelProductRow(
    const LabelProduct& product, const LabelPick* pick, const LabelRowContext& context, QWidget* parent)
    : QWidget(parent)
    , m_id(product.id)
    , m_shape(shapeOf(product, pick, context))
    , m_chosen(pick != nullptr)
    , m_context(context)
{
    setObjectName(QStringLiteral("label-row-") + product.id);
    setAttribute(Qt::WA_Hover);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const AppLocalizations l = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    top->setFixedHeight(kRowTop);
    auto* line = new QHBoxLayout(top);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* check = new QCheckBox(top);
    check->setObjectName(QStringLiteral("label-check-") + product.id);
    check->setChecked(m_chosen);
    check->setAccessibleName(l.labelsSelectToggle());
    // The checkbox takes the presses that hit it, so they do not also reach mousePressEvent and
    // toggle twice. The signal is clicked, which a setChecked from code does not emit.
    connect(check, &QCheckBox::clicked, this, [this] { m_context.onToggle(m_id); });
    line->addWidget(check);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = ui::plainTextLabel(pickI18n(product.nameI18n, context.language), theme.text().bodyLarge, top);
    name->setObjectName(QStringLiteral("label-name"));
    // A Latin name on a right-to-left screen still starts at the row's start.
    name->setAlignment(ui::startAlignment(top->layoutDirection()) | Qt::AlignVCenter);
    texts->addWidget(name);
    // A barcode is shown even when labels carry none; the warning about a missing one appears only
    // while barcodes are on.
    if (product.hasBarcode()) {
        // Digits left to right, standing where the name starts.
        auto* code = new ui::LtrText(product.barcode->trimmed(),
            { .style = theme.text().bodySmall.withColor(theme.palette().mutedForeground), .maxLines = 1 }, top);
        code->setObjectName(QStringLiteral("label-barcode"));
        texts->addWidget(code);
    } else if (context.barcodeOn) {
        QLabel* missing = ui::plainTextLabel(
            l.labelsFilterNoBarcode(), theme.text().bodySmall.withColor(theme.palette().warning), top);
        missing->setAlignment(ui::startAlignment(top->layoutDirection()) | Qt::AlignVCenter);
        texts->addWidget(missing);
    }
    line->addLayout(texts, 1);
    const QString price = context.price ? context.price(product) : QString();
    if (!price.isEmpty())
        line->addWidget(ui::plainTextLabel(price, theme.text().titleSmall, top));
    column->addWidget(top);

    // A row that is not chosen ends here, 56 high and without a stepper. A chosen one adds 44 for
    // the controls, making 100, and 76 more when the barcode choices are needed, making 176.
    if (!pick)
        return;
    auto* chosen = new QWidget(this);
    chosen->setFixedHeight(44);
    auto* controls = new QHBoxLayout(chosen);
    // Indented under the name: the start side is the right on a right-to-left screen.
    controls->setContentsMargins(ui::directionalMargins(chosen->layoutDirection(), 32, 0, 0, 4));
    controls->setSpacing(8);
    controls->addWidget(buildStepper(pick->qty));
    if (product.stockMilli && *product.stockMilli >= 1000) {
        // Stock counts in thousandths, and the division drops a part unit: 2500 offers 2 copies,
        // while 999 gets no button at all. The limit is applied in 64 bits before the cast, so a
        // huge stock cannot overflow the int.
        const int units = int(std::min<int64_t>(*product.stockMilli / 1000, kMaxLabelCopies));
        auto* byStock = new ui::AppButton({ .label = l.labelsQtyByStock(),
                                              .onPressed = [this, units] { m_context.onQty(m_id, units); },
                                              .variant = ui::AppButtonVariant::tertiary },
            chosen);
        byStock->setObjectName(QStringLiteral("label-by-stock-") + product.id);
        controls->addWidget(byStock);
    }
    // Piece or pack is a choice only when the pack has a barcode of its own; a blank one counts as
    // none.
    if (product.pack && product.pack->barcode && !product.pack->barcode->trimmed().isEmpty()) {
        controls->addWidget(pill(
            QStringLiteral("label-unit-piece-") + product.id, l.labelsUnitPiece(), !pick->carton,
            [this] { m_context.onCarton(m_id, false); }, chosen));
        controls->addWidget(pill(
            QStringLiteral("label-unit-carton-") + product.id,
            packName(l, product.pack->nameKey.value_or(QString()), product.pack->label), pick->carton,
            [this] { m_context.onCarton(m_id, true); }, chosen));
    }
    controls->addStretch(1);
    column->addWidget(chosen);
    if (labelRowNeedsBarcode(product, *pick, context.barcodeOn))
        column->addWidget(buildBarcodeChoices(*pick));
    column->addStretch(1);
}

QWidget* LabelProductRow::buildStepper(int qty)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* stepper = new QWidget(this);
    auto* row = new QHBoxLayout(stepper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_minus = stepButton(
        QStringLiteral("label-minus-") + m_id, printing::icons::minus.codePoint, l.commonStepLess(), stepper);
    m_qty = new QLineEdit(stepper);
    m_qty->setObjectName(QStringLiteral("label-qty-") + m_id);
    m_qty->setMaxLength(3);
    m_qty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_qty));
    m_qty->setAlignment(Qt::AlignCenter);
    m_qty->setPlaceholderText(l.labelsQtyEdit());
    m_qty->setAccessibleName(l.labelsQtyEdit());
    m_qty->setFixedWidth(56);
    m_plus = stepButton(QStringLiteral("label-plus-") + m_id, ui::icons::plus.codePoint, l.posMore(), stepper);
    row->addWidget(m_minus);
    row->addWidget(m_qty);
    row->addWidget(m_plus);
    // Must come after both buttons exist, because setCopies also enables or disables them.
    setCopies(qty);
    // textEdited fires for typing only, not for the setText in setCopies, so showing a number does
    // not report it back. An empty field or a 0 is a step on the way to another number and is not
    // reported.
    connect(m_qty, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && value > 0)
            m_context.onQty(m_id, value);
    });
    // Leaving the field puts the last known count back, so one left empty or at 0 does not stay
    // that way.
    connect(m_qty, &QLineEdit::editingFinished, this, [this] { setCopies(m_qty->property("copies").toInt()); });
    // Clicking a tool button does not take the focus from the field, and setCopies leaves a
    // focused field's text alone. The focus is therefore dropped first, so that the new count can
    // be shown. The step starts from the stored count, not the text: with 5 stored, plus asks for
    // 6 even if the field was just emptied.
    const auto step = [this](int delta) {
        m_qty->clearFocus();
        m_context.onQty(m_id, m_qty->property("copies").toInt() + delta);
    };
    connect(m_minus, &QToolButton::clicked, this, [step] { step(-1); });
    connect(m_plus, &QToolButton::clicked, this, [step] { step(1); });
    return stepper;
}

// Keeps the count in the "copies" property, which the steps and the end of editing read back.
// While the field has the focus its text is not touched, or a count arriving after the first digit
// of "12" could disturb the typing. Minus is off at 1 and plus at kMaxLabelCopies, so the buttons
// cannot step outside that range. A row without a stepper ignores the call.
void LabelProductRow::setCopies(int qty)
{
    if (!m_qty)
        return;
    m_qty->setProperty("copies", qty);
    if (!m_qty->hasFocus())
        m_qty->setText(QString::number(qty));
    m_minus->setEnabled(qty >= 2);
    m_plus->setEnabled(qty <= kMaxLabelCopies - 1);
}

QWidget* LabelProductRow::buildBarcodeChoices(const LabelPick& pick)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const AppLocalizations l = ui::catalogueOf(this);
    auto* box = new QWidget(this);
    box->setFixedHeight(76);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(ui::directionalMargins(box->layoutDirection(), 32, 0, 0, 8));
    column->setSpacing(6);
    QLabel* hint
        = ui::plainTextLabel(l.labelsNoBarcodeHint(), theme.text().bodySmall.withColor(theme.palette().warning), box);
    hint->setObjectName(QStringLiteral("label-no-barcode-hint"));
    hint->setAlignment(ui::startAlignment(box->layoutDirection()) | Qt::AlignVCenter);
    column->addWidget(hint);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Read once while building; a later change shows up as the "w" in shapeOf.
    const bool busy = m_context.creating && m_context.creating(m_id);
    auto* create = new ui::AppButton({ .label = l.labelsNoBarcodeCreate(),
                                         .onPressed = [this] { m_context.onCreate(m_id); },
                                         .variant = ui::AppButtonVariant::secondary,
                                         .busy = busy },
        box);
    create->setObjectName(QStringLiteral("label-create-") + m_id);
    actions->addWidget(create);
    actions->addWidget(pill(
        QStringLiteral("label-skip-") + m_id, l.labelsNoBarcodeSkip(), pick.skip, [this] { m_context.onSkip(m_id); },
        box));
    actions->addStretch(1);
    column->addLayout(actions);
    return box;
}

void LabelProductRow::mousePressEvent(QMouseEvent* event)
{
    // Only the top strip toggles. A press that lands between the controls below it must not drop
    // the pick along with its copies.
    if (event->button() == Qt::LeftButton && event->position().y() < kRowTop) {
        m_context.onToggle(m_id);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LabelProductRow::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter painter(this);
    QColor fill = palette.card;
    if (m_chosen) {
        // The tint is 8 percent opaque, so the card colour is painted under it first; otherwise
        // whatever lies behind the row would show through.
        fill = palette.primary;
        fill.setAlphaF(0.08);
        painter.fillRect(rect(), palette.card);
    }
    painter.fillRect(rect(), fill);
    painter.setPen(palette.border);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace tarlex::labels
