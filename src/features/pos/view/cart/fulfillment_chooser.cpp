/*
 * Lets the cashier choose how an order is served, with an empty optional standing for dine in
 * throughout. FulfillmentChip paints the current choice and reports taps, while FulfillmentBody
 * holds a pending selection and the customer fields inside the sheet. Pressing apply turns that
 * pending state into a FulfillmentChoice, which showFulfillmentSheet puts in a shared slot before
 * closing the sheet; the sheet's completion handler then passes the slot to `done`. Nothing here
 * links the sheet to the chip, so a new choice reaches the chip only through setFulfillment.
 */
#include "features/pos/view/cart/fulfillment_chooser.h"

#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

namespace tarlex::pos {

namespace {

// These are private use code points, which give a picture only when drawn with ui::iconFont.
constexpr char32_t kDineInIcon = 0xE2F6; // utensils
constexpr char32_t kPickupIcon = 0xE15B; // shopping-bag
constexpr char32_t kDeliveryIcon = 0xE194; // truck
constexpr int kFulfillmentChipHeight = 48;
// The three limits go to the text fields as maxLength; choice() does not check lengths again.
constexpr int kNameLimit = 60;
constexpr int kPhoneLimit = 40;
constexpr int kAddressLimit = 200;

char32_t fulfillmentIcon(std::optional<FulfillmentType> type)
{
    // Whatever is neither empty nor pickup gets the truck, so a further FulfillmentType would need
    // its own branch here and in fulfillmentLabel.
    if (!type)
        return kDineInIcon;
    return *type == FulfillmentType::pickup ? kPickupIcon : kDeliveryIcon;
}

// Gives the ending of a type button's object name; dine in has no enum value to name, so it
// becomes "fulfillment-onSite".
QString typeKey(std::optional<FulfillmentType> type)
{
    return type ? fulfillmentTypeName(*type) : QStringLiteral("onSite");
}

// One choice of the row: its icon over a label of up to two lines, outlined in the primary
// colour while selected.
class TypeButton final : public QAbstractButton {
public:
    TypeButton(char32_t icon, const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        // A click on a checkable button flips its own state first, even from selected to
        // unselected. FulfillmentBody::refresh() then sets the state again from m_selected, so the
        // buttons need no exclusive group.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    Q_DISABLE_COPY_MOVE(TypeButton)

    QSize sizeHint() const override
    {
        // Top margin, icon, gap, two text lines and bottom margin: with a line height of 20 that
        // is 12 + 24 + 6 + 40 + 12 = 94. Two lines are reserved even for a short label, so
        // neighbouring buttons stay equally tall.
        const QFontMetrics metrics(ui::themeOf(this).text().labelLarge.font());
        return { 96, 12 + 24 + 6 + 2 * metrics.height() + 12 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const ui::TarlexPalette& p = theme.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half pixel inset centres a one pixel outline on the edge pixels instead of letting
        // half of it fall outside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool on = isChecked();
        painter.fillPath(shape, on ? p.tint(p.primary, p.isLight() ? 0.12 : 0.24) : p.card);
        painter.setPen(QPen(on ? p.primary : p.border, on ? 1.5 : 1));
        painter.drawPath(shape);
        // On a dark theme the selected label keeps the foreground colour, and only the outline,
        // tint and icon show the primary colour.
        const QColor ink = on ? (p.isLight() ? p.primary : p.foreground) : p.foreground;
        painter.setPen(on ? p.primary : p.mutedForeground);
        painter.setFont(ui::iconFont(24));
        painter.drawText(QRect(0, 12, width(), 24), Qt::AlignCenter, ui::iconText(m_icon));
        painter.setPen(ink);
        painter.setFont(theme.text().labelLarge.font());
        // The text starts at 42, which is the 12 + 24 + 6 of sizeHint(); change these together.
        const QRect textBox(8, 42, width() - 16, height() - 42 - 8);
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    char32_t m_icon;
};

} // namespace

QString fulfillmentLabel(const AppLocalizations& texts, std::optional<FulfillmentType> type)
{
    if (!type)
        return texts.kitchenOnSite();
    return *type == FulfillmentType::pickup ? texts.kitchenPickup() : texts.kitchenDelivery();
}

QString fulfillmentChipText(const AppLocalizations& texts, const std::optional<Fulfillment>& fulfillment)
{
    QString text = fulfillmentLabel(texts, fulfillment ? std::optional(fulfillment->type) : std::nullopt);
    // An empty name counts as no name, so the text never ends in a bare separator.
    if (fulfillment && fulfillment->name && !fulfillment->name->isEmpty())
        text += QStringLiteral(" · ") + *fulfillment->name;
    return text;
}

FulfillmentChip::FulfillmentChip(std::optional<Fulfillment> fulfillment, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_fulfillment(std::move(fulfillment))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("fulfillment-chip"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A tap changes nothing in the chip itself; it only runs the callback, which may be empty.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
    refresh();
}

void FulfillmentChip::setFulfillment(std::optional<Fulfillment> fulfillment)
{
    // An equal value stops here, which spares a new layout and repaint.
    if (fulfillment == m_fulfillment)
        return;
    m_fulfillment = std::move(fulfillment);
    refresh();
}

void FulfillmentChip::refresh()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    setText(fulfillmentChipText(texts, m_fulfillment));
    // The visible text alone would not tell a screen reader what the choice is about, so the order
    // type heading follows it.
    setAccessibleName(text() + QStringLiteral(" — ") + texts.kitchenOrderType());
    // sizeHint() depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize FulfillmentChip::sizeHint() const
{
    // The fixed parts add up to 76 and match the boxes in paintEvent(): a text 100 wide asks for
    // 176, and textBox is then exactly 100 wide.
    const QFontMetrics metrics(ui::themeOf(this).text().labelLarge.font());
    return { 14 + 18 + 8 + metrics.horizontalAdvance(text()) + 8 + 16 + 12, kFulfillmentChipHeight };
}

QSize FulfillmentChip::minimumSizeHint() const
{
    // Keeps 40 pixels for the text, 116 in all; paintEvent() elides what does not fit.
    return { 14 + 18 + 8 + 40 + 8 + 16 + 12, kFulfillmentChipHeight };
}

void FulfillmentChip::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    const bool set = m_fulfillment.has_value();
    painter.fillPath(shape, set ? ui::withAlpha(p.primary, 0.12) : QColor(Qt::transparent));
    // Keyboard focus shows only as the thicker outline.
    painter.setPen(QPen(set ? ui::withAlpha(p.primary, 0.5) : p.border, hasFocus() ? 2 : 1));
    painter.drawPath(shape);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int w = width();
    // Boxes are laid out for left to right and flipped when drawn. In a chip 176 wide the icon box
    // at 14 moves to 176 - 14 - 18 = 144.
    auto mirrored
        = [&](const QRect& r) { return rtl ? QRect(w - r.x() - r.width(), r.y(), r.width(), r.height()) : r; };
    const QRect iconBox(14, 0, 18, height());
    const QRect chevronBox(w - 12 - 16, 0, 16, height());
    // QRect::right() is the last pixel inside the box, hence the + 1 before the gap of 8.
    const QRect textBox(iconBox.right() + 1 + 8, 0, chevronBox.left() - 8 - (iconBox.right() + 1 + 8), height());

    painter.setFont(ui::iconFont(18));
    painter.setPen(set ? p.primary : p.mutedForeground);
    painter.drawText(mirrored(iconBox), Qt::AlignCenter,
        ui::iconText(fulfillmentIcon(set ? std::optional(m_fulfillment->type) : std::nullopt)));
    painter.setFont(ui::iconFont(16));
    painter.drawText(mirrored(chevronBox), Qt::AlignCenter, ui::iconText(ui::icons::chevronDown.codePoint));

    const QFont font = theme.text().labelLarge.font();
    painter.setFont(font);
    painter.setPen(set ? p.foreground : p.mutedForeground);
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width());
    // The side is already chosen from `rtl`; without AlignAbsolute Qt would swap left and right a
    // second time.
    painter.drawText(
        mirrored(textBox), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, shown);
}

FulfillmentBody::FulfillmentBody(const std::optional<Fulfillment>& fulfillment, std::vector<FulfillmentType> offered,
    std::function<void(FulfillmentChoice)> apply, QWidget* parent)
    : QWidget(parent)
    , m_offered(std::move(offered))
    , m_apply(std::move(apply))
    , m_selected(fulfillment ? std::optional(fulfillment->type) : std::nullopt)
{
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    QLabel* hint = ui::plainTextLabel(
        texts.kitchenOrderTypeHint(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), this);
    hint->setWordWrap(true);
    hint->setObjectName(QStringLiteral("fulfillment-hint"));
    column->addWidget(hint);

    auto* types = new QHBoxLayout;
    types->setSpacing(8);
    // Dine in is always the first choice, so an empty `offered` still gives one button.
    std::vector<std::optional<FulfillmentType>> choices { std::nullopt };
    for (FulfillmentType type : m_offered)
        choices.emplace_back(type);
    for (const std::optional<FulfillmentType>& type : choices) {
        auto* button = new TypeButton(fulfillmentIcon(type), fulfillmentLabel(texts, type), this);
        button->setObjectName(QStringLiteral("fulfillment-") + typeKey(type));
        // `type` is captured by value, because the loop's vector is gone by the time a click
        // arrives.
        connect(button, &QAbstractButton::clicked, this, [this, type] { select(type); });
        types->addWidget(button, 1);
        m_types.emplace_back(type, button);
    }
    column->addLayout(types);

    // Name, phone and address share one container, so that dine in hides them all with a single
    // call.
    m_fields = new QWidget(this);
    auto* fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    m_name = new ui::KTextField(ui::KTextFieldOptions { .label = texts.commonName(),
                                    .initialValue = fulfillment ? fulfillment->name.value_or(QString()) : QString(),
                                    .keyboardType = ui::KeyboardType::name,
                                    .maxLength = kNameLimit },
        m_fields);
    m_name->setObjectName(QStringLiteral("fulfillment-name"));
    fields->addWidget(m_name);
    m_phone = new ui::KTextField(ui::KTextFieldOptions { .label = texts.tablesPhone(),
                                     .initialValue = fulfillment ? fulfillment->phone.value_or(QString()) : QString(),
                                     .keyboardType = ui::KeyboardType::phone,
                                     .ltr = true,
                                     .maxLength = kPhoneLimit },
        m_fields);
    m_phone->setObjectName(QStringLiteral("fulfillment-phone"));
    fields->addWidget(m_phone);
    m_address
        = new ui::KTextField(ui::KTextFieldOptions { .label = texts.customersAddress(),
                                 .initialValue = fulfillment ? fulfillment->address.value_or(QString()) : QString(),
                                 .keyboardType = ui::KeyboardType::multiline,
                                 .maxLines = 2,
                                 .maxLength = kAddressLimit },
            m_fields);
    m_address->setObjectName(QStringLiteral("fulfillment-address"));
    fields->addWidget(m_address);
    column->addWidget(m_fields);

    m_applyButton = new ui::AppButton(ui::AppButtonOptions { .label = texts.kitchenApply(),
                                          .onPressed =
                                              [this] {
                                                  // The fields are read at the moment of pressing, not
                                                  // when the selection changes.
                                                  if (m_apply)
                                                      m_apply(choice());
                                              },
                                          .variant = ui::AppButtonVariant::primary,
                                          .expand = true },
        this);
    m_applyButton->setObjectName(QStringLiteral("fulfillment-apply"));
    column->addWidget(m_applyButton);
    // Sets the first checked button and the visible fields. It must come last, since it uses
    // m_types, m_fields and m_address.
    refresh();
}

// Changes only the pending selection; the apply callback does not run until the button is pressed.
void FulfillmentBody::select(std::optional<FulfillmentType> type)
{
    m_selected = type;
    refresh();
}

// Hands the raw texts to parseFulfillment as JSON, so its rules decide what the result holds.
// Empty fields go in as empty strings, and the address goes in for pickup too, although its field
// is hidden then. For dine in the typed texts are ignored.
FulfillmentChoice FulfillmentBody::choice() const
{
    if (!m_selected)
        return FulfillmentChoice { std::nullopt };
    nlohmann::ordered_json input = nlohmann::ordered_json::object();
    input["type"] = fulfillmentTypeName(*m_selected).toStdString();
    input["name"] = m_name->text().toStdString();
    input["phone"] = m_phone->text().toStdString();
    input["address"] = m_address->text().toStdString();
    return FulfillmentChoice { parseFulfillment(input) };
}

void FulfillmentBody::refresh()
{
    // Two empty optionals compare equal, which is what checks the dine in button when nothing is
    // selected.
    for (const auto& [type, button] : m_types)
        button->setChecked(type == m_selected);
    // Switching back to dine in hides the fields but keeps what was typed.
    m_fields->setVisible(m_selected.has_value());
    m_address->setVisible(m_selected == FulfillmentType::delivery);
}

void showFulfillmentSheet(QWidget* context, const std::optional<Fulfillment>& fulfillment,
    const std::vector<FulfillmentType>& offered, std::function<void(std::optional<FulfillmentChoice>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    // The slot is shared because the apply callback fills it and the completion handler reads it,
    // both possibly after this function has returned.
    auto chosen = std::make_shared<std::optional<FulfillmentChoice>>();
    ui::AdaptiveSheetOptions options;
    options.title = texts.kitchenOrderType();
    options.maxWidth = 480;
    options.builder = [fulfillment, offered, chosen](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // QPointer becomes null once the sheet is destroyed, so a late apply does nothing.
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        return new FulfillmentBody(
            fulfillment, offered,
            [shown, chosen](FulfillmentChoice choice) {
                if (!shown)
                    return;
                *chosen = std::move(choice);
                // The slot must be filled before this call, as closing leads to the handler that
                // reads it. The `true` only marks the sheet as applied; its value is never looked
                // at.
                shown->close(QVariant(true));
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done, chosen](std::optional<QVariant> value) {
              // There are two levels of "none": an empty outer optional means the sheet was
              // dismissed, while a FulfillmentChoice with an empty value means dine in was
              // applied.
              if (done)
                  done(value ? *chosen : std::nullopt);
          });
    // Without a sheet the caller still gets its answer, the same as for a dismissal. `done` is
    // therefore copied into the handler above, not moved.
    if (!sheet && done)
        done(std::nullopt);
}

} // namespace tarlex::pos
