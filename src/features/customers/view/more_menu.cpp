/*
 * Fills a tool button's pop-up menu from a list of entries and reports the chosen key to one
 * callback. A triggered action and a direct call of choose() take the same path, and the object
 * name "menu-" plus key links a key to its action.
 */
#include "features/customers/view/more_menu.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/menu_place.h"
#include "ui/theme_scope.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>

namespace tarlex::customers {

namespace {

constexpr char32_t kMoreMenuIcon = 0xE0B7; // ellipsis-vertical

} // namespace

// The button owns the menu and the menu owns its actions, so they go together with the button.
MoreMenuButton::MoreMenuButton(
    std::vector<MoreMenuEntry> entries, bool outlined, std::function<void(const QString&)> onChoose, QWidget* parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
    , m_outlined(outlined)
    , m_onChoose(std::move(onChoose))
{
    const AppLocalizations t = ui::catalogueOf(parent);
    setToolTip(t.commonMoreActions());
    setAccessibleName(t.commonMoreActions());
    setFont(ui::iconFont(20));
    setText(ui::iconText(kMoreMenuIcon));
    setAutoRaise(!outlined);
    setMinimumSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    m_menu->setObjectName(QStringLiteral("more-menu"));
    for (const MoreMenuEntry& item : entries) {
        auto* action = new QAction(ui::glyphIcon(item.icon, ui::paletteOf(this).foreground, 18), item.label, m_menu);
        action->setObjectName(QStringLiteral("menu-") + item.key);
        action->setData(item.key);
        m_menu->addAction(action);
        // The entries die with the constructor's argument, so the handler keeps its own key.
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { choose(key); });
    }
    ui::styleMenuRows(*m_menu);
    connect(this, &QToolButton::clicked, this, [this] { ui::popupInside(*m_menu, *this); });
}

// The search goes by object name, so keys should be unique: with a duplicate, one action is found
// for both.
QAction* MoreMenuButton::entry(const QString& key) const
{
    return m_menu->findChild<QAction*>(QStringLiteral("menu-") + key);
}

// An unknown key is dropped, and an empty callback is allowed.
void MoreMenuButton::choose(const QString& key)
{
    if (!entry(key))
        return;
    if (m_onChoose)
        m_onChoose(key);
}

void MoreMenuButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first so that the border lies on top of the button's background.
    QToolButton::paintEvent(event);
    if (!m_outlined)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ui::paletteOf(this).border);
    painter.setBrush(Qt::NoBrush);
    // Half a unit of inset keeps the one-wide stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace tarlex::customers
