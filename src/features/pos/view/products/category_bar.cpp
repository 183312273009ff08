/*
 * Turns the category rows into chips and lays them out in a scroll area, as a row or as a column.
 * Both bars build their items with categoryItemsOf and make one CategoryChip per item, which takes
 * its fonts, colours and sizes from the free functions and the theme. A tap passes through
 * categoryTapResult to the onSelect callback. The bars and chips never change their own selection:
 * it is fixed at construction, so showing another one takes new chips. Measuring and painting
 * share labelWidthFor and labelFont, and must keep doing so, or labels would wrap differently from
 * the space reserved for them.
 */
#include "features/pos/view/products/category_bar.h"

#include "core/i18n_field.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/view/products/quick_strip.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

constexpr int kTopLabelMaxWidth = 180;
constexpr int kTopLabelLines = 2;
constexpr int kSideLabelLines = 4;
// The least a side label is set down to so that its widest word fits the tile.
constexpr double kLeastLabelScale = 0.7;

// The width `text` takes on one line as it is shaped (Arabic letters join, so the sum of
// the single characters is not its width).
double shapedWidth(const QFont& font, const QString& text, Qt::LayoutDirection direction)
{
    // The early return spares the layout work; the huge line width below keeps the natural width
    // from being limited by the line.
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

} // namespace

CategoryBarSizes categoryBarSizes(int catStep)
{
    // Steps outside 1 to 3 are pulled to the nearest one, so 0 gives the smallest set and the
    // default branch is step 3 alone. The values follow the field order of CategoryBarSizes.
    switch (std::clamp(catStep, 1, 3)) {
    case 1:
        return { 40, 48, 112, 13, 6 };
    case 2:
        return { 48, 48, 144, 15, 8 };
    default:
        return { 56, 56, 176, 17, 12 };
    }
}

std::vector<CategoryItem> categoryItemsOf(const QString& allLabel, const std::vector<CategoryRow>& categories,
    const QHash<QString, QColor>& colors, const QString& language)
{
    std::vector<CategoryItem> items;
    items.reserve(categories.size() + 1);
    // The "all" entry comes first and has no id, which is what makes it match an empty selection.
    // The categories keep the order of their rows.
    items.push_back({ std::nullopt, allLabel, std::nullopt });
    for (const CategoryRow& row : categories) {
        CategoryItem item { row.id, pickI18n(row.nameI18n, language), std::nullopt };
        // A category without an entry in the map keeps an empty colour, and its chip then gets
        // neither tint nor dot.
        if (const auto it = colors.constFind(row.id); it != colors.constEnd())
            item.color = *it;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<QString> categoryTapResult(const std::optional<QString>& tapped, const std::optional<QString>& selected)
{
    // Two empty values are equal too, so tapping "all" while it is selected leaves everything
    // shown.
    if (tapped == selected)
        return std::nullopt;
    return tapped;
}

CategoryChipColors categoryChipColors(const QColor& surface, const QColor& primary, const QColor& onPrimary,
    const QColor& divider, const QColor& ink, bool selected, bool tint, const std::optional<QColor>& color)
{
    // A category with a colour still looks neutral when the design does not tint; only its dot
    // then shows the colour.
    const bool tinted = tint && color.has_value();
    CategoryChipColors c;
    if (selected && tinted) {
        c.fill = *color;
        c.border = *color;
        c.label = categoryNeedsDarkText(*color) ? QColor(0x02, 0x06, 0x17) : QColor(Qt::white);
    } else if (selected) {
        c.fill = primary;
        c.border = primary;
        c.label = onPrimary;
    } else if (tinted) {
        c.fill = ui::blendOver(ui::withAlpha(*color, 0.14), surface);
        c.border = ui::blendOver(ui::withAlpha(*color, 0.55), surface);
        c.label = ink;
    } else {
        c.fill = surface;
        c.border = divider;
        c.label = ink;
    }
    // A selected tinted chip is already filled with the category's colour, so a dot of that colour
    // would not stand out. A dot also implies that a colour is set, which paintEvent relies on
    // when it dereferences it.
    c.dot = color.has_value() && !(selected && tinted);
    c.dotRing = c.dot && selected;
    if (tinted)
        c.ripple = ui::withAlpha(*color, 0.24);
    return c;
}

CategoryBarOptions categoryBarOptions(std::vector<CategoryRow> categories, std::optional<QString> selected,
    CategorySelect onSelect, const PosDesign& design, QHash<QString, QColor> colors)
{
    return { std::move(categories), std::move(selected), std::move(onSelect), design.cat, design.tint,
        std::move(colors) };
}

// ---- chip

CategoryChip::CategoryChip(
    CategoryItem item, bool selected, const CategoryBarOptions& options, bool side, QWidget* parent)
    : QAbstractButton(parent)
    , m_item(std::move(item))
    , m_selected(selected)
    , m_tint(options.tint)
    , m_sizes(categoryBarSizes(options.catStep))
    , m_side(side)
{
    setObjectName(QStringLiteral("pos-cat-") + m_item.id.value_or(QStringLiteral("all")));
    setAccessibleName(m_item.label);
    setCheckable(true);
    setChecked(m_selected);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    if (m_side)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A checkable button flips its checked state before clicked is emitted, so the handler first
    // puts it back to the state the chip was built with. The callback and the current selection
    // are captured by value, because the options are only a reference that need not outlive the
    // constructor.
    connect(this, &QAbstractButton::clicked, this, [this, select = options.onSelect, current = options.selected] {
        setChecked(m_selected);
        if (select)
            select(categoryTapResult(m_item.id, current));
    });
}

QFont CategoryChip::labelFont() const
{
    QFont font = ui::themeOf(this).text().labelLarge.withSize(m_sizes.fontSize).font();
    return font;
}

QFont CategoryChip::labelFont(int labelWidth) const
{
    QFont font = labelFont();
    if (labelWidth <= 0)
        return font;
    // Lines break between words; a word wider than the tile ("Lebensmittel" in a side bar) is
    // set a little smaller so that it stays whole rather than breaking in the middle.
    const QFontMetricsF metrics(font);
    // The widest single word decides the scale, not the whole label. With a box of 100, a word of
    // 125 gives 0.8; a word of 200 would give 0.5 but is held at 0.7, so such a word can still be
    // wider than the box.
    double widest = 0;
    for (const QString& word : m_item.label.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    if (widest > labelWidth) {
        const double scale = std::max(kLeastLabelScale, labelWidth / widest);
        font.setPixelSize(ui::fittedPixelSize(QFontInfo(font).pixelSize(), scale));
        font = ui::sharedFont(font);
    }
    return font;
}

CategoryChipColors CategoryChip::colors() const
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    return categoryChipColors(
        p.card, p.primary, p.primaryForeground, p.border, p.foreground, m_selected, m_tint, m_item.color);
}

int CategoryChip::labelWidthFor(int chipWidth) const
{
    // The dot takes its diameter plus a gap of 8, and the padding is 12 a side in the column and
    // 16 in the strip. For a side chip 128 wide with a dot of 8, that leaves 128 - 24 - 16 = 88.
    // The result is at least 1, even for a chip not yet given a width.
    const int dot = colors().dot ? m_sizes.dotDiameter + 8 : 0;
    const int room = std::max(1, chipWidth - 2 * (m_side ? 12 : 16) - dot);
    return m_side ? room : std::min(kTopLabelMaxWidth, room);
}

int CategoryChip::oneLineWidth() const
{
    // Rounded up, and one more, so that the wrapping of the painted label never breaks it.
    return int(std::ceil(shapedWidth(labelFont(), m_item.label, layoutDirection()))) + 1;
}

QSize CategoryChip::sizeHint() const
{
    const int dot = colors().dot ? m_sizes.dotDiameter + 8 : 0;
    if (m_side) {
        // The 16 is the column's left and right margins of 8, so the hint equals the width the
        // side bar's layout really gives a chip.
        const int width = m_sizes.sideBarWidth - 16;
        return { width, heightForWidth(width) };
    }
    // As wide as the label on one line, up to the widest label; longer ones take two lines.
    const int label = std::min(kTopLabelMaxWidth, oneLineWidth());
    // The 32 is the strip's padding on both sides; labelWidthFor takes the same amounts off again
    // and arrives at this label width.
    return { label + dot + 32, m_sizes.topBarHeight };
}

int CategoryChip::heightForWidth(int width) const
{
    if (!m_side)
        return m_sizes.topBarHeight;
    const QFont font = labelFont(labelWidthFor(width));
    const QFontMetrics metrics(font);
    // With a line height of 1 the wrapped height is the number of lines. At step 2, three lines of
    // 18 need 3 * 18 + 16 = 70, while a single line needs 34 and gets the minimum of 48.
    const int lines = int(wrappedHeight(font, m_item.label, labelWidthFor(width), kSideLabelLines, 1));
    return std::max({ m_sizes.chipHeight, 48, lines * metrics.height() + 16 });
}

int CategoryChip::lineCount() const
{
    const int maxLines = m_side ? kSideLabelLines : kTopLabelLines;
    const int labelWidth = labelWidthFor(chipRect().width());
    return int(wrappedHeight(labelFont(labelWidth), m_item.label, labelWidth, maxLines, 1));
}

QRect CategoryChip::chipRect() const
{
    if (m_side)
        return rect();
    // The box is centred in the taller slot: at step 1 a chip of 40 in a bar of 48 starts at 4.
    // The button still takes presses on its whole rectangle, so the strips above and below the box
    // react as well.
    const int h = m_sizes.chipHeight;
    return { 0, (height() - h) / 2, width(), h };
}

void CategoryChip::paintEvent(QPaintEvent*)
{
    const CategoryChipColors c = colors();
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the border of width 1 falls on whole pixels and is not cut off
    // at the widget's edge.
    const QRectF box = QRectF(chipRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(c.fill);
    painter.drawRoundedRect(box, 6, 6);
    if (isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(box, 6, 6);
        painter.fillPath(shape, c.ripple.value_or(ui::withAlpha(p.foreground, 0.1)));
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int pad = m_side ? 12 : 16;
    const int dot = c.dot ? m_sizes.dotDiameter + 8 : 0;
    // The same width the size was measured for: the border's half pixel does not take it.
    const int labelWidth = labelWidthFor(chipRect().width());
    const QFont font = labelFont(labelWidth);
    const int maxLines = m_side ? kSideLabelLines : kTopLabelLines;
    const QFontMetrics metrics(font);
    const int textHeight = int(wrappedHeight(font, m_item.label, labelWidth, maxLines, metrics.height()));
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    if (c.dot) {
        const double d = m_sizes.dotDiameter;
        // Right-to-left mirrors the row: the dot sits at the right padding and the label box ends
        // before it. In both directions the label's offset includes the dot's gap.
        const double x = rtl ? inner.right() - d : inner.left();
        const QRectF circle(x, box.center().y() - d / 2, d, d);
        painter.setBrush(*m_item.color);
        painter.setPen(c.dotRing ? QPen(p.primaryForeground, 1) : Qt::NoPen);
        painter.drawEllipse(circle);
    }
    const double y = box.center().y() - textHeight / 2.0;
    const double x = rtl ? inner.right() - dot - labelWidth : inner.left() + dot;
    drawWrapped(painter, QRectF(x, y, labelWidth, textHeight), m_item.label, font, c.label, layoutDirection(), maxLines,
        metrics.height());
}

// ---- bars

namespace {

QWidget* scrollContent(QScrollArea* area)
{
    // The resizable content follows the viewport's size, which gives the side chips their width
    // and thereby their height.
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(area);
    content->setAutoFillBackground(false);
    return content;
}

} // namespace

CategoryBar::CategoryBar(CategoryBarOptions options, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("pos-category-bar"));
    const CategoryBarSizes sizes = categoryBarSizes(options.catStep);
    setFixedHeight(sizes.topBarHeight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = scrollContent(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    const QString all = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this).commonAll();
    for (CategoryItem& item : categoryItemsOf(all, options.categories, options.colors, tillLanguageOf(parent))) {
        // Compared before the item is moved into the chip. A selected id that is not among the
        // categories leaves every chip unselected, "all" included.
        const bool selected = item.id == options.selected;
        auto* chip = new CategoryChip(std::move(item), selected, options, false, content);
        m_chips.push_back(chip);
        row->addWidget(chip);
    }
    // The stretch takes up spare width, so that a few chips stay at their hinted size at the
    // leading edge.
    row->addStretch(1);
    // Set once the layout is in place; the scroll area then owns the content and its chips, and
    // m_chips only points to them.
    setWidget(content);
}

CategorySideBar::CategorySideBar(CategoryBarOptions options, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("pos-category-side"));
    const CategoryBarSizes sizes = categoryBarSizes(options.catStep);
    setFixedWidth(sizes.sideBarWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = scrollContent(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 4, 8, 12);
    column->setSpacing(8);
    const QString all = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this).commonAll();
    for (CategoryItem& item : categoryItemsOf(all, options.categories, options.colors, tillLanguageOf(parent))) {
        // As in the strip, read before the move empties the item's id.
        const bool selected = item.id == options.selected;
        auto* chip = new CategoryChip(std::move(item), selected, options, true, content);
        m_chips.push_back(chip);
        column->addWidget(chip);
    }
    // Keeps a short list packed at the top of the column.
    column->addStretch(1);
    setWidget(content);
}

} // namespace tarlex::pos
