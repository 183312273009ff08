/*
 * Draws the business types as a two-column grid of tiles and lets one be picked by mouse or
 * keyboard. A click only reports the key through onPick; the highlight moves when the grid's
 * setSelected() is called. The selection lives both in m_options.selected and in each tile's
 * m_selected, and setSelected() keeps the two in step. At most one tile is the Tab stop, and it
 * follows the focus; arrow keys are taken by the grid's event filter before the tile sees them.
 */
#include "features/settings/face/business_type_grid.h"

#include "core/profiles/business_profiles.h"
#include "features/settings/face/business_type_icons.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarlex::ui {

namespace {

constexpr int kInset = 12;
constexpr int kIcon = 20;
constexpr int kMark = 20;

} // namespace

// Looks up the profile's icon name in the table and returns the font's code point. A name that is
// not listed gets the shopping cart, so a profile with a new icon name needs a row here too.
char32_t businessTypeIcon(const QString& key)
{
    const QString& name = profileFor(key).icon;
    static const std::pair<const char*, ui::TarlexIcon> table[] = {
        { "Pill", store_icons::pill },
        { "Shirt", store_icons::shirt },
        { "UtensilsCrossed", store_icons::utensilsCrossed },
        { "Coffee", store_icons::coffee },
        { "Croissant", store_icons::croissant },
        { "Smartphone", store_icons::smartphone },
        { "Wrench", store_icons::wrench },
        { "Printer", store_icons::printer },
        { "Beef", store_icons::beef },
        { "Hammer", store_icons::hammer },
        { "Scissors", store_icons::scissors },
        { "SprayCan", store_icons::sprayCan },
        { "BookOpen", store_icons::bookOpen },
        { "TabletSmartphone", store_icons::tabletSmartphone },
    };
    for (const auto& [iconName, icon] : table) {
        if (name == QLatin1String(iconName))
            return icon.codePoint;
    }
    return store_icons::shoppingCart.codePoint;
}

// Being the current type beats being selected: such a tile is disabled, never counts as selected
// and carries a badge, while the others carry a choice mark. Exactly one of m_badge and m_mark is
// therefore created, and later code tests the pointers to tell the two layouts apart.
BusinessTypeTile::BusinessTypeTile(const QString& key, bool selected, bool current, QWidget* parent)
    : QAbstractButton(parent)
    , m_key(key)
    , m_selected(selected && !current)
    , m_current(current)
{
    setObjectName(QStringLiteral("type-tile-") + key);
    setCheckable(true);
    setChecked(m_selected);
    setEnabled(!current);
    setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The keys' place is the window's ring around the tile, which stands out of a picked
    // tile's fill as well as of a plain one.
    ui::setFocusRingShape(*this, ui::RingBase::rounded(12));
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations l = ui::catalogueOf(parent);
    const QString name = businessTypeLabel(l, key);
    setAccessibleName(name);
    // Starts at its end value, so a tile built as selected appears filled without easing in.
    m_selection
        = new ui::MotionValue(*this, std::chrono::milliseconds(180), QEasingCurve::OutCubic, m_selected ? 1.0 : 0.0);
    m_name = ui::plainTextLabel(name, theme.text().bodyMedium, this);
    m_name->setWordWrap(true);
    m_hint = ui::plainTextLabel(businessTypeHint(l, key), theme.text().bodySmall, this);
    m_hint->setWordWrap(true);
    m_hint->setObjectName(QStringLiteral("type-hint"));
    // The labels cover much of the tile; letting the mouse through keeps the pointer on the button
    // itself.
    for (QLabel* label : { m_name, m_hint })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_current) {
        m_badge = ui::plainTextLabel(
            l.storeTypeCurrentBadge(), theme.text().labelSmall.withWeight(600).withColor(p.primary), this);
        m_badge->setObjectName(QStringLiteral("type-current-badge"));
    } else {
        m_mark = new ui::ChoiceMark(m_selected, this);
        m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark->setFixedSize(kMark, kMark);
    }
    styleTexts();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BusinessTypeTile::setSelected(bool selected)
{
    selected = selected && !m_current;
    // A repeated call stops here, so it neither restyles the texts nor sets the animation's target
    // again.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // setChecked() does not emit clicked, so following a selection from outside cannot call onPick
    // again.
    setChecked(selected);
    if (m_mark)
        m_mark->setSelected(selected);
    styleTexts();
    m_selection->setTarget(selected ? 1.0 : 0.0);
    update();
}

// The texts switch at once; the fill and border behind them ease over.
void BusinessTypeTile::styleTexts()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const auto restyle = [](QLabel& label, const ui::TarlexTextStyle& style) {
        label.setFont(style.font());
        QPalette colours = label.palette();
        colours.setColor(QPalette::WindowText, style.color);
        label.setPalette(colours);
    };
    restyle(*m_name,
        theme.text()
            .bodyMedium.withWeight(m_selected ? 700 : 600)
            .withColor(m_selected ? p.primaryForeground : p.foreground));
    restyle(*m_hint,
        theme.text().bodySmall.withColor(m_selected ? ui::withAlpha(p.primaryForeground, 0.85) : p.mutedForeground));
}

int BusinessTypeTile::textWidth(int width) const
{
    // Takes off both insets, the icon with its gap of 8 and, if there is one, the mark with its
    // gap of 4. At width 220 that leaves 220 - 24 - 20 - 8 - 24 = 144 with a mark and 168 without.
    // The floor of 40 keeps very narrow tiles from asking the labels for a negative width.
    return std::max(40, width - kInset * 2 - kIcon - 8 - (m_mark ? 4 + kMark : 0));
}

// Adds up the same heights and gaps that place() uses, so a change to one has to be made in the
// other. A name of 20 and a hint of 16 give 20 + 2 + 16 + 24 = 62; a badge of 14 with its gap of 4
// raises that to 80. Contents lower than 32 end at the minimum of 56.
int BusinessTypeTile::heightForWidth(int width) const
{
    const int text = textWidth(width);
    int height = m_name->heightForWidth(text) + 2 + m_hint->heightForWidth(text);
    if (m_badge)
        height += 4 + m_badge->sizeHint().height();
    return std::max(56, height + kInset * 2);
}

QSize BusinessTypeTile::sizeHint() const
{
    return { 220, heightForWidth(220) };
}

void BusinessTypeTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void BusinessTypeTile::place()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int text = textWidth(width());
    const int start = kInset + kIcon + 8;
    // At width 220 with a mark, start is 40 and text 144. Left to right the text spans 40 to 184
    // and the mark begins at 188; right to left the text spans 36 to 180, with the mark ending at
    // 32 and the icon beginning at 188.
    const int x = rtl ? width() - start - text : start;
    int y = kInset;
    const int nameHeight = m_name->heightForWidth(text);
    m_name->setGeometry(x, y, text, nameHeight);
    y += nameHeight + 2;
    const int hintHeight = m_hint->heightForWidth(text);
    m_hint->setGeometry(x, y, text, hintHeight);
    y += hintHeight;
    if (m_badge) {
        m_badge->setGeometry(x, y + 4, text, m_badge->sizeHint().height());
        // Leading follows the layout direction, so the badge starts at the right edge when the
        // tile is mirrored.
        m_badge->setAlignment(Qt::AlignLeading);
    }
    if (m_mark)
        m_mark->move(rtl ? kInset : width() - kInset - kMark, kInset);
}

void BusinessTypeTile::keyPressEvent(QKeyEvent* event)
{
    // Enter picks and confirms in one go: click() emits clicked first, so onPick has run before
    // onConfirm. Space goes on to the base class, which only clicks.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        Q_EMIT confirmed();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BusinessTypeTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The border is centred on this path and grows to 2 pixels, so one pixel on each side keeps it
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    shape.addRoundedRect(box, 12, 12);
    // Runs from 0 for plain to 1 for selected and drives fill, border colour and border width
    // together; halfway, the pen is 1.5 wide.
    const double t = m_selection->value();
    painter.fillPath(shape, m_current ? p.muted : ui::mixColors(p.card, p.primary, t));
    if (!m_current) {
        painter.setPen(QPen(ui::mixColors(p.border, p.primary, t), 1 + t));
        painter.drawPath(shape);
    }
    QColor icon = theme.isDark() ? p.foreground : p.primary;
    // The icon goes by m_selected rather than t, so it switches at once, like the texts.
    if (m_selected)
        icon = p.primaryForeground;
    painter.setPen(icon);
    painter.setFont(ui::iconFont(kIcon));
    const QRectF iconBox(rtl ? width() - kInset - kIcon : kInset, kInset + 2, kIcon, kIcon);
    painter.drawText(iconBox, Qt::AlignCenter, ui::iconText(businessTypeIcon(m_key)));
}

BusinessTypeGrid::BusinessTypeGrid(BusinessTypeGridOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("business-type-grid"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    build();
}

void BusinessTypeGrid::setSelected(const QString& key)
{
    if (key == m_options.selected)
        return;
    m_options.selected = key;
    // A key without a tile, or that of the current type, leaves no tile selected.
    for (BusinessTypeTile* tile : m_tiles)
        tile->setSelected(tile->key() == key);
    // While the keys are in the grid the stop is where they are; otherwise it is the pick.
    const QWidget* keys = QApplication::focusWidget();
    if (!keys || !isAncestorOf(keys)) {
        const auto picked = std::find_if(
            m_tiles.begin(), m_tiles.end(), [](const BusinessTypeTile* tile) { return tile->selected(); });
        // With nothing picked the previous stop stays, so the grid can still be reached by Tab.
        if (picked != m_tiles.end())
            setTabStop(*picked);
    }
}

// The other tiles keep ClickFocus: Tab passes them by, but a click or setFocus() can still bring
// the focus there. A null stop takes all tiles out of the Tab order.
void BusinessTypeGrid::setTabStop(const BusinessTypeTile* stop)
{
    for (BusinessTypeTile* tile : m_tiles)
        tile->setFocusPolicy(tile == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void BusinessTypeGrid::build()
{
    auto* grid = static_cast<QGridLayout*>(layout());
    for (BusinessTypeTile* tile : m_tiles) {
        grid->removeWidget(tile);
        // Deleted on the spot, so build() must not be run from a signal or event of one of these
        // tiles.
        delete tile;
    }
    m_tiles.clear();
    int index = 0;
    for (const BusinessProfile& profile : profileList()) {
        auto* tile = new BusinessTypeTile(
            profile.key, profile.key == m_options.selected, profile.key == m_options.current, this);
        // The key is captured by value and stays valid in the connection after the loop has moved
        // on.
        connect(tile, &QAbstractButton::clicked, this, [this, key = profile.key] {
            if (key != m_options.current && m_options.onPick)
                m_options.onPick(key);
        });
        connect(tile, &BusinessTypeTile::confirmed, this, [this] {
            if (m_options.onConfirm)
                m_options.onConfirm();
        });
        // Fills row by row: index 5 lands in row 2, column 1. moveFocus() relies on this order and
        // on m_tiles matching it.
        grid->addWidget(tile, index / 2, index % 2);
        tile->installEventFilter(this);
        m_tiles.push_back(tile);
        ++index;
    }
    const auto stop = std::find_if(m_tiles.begin(), m_tiles.end(),
        [](const BusinessTypeTile* tile) { return tile->selected() && tile->isEnabled(); });
    // Fallback when nothing is selected. If the first tile is the current type, it is disabled and
    // the second becomes the stop.
    const auto first
        = std::find_if(m_tiles.begin(), m_tiles.end(), [](const BusinessTypeTile* tile) { return tile->isEnabled(); });
    setTabStop(stop != m_tiles.end() ? *stop : first != m_tiles.end() ? *first : nullptr);
}

bool BusinessTypeGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Whichever way the focus came, the tile that has it becomes the stop, so Tab leaves the grid
    // and later returns to the same tile. The event is not consumed.
    if (event->type() == QEvent::FocusIn) {
        if (auto* tile = qobject_cast<BusinessTypeTile*>(watched))
            setTabStop(tile);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* tile = qobject_cast<BusinessTypeTile*>(watched);
        // Swallowing the arrow keeps QAbstractButton from moving the focus by its own rules. Other
        // keys, and arrows with a modifier, go on to the tile.
        if (tile && key->modifiers() == Qt::NoModifier && moveFocus(*tile, key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns whether the key was used up, not whether the focus moved: an arrow at the edge also
// gives true.
bool BusinessTypeGrid::moveFocus(const BusinessTypeTile& from, int key)
{
    constexpr int kColumns = 2;
    const auto at = std::find(m_tiles.begin(), m_tiles.end(), &from);
    if (at == m_tiles.end())
        return false;
    const int index = int(at - m_tiles.begin());
    // The grid mirrors its columns right to left, so the arrow towards the row's end turns.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    switch (key) {
    case Qt::Key_Up:
        step = -kColumns;
        break;
    case Qt::Key_Down:
        step = kColumns;
        break;
    case Qt::Key_Left:
        step = rtl ? 1 : -1;
        break;
    case Qt::Key_Right:
        step = rtl ? -1 : 1;
        break;
    default:
        return false;
    }
    const bool alongRow = step == 1 || step == -1;
    // From index 3, Left tries 2, which is in the same row. From index 2 it would reach 1 in the
    // row above and stops. Up from 4 steps to 2 and, if that tile is disabled, on to 0.
    for (int next = index + step; next >= 0 && next < int(m_tiles.size()); next += step) {
        if (alongRow && next / kColumns != index / kColumns)
            break;
        BusinessTypeTile* tile = m_tiles[std::size_t(next)];
        // The store's present type cannot be picked and takes no keys: the walk goes past it.
        if (tile->isEnabled() && tile->focusPolicy() != Qt::NoFocus) {
            // The resulting FocusIn comes back through eventFilter(), which moves the Tab stop
            // along.
            tile->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // At the grid's edge the keys stay where they are.
    return true;
}

} // namespace tarlex::ui
