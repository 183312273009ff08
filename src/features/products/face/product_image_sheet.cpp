/*
 * Offers the actions for a product picture in a sheet and tells the caller which one was taken.
 * Each action is a self-painted row; clicking it closes the sheet with the choice as an integer in
 * a QVariant, and the sheet's callback turns that back into a ProductImageChoice. Both ends of
 * that passage must agree on the enum, since the QVariant does not carry its type.
 */
#include "features/products/face/product_image_sheet.h"

#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/catalog_icons.h"
#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

constexpr int kRowIcon = 20;
constexpr int kRowGap = 12;
constexpr int kRowHeight = 48;

} // namespace

ImageActionRow::ImageActionRow(char32_t icon, const QString& text, std::optional<QColor> color, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(std::move(color))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor ImageActionRow::color() const
{
    // Looked up at each call, so a row without its own colour follows the current theme, while a
    // given colour stays fixed.
    return m_color.value_or(paletteOf(this).foreground);
}

QSize ImageActionRow::sizeHint() const
{
    const QFontMetrics metrics(themeOf(this).text().bodyLarge.font());
    // The last 16 are the paddings of 8 at both ends, as in paintEvent: a text 100 wide gives 20 +
    // 12 + 100 + 16 = 148. The height grows past 48 only when the font is taller than 32.
    return { kRowIcon + kRowGap + metrics.horizontalAdvance(text()) + 16, std::max(kRowHeight, metrics.height() + 16) };
}

void ImageActionRow::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.palette().muted);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int pad = 8;
    // In a row 300 wide, right to left, the icon starts at 272 and the label spans 8 to 260,
    // leaving the gap of 12; left to right, the label starts at 40.
    const QRect icon(rtl ? width() - pad - kRowIcon : pad, (height() - kRowIcon) / 2, kRowIcon, kRowIcon);
    p.setPen(color());
    p.setFont(iconFont(kRowIcon));
    p.drawText(icon, Qt::AlignCenter, iconText(m_icon));
    const int start = pad + kRowIcon + kRowGap;
    const QRect label
        = rtl ? QRect(pad, 0, width() - start - pad, height()) : QRect(start, 0, width() - start - pad, height());
    p.setFont(theme.text().bodyLarge.font());
    // The side is already chosen from rtl; AlignAbsolute keeps Qt from mirroring it a second time.
    p.drawText(label,
        Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::TextSingleLine, text());
}

// An empty done is allowed. Closing the sheet without a choice calls it with nullopt, which is
// distinct from either action.
AdaptiveSheet* showProductImageActions(
    const QWidget* context, bool hasPicture, std::function<void(std::optional<ProductImageChoice>)> done)
{
    const AppLocalizations texts = catalogueOf(context);
    AdaptiveSheetOptions sheet;
    sheet.title = texts.catalogFormImage();
    sheet.builder = [hasPicture, texts](QWidget& parent, AdaptiveSheet& owner) -> QWidget* {
        auto* body = new QWidget(&parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const auto add = [&](const char* key, char32_t icon, const QString& text, std::optional<QColor> color,
                             ProductImageChoice choice) {
            auto* row = new ImageActionRow(icon, text, std::move(color), body);
            row->setObjectName(QString::fromLatin1(key));
            // The row is the connection's context, so the handler, which refers to the sheet, goes
            // when the row does.
            QObject::connect(
                row, &QAbstractButton::clicked, row, [&owner, choice] { owner.close(QVariant(int(choice))); });
            column->addWidget(row);
        };
        add("image-choose", catalog_icons::picture.codePoint, texts.catalogImageChoose(), std::nullopt,
            ProductImageChoice::gallery);
        if (hasPicture)
            add("image-remove", catalog_icons::remove.codePoint, texts.catalogImageRemove(), paletteOf(&parent).danger,
                ProductImageChoice::remove);
        return body;
    };
    return showAdaptiveSheet(context, std::move(sheet), [done = std::move(done)](std::optional<QVariant> value) {
        if (!done)
            return;
        if (!value)
            done(std::nullopt);
        else
            done(static_cast<ProductImageChoice>(value->toInt()));
    });
}

} // namespace tarlex::ui
