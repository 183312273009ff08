/*
 * Builds the two settings cards that choose a label's design and barcode type, and paints the
 * design tiles. Both cards are built from the settings passed in, and each choice is handed to
 * `save` as a function that changes one field of whatever settings it is then given. Nothing here
 * updates a card after it is built, so the hint under the tiles or pills follows another choice
 * only when the card is built again with the new settings. The tiles flow into rows by the grid's
 * width and take their own height from their width.
 */
#include "features/labels/view/label_design_cards.h"

#include "features/labels/view/label_settings_rows.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/wrap_layout.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <array>

namespace tarlex::labels {

namespace {

// The order here is the order of the tiles, read row by row.
constexpr std::array kDesigns { LabelDesign::classic, LabelDesign::bigPrice, LabelDesign::barcodeOnly,
    LabelDesign::shelf };
constexpr std::array kSymbologies { LabelSymbology::auto_, LabelSymbology::ean13, LabelSymbology::code128,
    LabelSymbology::qr };
// The strip under the drawing that holds the design's name. heightForWidth() reserves it and
// paintEvent() writes into it, so both must use the same value.
constexpr int kNameSpace = 24;

// A rectangle in units of the 40 × 30 grid, not in pixels. The radius is in the same units and is
// scaled by the horizontal one.
struct Box {
    double x, y, w, h, radius;
};

// The tiles of the design card: re-flowed into rows of four or two by their own width.
class DesignGrid final : public QWidget {
public:
    explicit DesignGrid(QWidget* parent)
        : QWidget(parent)
        , m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(8);
    }
    void add(LabelDesignTile* tile)
    {
        m_tiles.push_back(tile);
        // Places all tiles again, not just the new one. A widget that is already in the layout is
        // moved by addWidget(), so repeating this leaves no tile in two cells.
        place();
    }
    // Four in a row at 520 and two at 519. There is no step with three, which would leave the
    // fourth tile alone in its row.
    int perRow() const { return width() >= 520 ? 4 : 2; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Dragging the window sends many resizes, but the tiles move only when the width crosses
        // the limit between two and four in a row.
        if (m_placedFor != perRow())
            place();
    }

private:
    void place()
    {
        m_placedFor = perRow();
        // Row and column come from the index: the fourth tile (i = 3) lands in row 0, column 3
        // with four in a row, and in row 1, column 1 with two.
        for (size_t i = 0; i < m_tiles.size(); ++i)
            m_grid->addWidget(m_tiles[i], int(i) / m_placedFor, int(i) % m_placedFor);
    }
    QGridLayout* m_grid;
    std::vector<LabelDesignTile*> m_tiles;
    // The row length the tiles were last placed for. 0 equals neither possible length, so an
    // unplaced grid counts as out of date.
    int m_placedFor = 0;
};

QWidget* switchLine(const QString& key, const QString& title, const QString& hint, bool value,
    std::function<void(bool)> onChanged, QWidget* parent)
{
    auto* row = new ui::SettingSwitchRow(title, hint, value, std::move(onChanged), parent);
    row->setObjectName(key);
    row->setMinimumHeight(56);
    return row;
}

QLabel* hintLabel(const QString& text, const QString& key, QWidget* parent)
{
    // Theme and alignment are taken from the parent, which must therefore already sit where the
    // right theme can be found.
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    startAlign(label, parent);
    return label;
}

} // namespace

QString labelDesignTitle(const AppLocalizations& l, LabelDesign design)
{
    // The switch names every design and has no default, so a compiler that checks enum switches
    // points here when a design is added. The last case leaves by the final return, which gives
    // the function a value on every path.
    switch (design) {
    case LabelDesign::classic:
        return l.labelsDesignClassic();
    case LabelDesign::bigPrice:
        return l.labelsDesignBigPrice();
    case LabelDesign::barcodeOnly:
        return l.labelsDesignBarcodeOnly();
    case LabelDesign::shelf:
        break;
    }
    return l.labelsDesignShelf();
}

QString labelDesignHint(const AppLocalizations& l, LabelDesign design)
{
    switch (design) {
    case LabelDesign::classic:
        return l.labelsDesignClassicHint();
    case LabelDesign::bigPrice:
        return l.labelsDesignBigPriceHint();
    case LabelDesign::barcodeOnly:
        return l.labelsDesignBarcodeOnlyHint();
    case LabelDesign::shelf:
        break;
    }
    return l.labelsDesignShelfHint();
}

QString labelSymbologyTitle(const AppLocalizations& l, LabelSymbology symbology)
{
    switch (symbology) {
    case LabelSymbology::auto_:
        return l.labelsSymAuto();
    case LabelSymbology::ean13:
        return l.labelsSymEan13();
    case LabelSymbology::code128:
        return l.labelsSymCode128();
    case LabelSymbology::qr:
        break;
    }
    return l.labelsSymQr();
}

QString labelSymbologyHint(const AppLocalizations& l, LabelSymbology symbology)
{
    switch (symbology) {
    case LabelSymbology::auto_:
        return l.labelsSymAutoHint();
    case LabelSymbology::ean13:
        return l.labelsSymEan13Hint();
    case LabelSymbology::code128:
        return l.labelsSymCode128Hint();
    case LabelSymbology::qr:
        break;
    }
    return l.labelsSymQrHint();
}

// `onTap` must hold a function, as a click calls it unchecked. The checked state mirrors
// `selected` for assistive tools; a click does not flip it, because nextCheckState() does nothing,
// so the tile keeps showing the choice it was built with.
LabelDesignTile::LabelDesignTile(
    LabelDesign design, QString name, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_design(design)
    , m_name(std::move(name))
    , m_selected(selected)
{
    setObjectName(QStringLiteral("label-design-") + labelDesignName(design));
    setAccessibleName(m_name);
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

int LabelDesignTile::heightForWidth(int width) const
{
    // The drawing is 8 in from each side and keeps 4 : 3, with 8 above and below it and the name's
    // strip under that. A width of 120 gives 104 × 78 for the drawing and 78 + 16 + 24 = 118 in
    // all.
    return (width - 16) * 3 / 4 + 16 + kNameSpace;
}

QSize LabelDesignTile::sizeHint() const
{
    return { 120, heightForWidth(120) };
}

void LabelDesignTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in from the edge, so that the 2 wide frame of a selected tile, which is centred on
    // this line, is not cut off by the widget's border.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selected) {
        QColor tint = palette.primary;
        tint.setAlphaF(0.10);
        painter.setBrush(tint);
        painter.setPen(QPen(palette.primary, 2));
    } else {
        painter.setBrush(palette.card);
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(outer, 10, 10);

    // The schematic: a 40 × 30 grid over a 4 : 3 box, left to right in every language.
    const double boxWidth = width() - 16.0;
    const QRectF box(8, 8, boxWidth, boxWidth * 3 / 4);
    // As the box is 4 : 3 and the grid 40 : 30, both units come out equal (104 / 40 = 78 / 30 =
    // 2.6). Scaling a radius by `ux` alone therefore keeps corners round.
    const double ux = box.width() / 40;
    const double uy = box.height() / 30;
    // Fixed blacks instead of palette colours: the label underneath is painted white in every
    // theme, so ink taken from a dark theme could vanish on it.
    const QColor ink(0, 0, 0, int(255 * 0.87));
    QColor soft = ink;
    soft.setAlphaF(ink.alphaF() * 0.7);
    const QColor outline(0, 0, 0, int(255 * 0.26));
    const auto at = [&](const Box& b) { return QRectF(box.x() + b.x * ux, box.y() + b.y * uy, b.w * ux, b.h * uy); };
    const auto rounded = [&](const Box& b, const QColor& color) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(at(b), b.radius * ux, b.radius * ux);
    };
    // One bar starts every 2 units, each third one 1.4 wide and the others 0.8, so neighbours
    // never touch. A box 24 wide gets 12 bars, the last ending at 22.8.
    const auto bars = [&](const Box& b) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        for (int i = 0; i < int(b.w / 2); ++i)
            painter.drawRect(at({ b.x + 2 * i, b.y, i % 3 == 0 ? 1.4 : 0.8, b.h, 0 }));
    };
    painter.setBrush(Qt::white);
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide whatever the size of the tile.
    painter.setPen(QPen(outline, 0));
    painter.drawRoundedRect(at({ 0.5, 0.5, 39, 29, 0 }), 2 * ux, 2 * ux);
    // Each drawing must stay inside the outline just painted, from 0.5 to 39.5 across and 0.5 to
    // 29.5 down, as nothing clips it. The shelf design is the one set side by side: its blocks end
    // at 18 and its bars run from 21 to 37.
    switch (m_design) {
    case LabelDesign::classic:
        rounded({ 8, 3, 24, 2.5, 1 }, soft);
        bars({ 8, 8, 24, 11, 0 });
        rounded({ 12, 22, 16, 4.5, 1 }, ink);
        break;
    case LabelDesign::bigPrice:
        rounded({ 12, 3, 16, 2, 1 }, soft);
        bars({ 10, 21, 20, 5, 0 });
        rounded({ 5, 8, 30, 10, 1.5 }, ink);
        break;
    case LabelDesign::barcodeOnly:
        rounded({ 11, 4, 18, 2, 1 }, soft);
        bars({ 7, 9, 26, 14, 0 });
        rounded({ 12, 25, 16, 1.8, 0.9 }, soft);
        break;
    case LabelDesign::shelf:
        rounded({ 3, 4, 15, 2.5, 1 }, soft);
        bars({ 21, 5, 16, 18, 0 });
        rounded({ 3, 10, 15, 8, 1.5 }, ink);
        break;
    }
    painter.setPen(palette.foreground);
    painter.setFont(theme.text().labelMedium.font());
    // Starts 4 below the drawing and ends 4 above the tile's lower edge when the tile has the
    // height heightForWidth() asks for: at 120 × 118 the name lies between 90 and 114.
    painter.drawText(QRectF(4, box.bottom() + 4, width() - 8, kNameSpace), Qt::AlignCenter, m_name);
}

QWidget* makeLabelDesignCard(const LabelSettings& settings, const LabelSave& save, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(hintLabel(l.labelsDesignHint(), QStringLiteral("label-design-intro"), body));
    auto* grid = new DesignGrid(body);
    grid->setObjectName(QStringLiteral("label-design-tiles"));
    for (const LabelDesign design : kDesigns) {
        // `save` is captured by copy because the parameter is a reference and a tap comes long
        // after this function has returned.
        grid->add(new LabelDesignTile(
            design, labelDesignTitle(l, design), settings.design == design,
            [save, design] { save([design](LabelSettings s) { return s.copyWith({ .design = design }); }); }, grid));
    }
    column->addWidget(grid);
    column->addWidget(hintLabel(labelDesignHint(l, settings.design), QStringLiteral("label-design-hint"), body));
    // The change names the frame alone, so switching it does not write back the design or other
    // values this card was built from.
    column->addWidget(switchLine(
        QStringLiteral("label-border"), l.labelsDesignFrame(), l.labelsDesignFrameHint(), settings.border,
        [save](bool on) { save([on](LabelSettings s) { return s.copyWith({ .border = on }); }); }, body));
    auto* card = new ui::SectionCard({ .title = l.labelsDesignCard() }, body, parent);
    card->setObjectName(QStringLiteral("label-design-card"));
    return card;
}

QWidget* makeLabelSymbologyCard(const LabelSettings& settings, const LabelSave& save, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The pills run on into further rows where the card is narrow.
    auto* pillRow = new QWidget(body);
    pillRow->setObjectName(QStringLiteral("label-symbology-pills"));
    auto* pills = new ui::WrapLayout(pillRow, 8, 4, Qt::AlignLeading);
    for (const LabelSymbology symbology : kSymbologies) {
        auto* pill = new ui::KChoicePill(
            { .selected = settings.symbology == symbology,
                .onTap =
                    [save, symbology] {
                        save([symbology](LabelSettings s) { return s.copyWith({ .symbology = symbology }); });
                    },
                .label = labelSymbologyTitle(l, symbology),
                .exclusive = true },
            pillRow);
        pill->setObjectName(QStringLiteral("label-symbology-") + labelSymbologyName(symbology));
        pills->addWidget(pill);
    }
    column->addWidget(pillRow);
    column->addWidget(
        hintLabel(labelSymbologyHint(l, settings.symbology), QStringLiteral("label-symbology-hint"), body));
    // The digits switch passes no hint, unlike the frame switch of the design card.
    column->addWidget(switchLine(
        QStringLiteral("label-digits"), l.labelsDigitsShow(), QString(), settings.showDigits,
        [save](bool on) { save([on](LabelSettings s) { return s.copyWith({ .showDigits = on }); }); }, body));
    auto* card = new ui::SectionCard({ .title = l.labelsSymbologyTitle() }, body, parent);
    card->setObjectName(QStringLiteral("label-symbology-card"));
    return card;
}

} // namespace tarlex::labels
