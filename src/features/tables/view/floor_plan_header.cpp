/*
 * Builds the widgets that frame the floor plan: the header, the row of area tabs and the two empty
 * views, each as a fresh child of the parent it is given. The makers keep no state: they turn the
 * plan and the open bills into text and buttons once, so a change in the data shows only when the
 * caller builds them anew. The header and the tabs both take a table as occupied when
 * findOpenTable() finds a bill for it. The ways to the till and the reservations hold the router
 * weakly and end in goTill() and goReservations().
 */
#include "features/tables/view/floor_plan_header.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/i18n_field.h"
#include "core/money/format.h"
#include "features/tables/state/table_labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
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
#include <QVBoxLayout>

namespace tarlex::tables_screens {

// A null router makes this a no-op. The buttons rely on that: they pass a QPointer, which turns
// null once the router is destroyed.
void goTill(app_state::Router* router)
{
    if (router)
        router->go(app_state::Routes::pos());
}

void goReservations(app_state::Router* router)
{
    if (router)
        router->go(app_state::Routes::tableReservations());
}

// Takes the items by value, so that each action can be moved into its menu entry. The menu is a
// child of the button and goes with it.
PlanMoreMenu::PlanMoreMenu(std::vector<PlanMenuItem> items, QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("tables-more"));
    const QString tip = ui::catalogueOf(parent).tablesMoreActions();
    setToolTip(tip);
    setAccessibleName(tip);
    setMinimumSize(48, 48);
    m_menu->setMinimumWidth(200);
    for (PlanMenuItem& item : items) {
        QAction* action
            = m_menu->addAction(ui::glyphIcon(item.icon, ui::themeOf(parent).palette().foreground, 18), item.label);
        // Keeps the label as it was given. In the entry's text Qt reads an ampersand as the mark
        // of a shortcut key.
        action->setData(item.label);
        // The move comes last for an item, after its icon and label have been read. An item with
        // an empty action still gets an entry, which then does nothing.
        connect(action, &QAction::triggered, this, [run = std::move(item.action)] {
            if (run)
                run();
        });
    }
    connect(this, &QPushButton::clicked, this, [this] { ui::popupInside(*m_menu, *this); });
}

// Draws the whole button without the base class, so no native frame appears. The rounded fill, 2
// pixels inside the edge, shows only under the pointer or while pressed.
void PlanMoreMenu::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        p.fillPath(path, palette.tint(palette.foreground, 0.06));
    }
    p.setPen(palette.foreground);
    p.setFont(ui::iconFont(20));
    p.drawText(rect(), Qt::AlignCenter, ui::iconText(table_icons::more));
}

// Visits each table of each area once, so free plus occupied is the number of tables. With three
// tables, one without a bill, one with 15000 in the store's currency and one with a bill in
// another, the result is free 1, occupied 2 and openTotal 15000.
PlanFigures planFigures(const std::vector<PlanArea>& areas, const OpenTables& open, const QString& storeCurrency)
{
    PlanFigures figures;
    for (const PlanArea& area : areas) {
        for (const RestaurantTableRow& table : area.tables) {
            const OpenTableBill* bill = findOpenTable(open, table.id);
            if (!bill) {
                ++figures.free;
                continue;
            }
            ++figures.occupied;
            // Amounts in different currencies can't be added without a rate, so another currency's
            // bill stops at the count above.
            if (bill->currencyCode == storeCurrency)
                figures.openTotal += bill->totalMinor;
        }
    }
    return figures;
}

namespace {

// The one look of the header's text buttons. The object name is left to the caller, since it
// differs for each button.
ui::AppButton* headerButton(QWidget* parent, const QString& label, char32_t icon, std::function<void()> action)
{
    return new ui::AppButton(
        { .label = label, .onPressed = std::move(action), .variant = ui::AppButtonVariant::secondary, .icon = icon },
        parent);
}

} // namespace

// Lays out the titles first, with all the spare width, then one of three endings: arranging,
// compact or wide. The first two return early, so whatever an ending needs has to be added before
// its return.
QWidget* makePlanHeader(const PlanHeaderInput& input, app_state::Router* router, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("tables-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    const ui::TarlexTextStyle titleStyle = input.compact ? theme.text().titleLarge : theme.text().headlineSmall;
    QLabel* title = ui::plainTextLabel(input.editing ? l.tablesArrange() : tablesTitleText(l), titleStyle, header);
    title->setObjectName(QStringLiteral("tables-title"));
    titles->addWidget(title);
    const PlanFigures figures = planFigures(input.areas, input.open, input.storeCurrency);
    QString subtitle;
    // While arranging, the hint takes the place of the occupancy. A plan without tables gets no
    // subtitle at all, rather than one with two zeros.
    if (input.editing)
        subtitle = l.tablesArrangeHint();
    else if (figures.free + figures.occupied > 0)
        subtitle = l.tablesOccupancy(figures.free, figures.occupied);
    if (!subtitle.isEmpty()) {
        QLabel* sub
            = ui::plainTextLabel(subtitle, theme.text().bodySmall.withColor(theme.palette().mutedForeground), header);
        sub->setObjectName(QStringLiteral("tables-subtitle"));
        sub->setWordWrap(true);
        // Room for two wrapped lines and 2 pixels more: a line height of 16 gives 34. Without the
        // limit a long translation could make the header as tall as it likes.
        sub->setMaximumHeight(static_cast<int>(theme.text().bodySmall.lineHeight() * 2 + 2));
        titles->addWidget(sub);
    }
    row->addLayout(titles, 1);

    // The lambdas below outlive this call and may run after the router is gone, so they capture
    // this guard and not the raw pointer.
    QPointer<app_state::Router> routerRef(router);
    // Arranging shows neither the open total nor the ways out to the till and the reservations;
    // the area menu and the button that ends arranging are all there is.
    if (input.editing) {
        if (input.areaMenu)
            row->addWidget(new PlanMoreMenu(*input.areaMenu, header));
        auto* done = headerButton(header, l.tablesArrangeDone(), table_icons::check, input.onDone);
        done->setObjectName(QStringLiteral("tables-arrange-done"));
        row->addWidget(done);
        return header;
    }
    // Without an area there is nothing to arrange, so the right alone is not enough. The first
    // area is made from makeEmptyPlan() instead.
    const bool canArrange = input.mayEdit && !input.areas.empty();
    const QString total = formatMoney(figures.openTotal, input.storeCurrency, l.localeName());
    if (input.compact) {
        // A zero total is left out. That is also the case when the occupied tables have only bills
        // in another currency, so a missing total does not mean that no table is open.
        if (figures.openTotal > 0) {
            QLabel* pill = ui::plainTextLabel(total, theme.text().labelLarge.withWeight(700), header);
            pill->setObjectName(QStringLiteral("tables-open-total"));
            pill->setAccessibleName(l.tablesOpenTotal());
            row->addWidget(pill);
        }
        // In the narrow header the till, the reservations and arranging become menu entries, in
        // the same order as the buttons of the wide one. The till is always there, so the menu is
        // never empty.
        std::vector<PlanMenuItem> items { { table_icons::till, tablesTillText(l),
            [routerRef] { goTill(routerRef); } } };
        if (input.reservationsOn)
            items.push_back(
                { table_icons::calendar, l.tablesReservations(), [routerRef] { goReservations(routerRef); } });
        if (canArrange)
            items.push_back({ table_icons::arrange, l.tablesArrange(), input.onArrange });
        row->addWidget(new PlanMoreMenu(std::move(items), header));
        return header;
    }
    if (figures.openTotal > 0) {
        auto* block = new QWidget(header);
        block->setObjectName(QStringLiteral("tables-open-total"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 8, 0);
        column->setSpacing(0);
        column->addWidget(ui::plainTextLabel(
            l.tablesOpenTotal(), theme.text().labelSmall.withColor(theme.palette().mutedForeground), block));
        column->addWidget(ui::plainTextLabel(total, theme.text().titleMedium.withWeight(700), block));
        row->addWidget(block);
    }
    auto* till = headerButton(header, tablesTillText(l), table_icons::till, [routerRef] { goTill(routerRef); });
    till->setObjectName(QStringLiteral("tables-till"));
    row->addWidget(till);
    if (input.reservationsOn) {
        auto* reservations = headerButton(
            header, l.tablesReservations(), table_icons::calendar, [routerRef] { goReservations(routerRef); });
        reservations->setObjectName(QStringLiteral("tables-reservations"));
        row->addWidget(reservations);
    }
    if (canArrange) {
        auto* arrange = headerButton(header, l.tablesArrange(), table_icons::arrange, input.onArrange);
        arrange->setObjectName(QStringLiteral("tables-arrange"));
        row->addWidget(arrange);
    }
    return header;
}

namespace {

// One tab, painted by hand because the name and the count differ in font and colour. The highlight
// follows m_selected, which is fixed at construction, so a click alone does not move it; a new row
// of tabs does.
class AreaTab final : public QPushButton {
public:
    AreaTab(const QString& label, const QString& count, bool selected, QWidget* parent)
        : QPushButton(parent)
        , m_label(label)
        , m_count(count)
        , m_selected(selected)
    {
        setCheckable(true);
        setChecked(selected);
        // The name and the count are drawn, not set as the button's text, so a screen reader gets
        // them from here.
        setAccessibleName(label + QStringLiteral(" ") + count);
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const QFontMetrics name(theme.text().labelLarge.withWeight(600).font());
        const QFontMetrics small(theme.text().labelSmall.font());
        // The 40 covers the gap of 6 between the texts and 17 on either side. It uses the same
        // fonts as paintEvent(); if they differed, the texts could be cut off.
        return { name.horizontalAdvance(m_label) + small.horizontalAdvance(m_count) + 40, 44 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const ui::TarlexPalette& palette = theme.palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 10, 10);
            p.fillPath(path, palette.tint(palette.primary, 0.16));
        }
        const QFont nameFont = theme.text().labelLarge.withWeight(600).font();
        const QFont countFont = theme.text().labelSmall.font();
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics countMetrics(countFont);
        const int nameW = nameMetrics.horizontalAdvance(m_label);
        const int countW = countMetrics.horizontalAdvance(m_count);
        const int total = nameW + 6 + countW;
        // Centres name, gap and count as one block. In a tab 110 wide with a name of 50 and a
        // count of 20, the block is 76 and starts at 17.
        const int left = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Right to left, the two swap places inside the same block. With the widths above the
        // count is at 17 and the name at 43, against 17 and 73 for name and count left to right.
        const int nameX = rtl ? left + countW + 6 : left;
        const int countX = rtl ? left : left + nameW + 6;
        p.setFont(nameFont);
        p.setPen(m_selected ? palette.primary : palette.foreground);
        p.drawText(QRect(nameX, 0, nameW, height()), Qt::AlignCenter, m_label);
        p.setFont(countFont);
        p.setPen(palette.mutedForeground);
        p.drawText(QRect(countX, 0, countW, height()), Qt::AlignCenter, m_count);
    }

private:
    QString m_label;
    QString m_count;
    bool m_selected;
};

} // namespace

QWidget* makeAreaTabs(const std::vector<PlanArea>& areas, const OpenTables& open, const QString& activeId,
    std::function<void(const QString&)> onSelect, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("area-tabs"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tab of 44 with the row's margins of 6 above and below needs 56, which fits.
    scroll->setFixedHeight(60);
    auto* rowWidget = new QWidget(scroll);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(4);
    for (const PlanArea& area : areas) {
        int64_t busy = 0;
        // Counts the area's tables that have an open bill: two of six gives 2/6.
        for (const RestaurantTableRow& table : area.tables)
            busy += findOpenTable(open, table.id) ? 1 : 0;
        // The count reads left to right in every language.
        const QString count = QStringLiteral("\u2066%1/%2\u2069").arg(busy).arg(area.tables.size());
        auto* tab
            = new AreaTab(pickI18n(area.area.nameI18n, l.localeName()), count, area.area.id == activeId, rowWidget);
        tab->setObjectName(QStringLiteral("area-tab-") + area.area.id);
        // A copy for the lambda, because the loop's reference is not valid when the click comes.
        const QString id = area.area.id;
        QObject::connect(tab, &QPushButton::clicked, tab, [onSelect, id] {
            if (onSelect)
                onSelect(id);
        });
        row->addWidget(tab);
    }
    // Takes up the spare width, so a few tabs stay together at the leading edge and don't spread
    // out.
    row->addStretch(1);
    scroll->setWidget(rowWidget);
    return scroll;
}

// An empty `onCreate` stands for a member who may not add areas; the caller passes nullptr for it.
QWidget* makeEmptyPlan(std::function<void()> onCreate, app_state::Router* router, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    QPointer<app_state::Router> routerRef(router);
    ui::EmptyState::Options options { .icon = table_icons::tables, .title = l.tablesPlanEmpty() };
    if (onCreate) {
        options.message = l.tablesPlanEmptyHint();
        options.actionLabel = l.tablesNewArea();
        options.actionIcon = table_icons::plus;
        // Moved only after the test above, since a moved-from function can't be relied on to still
        // tell whether it was set.
        options.onAction = std::move(onCreate);
    } else {
        options.message = l.tablesPlanEmptyTill();
        options.actionLabel = tablesTillText(l);
        options.actionIcon = table_icons::till;
        options.onAction = [routerRef] { goTill(routerRef); };
    }
    auto* view = new ui::EmptyState(std::move(options), parent);
    view->setObjectName(QStringLiteral("tables-empty"));
    return view;
}

// With an empty `onNewTable` only the text is shown.
QWidget* makeAreaEmpty(std::function<void()> onNewTable, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tables-area-empty"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    QLabel* text = ui::plainTextLabel(
        l.tablesAreaEmpty(), theme.text().bodyLarge.withColor(theme.palette().mutedForeground), box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (onNewTable) {
        auto* button = new ui::AppButton(
            { .label = l.tablesNewTable(), .onPressed = std::move(onNewTable), .icon = table_icons::plus }, box);
        button->setObjectName(QStringLiteral("tables-area-new-table"));
        column->addWidget(button, 0, Qt::AlignCenter);
    }
    return box;
}

} // namespace tarlex::tables_screens
