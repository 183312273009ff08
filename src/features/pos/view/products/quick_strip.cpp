/*
 * Shows products as a horizontally scrollable row of tappable chips under a small header, and
 * gives the language code used to pick product names. The strip builds one chip per product in the
 * order given, passing each the same currency, tap callback and clock. A chip resolves its name
 * and price text once, in its constructor, and its size hint, tooltip and painting all measure
 * those two strings. The three share the same widths and text styles, so a change to the spacing
 * has to be made in each.
 */
#include "features/pos/view/products/quick_strip.h"

#include "features/pos/face/pos_icons.h"
#include "l10n/app_locale.h"
#include "ui/catalogue.h"
#include "ui/controls/fitted_name.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

QString tillLanguageOf(const QObject* context)
{
    return AppLocale::fromTag(ui::catalogueOf(context).localeName()).languageCode();
}

namespace {

// kChipGap separates neighbouring chips; the 8 between a chip's name and price is written out in
// sizeHint, resizeEvent and paintEvent.
constexpr int kChipPad = 12;
constexpr int kChipGap = 8;
constexpr int kChipMaxWidth = 220;
// Also the fixed height of the scroll area, so a chip fills the row exactly.
constexpr int kChipHeight = 44;

ui::TarlexTextStyle chipNameStyle(const ui::TarlexTheme& theme)
{
    return theme.text().bodyMedium.withWeight(600);
}

ui::TarlexTextStyle chipPriceStyle(const ui::TarlexTheme& theme)
{
    return theme.data().numeric.withSize(ui::moneySizeMetrics(ui::MoneySize::small).amountSize);
}

} // namespace

// Language and money format are looked up from `parent`. The clock is read once, here, so a price
// that depends on time stays as it was when the chip was built; without a clock the price is asked
// for with no time.
QuickChip::QuickChip(const PosProduct& product, const QString& currency, PosProductTap onTap,
    const std::function<int64_t()>& now, QWidget* parent)
    : QAbstractButton(parent)
    , m_name(pickI18n(product.nameI18n, tillLanguageOf(parent)))
    , m_price(ui::defaultMoneyFormat(
          parent, product.tapPriceAt(now ? std::optional<int64_t>(now()) : std::nullopt), currency))
{
    setObjectName(QStringLiteral("pos-quick-") + product.id);
    // The name is painted rather than set as button text, so assistive tools get it from here.
    setAccessibleName(m_name);
    setCursor(Qt::PointingHandCursor);
    // A tap leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // The handler keeps its own copies of the product and callback, so it doesn't depend on the
    // caller's vector. An empty callback makes a tap do nothing.
    connect(this, &QAbstractButton::clicked, this, [product, onTap = std::move(onTap)] {
        if (onTap)
            onTap(product);
    });
}

void QuickChip::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const int priceWidth = QFontMetrics(chipPriceStyle(theme).font()).horizontalAdvance(m_price);
    // Must match paintEvent's name width, or the tooltip would disagree with what is cut. Zero
    // when the price alone fills the chip.
    const int nameWidth = std::max(0, width() - 2 * kChipPad - 8 - priceWidth);
    const QFont nameFont = ui::fontToFit(chipNameStyle(theme).font(), m_name, nameWidth);
    // Cut, the chip shows the whole name when pointed at.
    setToolTip(QFontMetrics(nameFont).horizontalAdvance(m_name) > nameWidth ? m_name : QString());
}

// Measures the name at full size. With a price 50 wide, a name of 100 gives 182; a name of 200
// would give 282, is capped at 220 and has 138 left to fit into.
QSize QuickChip::sizeHint() const
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const int name = QFontMetrics(chipNameStyle(theme).font()).horizontalAdvance(m_name);
    const int price = QFontMetrics(chipPriceStyle(theme).font()).horizontalAdvance(m_price);
    return { std::min(kChipMaxWidth, kChipPad + name + 8 + price + kChipPad), kChipHeight };
}

void QuickChip::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1-wide border isn't clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(p.border, 1));
    painter.setBrush(isDown() ? p.tint(p.primary, 0.12) : p.card);
    painter.drawRoundedRect(box, 6, 6);

    const QFont priceFont = chipPriceStyle(theme).font();
    const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(m_price);
    const int inner = width() - 2 * kChipPad;
    // The price stays whole; the name shrinks a little, and only then is cut.
    const int nameWidth = std::max(0, inner - 8 - priceWidth);
    const QFont nameFont = ui::fontToFit(chipNameStyle(theme).font(), m_name, nameWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QString name = QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, nameWidth);
    // Mirrored by hand, as coordinates don't follow the layout direction. At width 200 with a
    // price 50 wide, the name gets 118: left to right it starts at 12 and the price at 138; right
    // to left the price starts at 12 and the name at 70.
    const QRect nameBox(rtl ? width() - kChipPad - nameWidth : kChipPad, 0, nameWidth, height());
    const QRect priceBox(rtl ? kChipPad : width() - kChipPad - priceWidth, 0, priceWidth, height());
    painter.setFont(nameFont);
    painter.setPen(p.foreground);
    painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, name);
    painter.setFont(priceFont);
    painter.setPen(p.mutedForeground);
    painter.drawText(priceBox, Qt::AlignVCenter | Qt::AlignTrailing | Qt::TextSingleLine, m_price);
}

QuickStrip::QuickStrip(const std::vector<PosProduct>& products, const QString& currency, PosProductTap onTap,
    QWidget* parent, const std::function<int64_t()>& now)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-quick-strip"));
    setFixedHeight(kHeight);
    // The header's styles are taken from the theme once, here, while chips look the theme up at
    // each paint.
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& p = theme.palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(24);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(6);
    const ui::TarlexTextStyle muted = theme.text().labelMedium.withColor(p.mutedForeground);
    QLabel* icon = ui::plainTextLabel(ui::iconText(pos_icons::quick.codePoint), muted, header);
    // Replaces the label style's font, as the code point needs the icon font.
    icon->setFont(ui::iconFont(16));
    headerRow->addWidget(icon);
    QLabel* title = ui::plainTextLabel(
        ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this).posQuickTitle(), muted, header);
    title->setObjectName(QStringLiteral("pos-quick-title"));
    // A long title then doesn't force a minimum width on the strip.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(title, 1);
    column->addWidget(header);

    m_row = new QScrollArea(this);
    m_row->setFixedHeight(kChipHeight);
    m_row->setFrameShape(QFrame::NoFrame);
    // Lets the chip row widen to the viewport when there are few chips.
    m_row->setWidgetResizable(true);
    m_row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget(m_row);
    chips->setAutoFillBackground(false);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(12, 0, 12, 0);
    chipRow->setSpacing(kChipGap);
    for (const PosProduct& product : products)
        chipRow->addWidget(new QuickChip(product, currency, onTap, now, chips));
    // Takes the spare width, so that a few chips stay together at the start instead of being
    // stretched.
    chipRow->addStretch(1);
    m_row->setWidget(chips);
    column->addWidget(m_row);
    column->addStretch(1);
}

} // namespace tarlex::pos
