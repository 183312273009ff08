/*
 * Shows the row of tools for arranging the plan: tools that add when nothing is selected,
 * otherwise the tools of the selected table or fixture. setInput() empties the row and builds it
 * anew for the area and selection it is given. The bar stores no changes itself; a click calls a
 * function of ArrangeBarActions. Rectangles and rotations are worked out while the row is built,
 * so setInput() has to run again after a piece changes, or the next click would start from the old
 * geometry.
 */
#include "features/tables/view/arrange_bar.h"

#include "features/tables/state/table_labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/fonts.h"
#include "ui/menu_place.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace tarlex::tables_screens {

PlanTool::PlanTool(char32_t icon, const QString& label, std::function<void()> onPressed, bool danger, QWidget* parent)
    : QPushButton(parent)
    , m_icon(icon)
    , m_danger(danger)
{
    // The button draws only a glyph, so the label reaches people through the tooltip and assistive
    // tools through the accessible name.
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // An empty function gives a disabled button, which lets a caller pass nullptr at a size limit
    // while the tool keeps its place in the row.
    setEnabled(static_cast<bool>(onPressed));
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed] { onPressed(); });
}

QSize PlanTool::sizeHint() const
{
    return { 48, 48 };
}

QSize PlanTool::minimumSizeHint() const
{
    // The same as the size hint, so the layout does not squeeze the tools when the bar is narrow;
    // the row scrolls instead.
    return { 48, 48 };
}

// Replaces the painting of QPushButton altogether, so hover, press, focus and the disabled look
// show only as far as they are drawn here.
void PlanTool::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path. Moving the edges in by half a pixel, to 0.5 and 47.5 at
    // a width of 48, keeps the whole line inside the widget and on full pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    if (isDown() || underMouse())
        p.fillPath(path, palette.tint(palette.foreground, 0.06));
    p.setPen(QPen(hasFocus() ? palette.ring : palette.border, 1));
    p.drawPath(path);
    QColor glyph = m_danger ? palette.destructive : palette.foreground;
    if (!isEnabled())
        glyph = ui::withAlpha(glyph, 0.38);
    p.setPen(glyph);
    p.setFont(ui::iconFont(20));
    p.drawText(rect(), Qt::AlignCenter, ui::iconText(m_icon));
}

ArrangeBar::ArrangeBar(ArrangeBarActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("arrange-bar"));
    setMinimumHeight(64);
    auto* outer = new QHBoxLayout(this);
    // Leaves one pixel free at the top for the line paintEvent() draws; the scroll area would
    // cover it otherwise.
    outer->setContentsMargins(0, 1, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the row widget fill the viewport, so that the stretch ending each row keeps the tools
    // at the left. A row wider than the viewport scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_row = new QWidget(scroll);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(12, 8, 12, 8);
    m_rowLayout->setSpacing(8);
    scroll->setWidget(m_row);
    outer->addWidget(scroll);
    // The bar is usable before the first setInput().
    addTools();
}

void ArrangeBar::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter p(this);
    p.fillRect(rect(), palette.background);
    p.setPen(palette.border);
    p.drawLine(0, 0, width(), 0);
}

void ArrangeBar::clearRow()
{
    // The span the adding tools were laid out at, once shown: the font and style that lay them
    // out may differ from those their size hints had as the bar was made.
    const auto shown = [this](const QString& name) -> QWidget* {
        for (QWidget* tool : m_row->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly)) {
            // Before the bar has been shown no tool is visible, so nothing is measured and the
            // estimate made in addTools() stands.
            if (tool->isVisible())
                return tool;
        }
        return nullptr;
    };
    QWidget* add = shown(QStringLiteral("arrange-new-table"));
    QWidget* furniture = shown(QStringLiteral("arrange-new-fixture"));
    // Has to come before the layout is emptied. The union includes the gap: buttons at x 12, 130
    // wide, and x 150, 120 wide, span 258. The larger of this and the estimate is kept.
    if (add && furniture)
        m_addSpan = std::max(m_addSpan, add->geometry().united(furniture->geometry()).width());
    ui::clearLayout(*m_rowLayout);
    // The menu is a child of the bar and not in the layout, so it needs its own removal.
    // deleteLater() matters because a menu action may lead here through onAddFixture, while the
    // menu is still delivering its signal.
    if (m_menu) {
        m_menu->deleteLater();
        m_menu = nullptr;
    }
}

void ArrangeBar::setInput(const PlanArea& area, const std::optional<PlanSelection>& selection)
{
    clearRow();
    if (selection && !selection->isFixture) {
        for (const RestaurantTableRow& table : area.tables) {
            if (table.id == selection->id) {
                tableTools(table);
                return;
            }
        }
    } else if (selection) {
        for (const AreaFixtureRow& fixture : area.fixtures) {
            if (fixture.id == selection->id) {
                fixtureTools(fixture);
                return;
            }
        }
    }
    // Reached without a selection and also when the area holds no piece with the selected id, as
    // after a deletion.
    addTools();
}

// The button belongs to m_row and is returned so that the caller can give it an object name.
PlanTool* ArrangeBar::tool(char32_t icon, const QString& label, std::function<void()> onPressed, bool danger)
{
    auto* t = new PlanTool(icon, label, std::move(onPressed), danger, m_row);
    m_rowLayout->addWidget(t);
    return t;
}

void ArrangeBar::caption(const QString& text)
{
    QLabel* label = ui::plainTextLabel(text, ui::themeOf(this).text().titleMedium.withWeight(700), m_row);
    label->setObjectName(QStringLiteral("arrange-caption"));
    // The caption holds the place of the tools that add: a table saved with "New table" is
    // selected at once, and a second click at the same point must not hit the tool now there.
    label->setMinimumWidth(m_addSpan);
    m_rowLayout->addWidget(label);
}

void ArrangeBar::addTools()
{
    clearRow();
    m_mode = QStringLiteral("add");
    const AppLocalizations l = ui::catalogueOf(this);
    auto* add = new ui::AppButton({ .label = l.tablesNewTable(),
                                      .onPressed =
                                          [this] {
                                              // m_actions is read at the click, and a function
                                              // left empty makes the button do nothing.
                                              if (m_actions.onAddTable)
                                                  m_actions.onAddTable();
                                          },
                                      .icon = table_icons::plus },
        m_row);
    add->setObjectName(QStringLiteral("arrange-new-table"));
    m_rowLayout->addWidget(add);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("arrange-fixture-menu"));
    for (const QString& kind : fixtureKinds()) {
        QAction* action = m_menu->addAction(
            ui::glyphIcon(fixtureIcon(kind), ui::themeOf(this).palette().foreground, 18), fixtureLabel(l, kind));
        action->setData(kind);
        action->setObjectName(QStringLiteral("arrange-fixture-") + kind);
        connect(action, &QAction::triggered, this, [this, kind] {
            if (m_actions.onAddFixture)
                m_actions.onAddFixture(kind);
        });
    }
    // The button's handler and the menu have separate lifetimes, so the handler keeps a QPointer,
    // which turns null once the menu is deleted.
    QPointer<QMenu> menu = m_menu;
    auto* furniture = new ui::AppButton(
        { .label = l.tablesFixture(), .variant = ui::AppButtonVariant::secondary, .icon = table_icons::furniture },
        m_row);
    // Set after construction because the handler needs the button itself as the anchor of the
    // menu.
    furniture->setOnPressed([menu, furniture] {
        if (menu)
            ui::popupInside(*menu, *furniture);
    });
    furniture->setObjectName(QStringLiteral("arrange-new-fixture"));
    furniture->setToolTip(l.tablesFixture());
    m_rowLayout->addWidget(furniture);
    // An estimate from the size hints, replacing any earlier span; clearRow() raises it to the
    // real width if the shown tools turned out wider.
    m_addSpan = add->sizeHint().width() + m_rowLayout->spacing() + furniture->sizeHint().width();
    m_rowLayout->addStretch(1);
}

void ArrangeBar::tableTools(const RestaurantTableRow& table)
{
    m_mode = QStringLiteral("table");
    const AppLocalizations l = ui::catalogueOf(this);
    // The casts are needed: brace initialization refuses an implicit change from a whole number
    // variable to double.
    const tables::PlanRect r { static_cast<double>(table.x), static_cast<double>(table.y), table.w, table.h };
    const PlanSelection selection { false, table.id };
    caption(l.tablesTableName(table.name));
    // Makes a click handler that holds its own copies of the selection, rectangle and rotation, so
    // it does not refer back to the table row passed in. Resizing passes no rotation.
    const auto move = [this, selection](tables::PlanRect rect, std::optional<int64_t> rotation) {
        return [this, selection, rect, rotation] {
            if (m_actions.onMove)
                m_actions.onMove(selection, rect, rotation);
        };
    };
    // One side above 120 is enough: a 140 x 100 table can still shrink, a 120 x 120 one cannot.
    // scaleFromCenter() sets no limit, so this test is the only one made here. The cast gives both
    // branches a common type, which a lambda and nullptr lack.
    tool(table_icons::smaller, l.tablesSmaller(),
        table.w > 120 || table.h > 120 ? std::function<void()>(move(scaleFromCenter(r, -40), std::nullopt)) : nullptr)
        ->setObjectName(QStringLiteral("arrange-smaller"));
    // The same rule upwards: a 500 x 400 table can still grow, a 500 x 500 one cannot.
    tool(table_icons::bigger, l.tablesBigger(),
        table.w < 500 || table.h < 500 ? std::function<void()>(move(scaleFromCenter(r, 40), std::nullopt)) : nullptr)
        ->setObjectName(QStringLiteral("arrange-bigger"));
    // The rectangle is passed as it is and only the angle changes; from 270 the sum of 360 becomes
    // 0.
    tool(table_icons::rotate, l.tablesRotate(), move(r, normalRotation(table.rotation + 90)))
        ->setObjectName(QStringLiteral("arrange-rotate"));
    // The tool shows the shape a click will give, not the present one. Any key other than "circle"
    // counts as a rectangle here and is offered the circle.
    const bool round = table.shapeKey == QLatin1String("circle");
    const QString other = round ? QStringLiteral("rect") : QStringLiteral("circle");
    const QString id = table.id;
    tool(shapeIcon(other), shapeLabel(l, other), [this, id, other] {
        if (m_actions.onShape)
            m_actions.onShape(id, other);
    })->setObjectName(QStringLiteral("arrange-shape"));
    tool(table_icons::edit, l.tablesEditTable(), [this, id] {
        if (m_actions.onEditTable)
            m_actions.onEditTable(id);
    })->setObjectName(QStringLiteral("arrange-edit"));
    const QString name = table.name;
    tool(
        table_icons::trash, l.tablesDeleteTable(),
        [this, id, name] {
            if (m_actions.onDeleteTable)
                m_actions.onDeleteTable(id, name);
        },
        true)
        ->setObjectName(QStringLiteral("arrange-delete"));
    tool(table_icons::close, l.commonClose(), [this] {
        if (m_actions.onDeselect)
            m_actions.onDeselect();
    });
    m_rowLayout->addStretch(1);
}

void ArrangeBar::fixtureTools(const AreaFixtureRow& fixture)
{
    m_mode = QStringLiteral("fixture");
    const AppLocalizations l = ui::catalogueOf(this);
    const tables::PlanRect r { static_cast<double>(fixture.x), static_cast<double>(fixture.y), fixture.w, fixture.h };
    // The true marks a fixture; onMove serves tables and fixtures alike and can tell them apart by
    // it.
    const PlanSelection selection { true, fixture.id };
    caption(fixtureCaption(l, fixture.label, fixture.kindKey));
    const auto move = [this, selection](tables::PlanRect rect, std::optional<int64_t> rotation) {
        return [this, selection, rect, rotation] {
            if (m_actions.onMove)
                m_actions.onMove(selection, rect, rotation);
        };
    };
    // Stays enabled at every size, unlike the table's tools: growFixture() itself keeps the sides
    // within 40 and 1000, so a click at a limit sends a rectangle held to it.
    tool(table_icons::smaller, l.tablesSmaller(), move(growFixture(r, -40), std::nullopt))
        ->setObjectName(QStringLiteral("arrange-fixture-smaller"));
    tool(table_icons::bigger, l.tablesBigger(), move(growFixture(r, 40), std::nullopt))
        ->setObjectName(QStringLiteral("arrange-fixture-bigger"));
    tool(table_icons::rotate, l.tablesRotate(), move(r, normalRotation(fixture.rotation + 90)))
        ->setObjectName(QStringLiteral("arrange-fixture-rotate"));
    const QString id = fixture.id;
    tool(
        table_icons::trash, l.tablesRemoveFixture(),
        [this, id] {
            if (m_actions.onRemoveFixture)
                m_actions.onRemoveFixture(id);
        },
        true)
        ->setObjectName(QStringLiteral("arrange-fixture-remove"));
    // Only reports the wish to deselect; these tools stay until setInput() is called without this
    // selection.
    tool(table_icons::close, l.commonClose(), [this] {
        if (m_actions.onDeselect)
            m_actions.onDeselect();
    });
    m_rowLayout->addStretch(1);
}

} // namespace tarlex::tables_screens
