/*
 * Builds the row of widgets above the cart's lines and decides when to build it anew. setCart
 * boils its inputs down to a key: an equal key just passes the line count to the badge, a
 * different one clears the layout and fills it again through addTitle and then addCartButtons or
 * addRecall. compactFor runs before the key is made, since its answer is part of the key and picks
 * between text and icon buttons. Clicks on park and clear go out through m_actions.
 */
#include "features/pos/view/cart/cart_panel_header.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/view/cart/cart_chips.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tarlex::pos {

namespace {

// The button's text is an icon glyph, so the tip doubles as the accessible name. The key becomes
// the object name.
QToolButton* cartHeaderIconButton(const ui::TarlexIcon& icon, const QString& tip, const QString& key, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setFixedSize(44, 44);
    button->setFont(ui::iconFont(18));
    button->setText(ui::iconText(icon.codePoint));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

// Calling an empty std::function throws, so an action left unset makes the click do nothing.
template <class F> void callHeaderAction(const F& f)
{
    if (f)
        f();
}

} // namespace

CartPanelHeader::CartPanelHeader(CartHeaderActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setFixedHeight(48);
    // The constructor of the layout installs it on this widget, which is what lets setCart fetch
    // it from layout() and cast it.
    new QHBoxLayout(this);
}

CartPanelHeader::~CartPanelHeader() = default;

// At a table the chip, the buttons and their texts must fit the width, or the buttons show
// as icons.
bool CartPanelHeader::compactFor(
    const PosCart& cart, const CartHeaderState& state, bool tablesButton, bool heldButton) const
{
    // Without tables there is no chip to make room for, so nothing is measured and the buttons
    // keep their texts.
    if (!state.tables.active)
        return false;
    const AppLocalizations l = ui::catalogueOf(this);
    const QFont large = posFont(this, 16, 500);
    double needed
        = textWidth(TableChip::fontOf(this), TableChip::labelOf(this, state.tables, cart.lines.empty())) + 8 + 62;
    if (!cart.lines.empty())
        needed += textWidth(large, l.posPark()) + 52 + 30 + 48;
    if (tablesButton)
        needed += textWidth(large, l.posTablesButton(QString::number(static_cast<qlonglong>(state.tables.openCount))))
            + 52;
    if (heldButton)
        needed += textWidth(large, l.posHeldCount(state.held)) + 52;
    // With 396 needed, a width of 399 is compact and 400 is not. The 4 matches the spacer setCart
    // adds at the end edge.
    return state.width < needed + 4;
}

void CartPanelHeader::setCart(const PosCart& cart, const CartHeaderState& state)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const CartTables& tables = state.tables;
    const bool hasLines = !cart.lines.empty();
    // Needs an empty cart, so this button cannot stand beside park and clear.
    const bool tablesButton = tables.active && !hasLines && !tables.tableId && tables.openCount > 0;
    const bool heldButton = !hasLines && state.held >= 1;
    const bool compact = compactFor(cart, state, tablesButton, heldButton);
    // A part that is not shown is written as -1 or 0, so changes to it cause no rebuild. With
    // lines in the cart and no tables the key is "1|-1|0|-1|0|0", whether 2 or 3 sales are held.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(hasLines)
                            .arg(tables.active ? state.tablesSerial : -1)
                            .arg(tablesButton)
                            .arg(heldButton ? state.held : -1)
                            .arg(compact)
                            .arg(tables.active && hasLines ? 1 : 0);
    // Stored before anything is built, because addCartButtons and addRecall read it.
    m_compact = compact;
    if (key == m_key) {
        if (m_badge)
            m_badge->setCount(static_cast<int64_t>(cart.lines.size()));
        return;
    }
    m_key = key;
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    ui::clearLayout(*layout, ui::Retire::immediately);
    // addTitle sets this again only for a cart with lines. Without the reset, an emptied cart
    // would leave it pointing at a badge already taken out of the header.
    m_badge = nullptr;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addTitle(layout, cart, state);
    if (tablesButton)
        layout->addWidget(makeTablesButton(tables.openCount, m_actions.chooseTable, m_compact, this));
    if (hasLines)
        addCartButtons(layout, l);
    else if (heldButton)
        addRecall(layout, l, state.held);
    // A spacer, not a margin: layouts mirror their items in right-to-left text but keep their
    // margins where they are, and the gap belongs at the end edge in both directions.
    layout->addSpacing(4);
}

// The table chip at a till with tables, else the title; then the line count.
void CartPanelHeader::addTitle(QHBoxLayout* layout, const PosCart& cart, const CartHeaderState& state)
{
    const AppLocalizations l = ui::catalogueOf(this);
    if (state.tables.active) {
        layout->addSpacing(8);
        layout->addWidget(new TableChip(state.tables, m_actions.chooseTable, cart.lines.empty(), this), 1);
    } else {
        layout->addSpacing(16);
        QLabel* title = ui::plainTextLabel(l.posCart(), ui::themeOf(this).text().titleSmall.withWeight(600), this);
        title->setObjectName(QStringLiteral("pos-cart-title"));
        layout->addWidget(title);
    }
    if (!cart.lines.empty()) {
        layout->addSpacing(8);
        m_badge = new CartCountBadge(static_cast<int64_t>(cart.lines.size()), this);
        layout->addWidget(m_badge);
    }
    // The chip has a stretch of 1 and takes the spare width itself. The title has none, so a
    // stretch pushes the buttons to the end edge.
    if (!state.tables.active)
        layout->addStretch(1);
}

void CartPanelHeader::addCartButtons(QHBoxLayout* layout, const AppLocalizations& l)
{
    // Both forms are QAbstractButtons with the same object name, so the connection and a lookup by
    // name work for either.
    QAbstractButton* park = nullptr;
    if (m_compact) {
        park = cartHeaderIconButton(pos_icons::park, l.posPark(), QStringLiteral("pos-park"), this);
    } else {
        auto* button = new CountTextButton({ .icon = pos_icons::park, .label = l.posPark() }, this);
        button->setObjectName(QStringLiteral("pos-park"));
        park = button;
    }
    connect(park, &QAbstractButton::clicked, this, [this] { callHeaderAction(m_actions.park); });
    layout->addWidget(park);
    QToolButton* clear
        = cartHeaderIconButton(pos_icons::clear, l.posClearCart(), QStringLiteral("pos-clear-cart"), this);
    connect(clear, &QToolButton::clicked, this, [this] { callHeaderAction(m_actions.clearCart); });
    layout->addWidget(clear);
}

// The label carries the count in both forms; the separate count is passed only in the compact one.
void CartPanelHeader::addRecall(QHBoxLayout* layout, const AppLocalizations& l, int64_t held)
{
    auto* button = new CountTextButton({ .icon = pos_icons::park,
                                           .label = l.posHeldCount(held),
                                           .onPressed = m_actions.recall,
                                           .count = m_compact ? std::optional<int64_t>(held) : std::nullopt },
        this);
    button->setObjectName(QStringLiteral("pos-recall"));
    layout->addWidget(button);
}

} // namespace tarlex::pos
