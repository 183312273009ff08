/*
 * Shows the floor plan and lets a member with the right arrange it. The screen keeps the chosen
 * area, the selection and the arrange mode, and reads the rest from the container's providers. A
 * change in a watched provider runs rebuild(), which makes the header, the body and the tabs anew
 * but keeps the one canvas and the one tool bar, and ends in feedCanvas() when there is a plan to
 * show. A new selection needs feedCanvas() alone, and the minute timer often less. What the user
 * does on the canvas, the bar or a sheet comes back as a callback and is written through
 * m_changes.
 */
#include "features/tables/view/floor_plan_screen.h"

#include "app_state/router/router.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/tables/state/table_labels.h"
#include "features/tables/state/table_providers.h"
#include "features/tables/state/tables_ports.h"
#include "features/tables/view/arrange_bar.h"
#include "features/tables/view/floor_plan_header.h"
#include "features/tables/view/plan_canvas.h"
#include "features/tables/view/plan_sheets.h"
#include "features/tables/view/table_summary_sheet.h"
#include "services/sync/fast_poll.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::tables_screens {

namespace {

// The one right behind all arranging. It is both read and watched, so granting or taking it away
// rebuilds the screen.
const QString kArrangeRight = QStringLiteral("store.settings.write");

// Empty while the store is loading, when it failed and when there is none.
std::optional<QString> storeZoneOf(state::ProviderContainer& container)
{
    const auto store = container.read(app_state::currentStoreProvider);
    if (!store.hasValue() || !store.value())
        return std::nullopt;
    return store.value()->timezone;
}

} // namespace

// The order matters: m_now, the canvas and the bar must exist before rebuild() at the end, which
// uses all three.
FloorPlanScreen::FloorPlanScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_changes(
          tablesPorts(container), this, [this](const QString& message, ui::NoticeKind kind) { toast(message, kind); })
{
    setObjectName(QStringLiteral("floor-plan-screen"));
    ui::attachContainerScope(*this, container);
    m_now = container.read(appClockProvider)->now();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_canvas = new PlanCanvas(this);
    m_canvas->hide();
    m_canvas->onOpenTable = [this](const RestaurantTableRow& table) {
        // The callbacks look up the area when they run and don't capture it, because the user may
        // have changed tabs or the plan may have been reloaded since.
        if (const std::optional<PlanArea> area = activeArea())
            openTable(table, *area);
    };
    m_canvas->onSelect = [this](const std::optional<PlanSelection>& selection) { select(selection); };
    // A move on the canvas carries no rotation. The bar's onMove may carry one, and both end in
    // move().
    m_canvas->onMove
        = [this](const PlanSelection& selection, const tables::PlanRect& rect) { move(selection, rect, std::nullopt); };
    ArrangeBarActions actions;
    actions.onAddTable = [this] {
        if (const std::optional<PlanArea> area = activeArea())
            newTable(*area);
    };
    actions.onAddFixture = [this](const QString& kind) {
        if (const std::optional<PlanArea> area = activeArea())
            newFixture(*area, kind);
    };
    actions.onDeselect = [this] { select(std::nullopt); };
    actions.onMove = [this](const PlanSelection& selection, const tables::PlanRect& rect, std::optional<int64_t> r) {
        move(selection, rect, r);
    };
    actions.onShape = [this](const QString& id, const QString& shape) { setShape(id, shape); };
    actions.onEditTable = [this](const QString& id) { editTable(id); };
    actions.onDeleteTable = [this](const QString& id, const QString& name) { deleteTable(id, name); };
    actions.onRemoveFixture = [this](const QString& id) { removeFixture(id); };
    m_bar = new ArrangeBar(std::move(actions), this);
    m_bar->hide();

    m_timer = new QTimer(this);
    // One minute, in milliseconds.
    m_timer->setInterval(60 * 1000);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer->start();
    m_poll = new FastTablePoll(this, container, true);

    // Each provider that rebuild() or feedCanvas() reads is watched here. One that is read but not
    // watched would leave old data on the screen.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(floorPlanProvider);
    m_subscriber->watch(openTablesProvider);
    m_subscriber->watch(reservationsOnProvider);
    m_subscriber->watch(upcomingReservationsProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::canProvider(kArrangeRight));
    rebuild();
}

FloorPlanScreen::~FloorPlanScreen() = default;

bool FloorPlanScreen::mayEdit() const
{
    return m_container.read(app_state::canProvider(kArrangeRight));
}

// Both the mode and the right are needed. If the right is taken away while arranging, the tools
// vanish at the next rebuild although m_editing stays true, and they return if the right does.
bool FloorPlanScreen::editing() const
{
    return m_editing && mayEdit();
}

// An empty list can mean loading, failed or really empty. rebuild() has to tell these apart and so
// reads the provider itself.
std::vector<PlanArea> FloorPlanScreen::areas() const
{
    const auto plan = m_container.read(floorPlanProvider);
    return plan.hasValue() ? plan.value() : std::vector<PlanArea> {};
}

// The chosen area if the plan still has it, else the first; empty only when there are no areas.
// With areas A, B and C and B chosen, the plan falls back to A once B is gone. The stored id is
// kept, so B becomes active again if it reappears.
std::optional<PlanArea> FloorPlanScreen::activeArea() const
{
    const std::vector<PlanArea> all = areas();
    if (all.empty())
        return std::nullopt;
    if (m_selectedArea) {
        for (const PlanArea& area : all) {
            if (area.area.id == *m_selectedArea)
                return area;
        }
    }
    return all.front();
}

QString FloorPlanScreen::areaName(const PlanArea& area) const
{
    return pickI18n(area.area.nameI18n, ui::catalogueOf(this).localeName());
}

void FloorPlanScreen::toast(const QString& message, ui::NoticeKind kind)
{
    ui::showNotice(this, message, kind);
}

// The reservation to show at each table, by table id, worked out for m_now in the store's time
// zone. The result can therefore change with time alone, which tick() checks for. Empty when
// reservations are off or not loaded.
std::map<QString, ReservationRow> FloorPlanScreen::reservations() const
{
    if (!m_container.read(reservationsOnProvider))
        return {};
    const auto upcoming = m_container.read(upcomingReservationsProvider);
    if (!upcoming.hasValue())
        return {};
    return reservationsByTable(upcoming.value(), m_now, storeZoneOf(m_container));
}

void FloorPlanScreen::tick()
{
    // Must be set before reservations() is called, which works from it.
    m_now = m_container.read(appClockProvider)->now();
    // Only the tiles' times move on, unless a reservation ended or began its day meanwhile.
    std::map<QString, ReservationRow> next = reservations();
    // Compared with what feedCanvas() last handed over, not with what the last tick saw.
    if (next != m_shownReservations) {
        feedCanvas();
        return;
    }
    m_canvas->setNow(m_now);
}

// Hands the canvas a complete new input: area, bills, reservations, time, mode and selection. The
// header and the tabs are not touched, so this is enough when only the selection changed. Without
// an area the canvas keeps its last input.
void FloorPlanScreen::feedCanvas()
{
    const std::optional<PlanArea> area = activeArea();
    if (!area)
        return;
    PlanCanvasInput input;
    input.area = *area;
    const auto open = m_container.read(openTablesProvider);
    // Until the bills have loaded the input has none, and the plan is shown without waiting for
    // them.
    if (open.hasValue())
        input.openBills = open.value();
    m_shownReservations = reservations();
    input.reservations = m_shownReservations;
    input.now = m_now;
    input.editing = editing();
    input.selection = m_selection;
    input.timeZone = storeZoneOf(m_container);
    m_canvas->setInput(std::move(input));
    // A widget counts as visible only once its window is shown, so a bar made ready before that
    // would miss its input if isVisible() were the only test.
    if (m_bar->isVisible() || editing())
        m_bar->setInput(*area, m_selection);
}

// Builds one of four states: error, loading, a plan without areas, or the plan itself. Each of the
// first three hides the canvas and the bar and returns early.
void FloorPlanScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    for (QWidget* old : { m_header, m_body, m_tabs }) {
        if (old) {
            ui::retireFromLayout(*m_layout, old);
        }
    }
    // Cleared at once, so that a path which makes no header or tabs leaves null and the next
    // rebuild doesn't retire the same widget twice.
    m_header = m_body = m_tabs = nullptr;
    // Only taken out of the layout, not deleted: both live as long as the screen. Adding them
    // again further down puts them in their place between the new header and the new tabs.
    m_layout->removeWidget(m_canvas);
    m_layout->removeWidget(m_bar);

    const auto plan = m_container.read(floorPlanProvider);
    if (plan.hasError()) {
        m_canvas->hide();
        m_bar->hide();
        // The view's action invalidates the plan, so that it is loaded again.
        auto* error = new ui::ErrorView(
            l.commonErrorGeneric(), {}, [this] { m_container.invalidate(floorPlanProvider); }, this);
        error->setObjectName(QStringLiteral("tables-error"));
        m_body = error;
        m_layout->addWidget(m_body, 1);
        return;
    }
    if (!plan.hasValue()) {
        m_canvas->hide();
        m_bar->hide();
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), this);
        loading->setObjectName(QStringLiteral("tables-loading"));
        m_body = loading;
        m_layout->addWidget(m_body, 1);
        return;
    }
    const std::vector<PlanArea>& all = plan.value();
    const bool may = mayEdit();
    const bool edit = editing();
    PlanHeaderInput header;
    const auto open = m_container.read(openTablesProvider);
    if (open.hasValue())
        header.open = open.value();
    const auto store = m_container.read(app_state::currentStoreProvider);
    if (store.hasValue() && store.value())
        header.storeCurrency = store.value()->primaryCurrencyCode;
    header.reservationsOn = m_container.read(reservationsOnProvider);
    header.compact = ui::windowFormFactor(this) == ui::FormFactor::compact;
    header.onArrange = [this] { arrange(); };
    header.onDone = [this] { done(); };
    // The header's mode and areas are still at their defaults here, which gives a plain title with
    // no occupancy, no total and no way into arranging.
    if (all.empty()) {
        m_canvas->hide();
        m_bar->hide();
        m_header = makePlanHeader(header, m_router, this);
        m_layout->addWidget(m_header);
        m_body = makeEmptyPlan(may ? std::function<void()>([this] { newArea(); }) : nullptr, m_router, this);
        m_layout->addWidget(m_body, 1);
        return;
    }
    // The list was just found not to be empty, so activeArea() has a value.
    const PlanArea area = *activeArea();
    header.editing = edit;
    header.mayEdit = may;
    header.areas = all;
    if (edit)
        header.areaMenu = std::vector<PlanMenuItem> {
            { table_icons::plus, l.tablesNewArea(), [this] { newArea(); } },
            { table_icons::edit, l.tablesRenameArea(),
                [this] {
                    if (const std::optional<PlanArea> a = activeArea())
                        renameArea(*a);
                } },
            { table_icons::trash, l.tablesDeleteArea(),
                [this] {
                    if (const std::optional<PlanArea> a = activeArea())
                        deleteArea(*a);
                } },
        };
    m_header = makePlanHeader(header, m_router, this);
    m_layout->addWidget(m_header);

    // Two kinds of empty area. A member who may not arrange, or who already is arranging and has
    // the bar's tools, sees just a text; one who may but is not yet arranging gets a button as
    // well.
    if (!may || edit) {
        QLabel* text = ui::plainTextLabel(l.tablesAreaEmpty(),
            ui::themeOf(this).text().bodyLarge.withColor(ui::themeOf(this).palette().mutedForeground), nullptr);
        text->setObjectName(QStringLiteral("tables-area-empty-text"));
        text->setAlignment(Qt::AlignCenter);
        m_canvas->setEmptyView(area.tables.empty() ? text : nullptr);
        // The label was made without a parent, so nothing else would delete it when the area has
        // tables and the canvas gets null instead.
        if (!area.tables.empty())
            delete text;
    } else {
        m_canvas->setEmptyView(area.tables.empty() ? makeAreaEmpty(
                                   [this] {
                                       // Arranging is switched on before the sheet opens, so that
                                       // the table made there is selected with its tools at hand.
                                       m_editing = true;
                                       m_selection.reset();
                                       rebuild();
                                       if (const std::optional<PlanArea> a = activeArea())
                                           newTable(*a);
                                   },
                                   m_canvas)
                                                   : nullptr);
    }
    m_layout->addWidget(m_canvas, 1);
    m_canvas->show();
    if (edit) {
        m_layout->addWidget(m_bar);
        m_bar->show();
    } else {
        m_bar->hide();
    }
    // Comes after the bar was shown or hidden, because feedCanvas() looks at that to decide
    // whether the bar gets its input.
    feedCanvas();
    // A single area leaves nothing to choose, so its tab is shown only while arranging.
    if (all.size() > 1 || edit) {
        m_tabs = makeAreaTabs(
            all, header.open, area.area.id, [this](const QString& id) { selectArea(id); }, this);
        m_layout->addWidget(m_tabs);
    }
}

void FloorPlanScreen::arrange()
{
    m_editing = true;
    m_selection.reset();
    rebuild();
}

// Stores nothing: each change was written through m_changes when it was made. This only leaves the
// mode.
void FloorPlanScreen::done()
{
    m_editing = false;
    m_selection.reset();
    rebuild();
}

void FloorPlanScreen::selectArea(const QString& areaId)
{
    m_selectedArea = areaId;
    // The selection names a table or fixture of the area being left, so it can't stay.
    m_selection.reset();
    rebuild();
}

void FloorPlanScreen::select(const std::optional<PlanSelection>& selection)
{
    // Choosing the same thing again costs nothing. Otherwise each repeated call would feed the
    // canvas anew.
    if (m_selection == selection)
        return;
    m_selection = selection;
    feedCanvas();
}

// The sheet answers later through a callback, and the screen may be destroyed by then, so the
// callback holds a QPointer. The sheets and dialogs below work the same way.
void FloorPlanScreen::newArea()
{
    QPointer<FloorPlanScreen> alive(this);
    showAreaNameSheet(this, std::nullopt, [alive](std::optional<QString> name) {
        if (!alive || !name)
            return;
        const QString locale = ui::catalogueOf(alive.data()).localeName();
        const std::optional<ServiceAreaRow> row = alive->m_changes.createArea(*name, locale);
        // Tested a second time, because the screen could also go away while the area is being
        // written.
        if (!alive || !row)
            return;
        // If the plan does not hold the new area yet, activeArea() gives the first one; the id
        // kept here takes effect at the rebuild that comes when the plan changes.
        alive->m_selectedArea = row->id;
        alive->m_editing = true;
        alive->m_selection.reset();
        alive->rebuild();
    });
}

void FloorPlanScreen::renameArea(const PlanArea& area)
{
    QPointer<FloorPlanScreen> alive(this);
    // The callback needs its own copy of the id, as the caller's area is gone by the time the
    // sheet answers.
    const QString id = area.area.id;
    showAreaNameSheet(this, areaName(area), [alive, id](std::optional<QString> name) {
        if (!alive || !name)
            return;
        const QString locale = ui::catalogueOf(alive.data()).localeName();
        alive->m_changes.renameArea(id, *name, locale);
    });
}

void FloorPlanScreen::deleteArea(const PlanArea& area)
{
    const AppLocalizations l = ui::catalogueOf(this);
    // An area that still has tables is refused with a notice before anything is asked; its
    // fixtures don't hold it back.
    if (!area.tables.empty()) {
        toast(l.tablesAreaBusy());
        return;
    }
    QPointer<FloorPlanScreen> alive(this);
    const QString id = area.area.id;
    ui::showConfirmDialog(this,
        { .title = l.tablesDeleteArea(),
            .confirmLabel = l.tablesDeleteArea(),
            .message = l.tablesDeleteAreaConfirm(areaName(area)),
            .destructive = true,
            .challenge = true },
        [alive, id](bool confirmed) {
            if (!alive || !confirmed)
                return;
            if (alive->m_changes.deleteArea(id) && alive) {
                // Forgets the deleted area, so the rebuild falls back to the first one left or to
                // the empty plan.
                alive->m_selectedArea.reset();
                alive->rebuild();
            }
        });
}

void FloorPlanScreen::newTable(const PlanArea& area)
{
    // Only this area's names go into the suggestion; tables in other areas have no effect on it.
    std::vector<QString> names;
    for (const RestaurantTableRow& table : area.tables)
        names.push_back(table.name);
    QPointer<FloorPlanScreen> alive(this);
    const QString areaId = area.area.id;
    showTableEditSheet(this, std::nullopt, suggestTableName(names), [alive, areaId](std::optional<TableEdit> edit) {
        if (!alive || !edit)
            return;
        const std::optional<RestaurantTableRow> row
            = alive->m_changes.createTable(areaId, edit->name, edit->seats, edit->shapeKey);
        // False in a PlanSelection stands for a table, true for a fixture. The new table is
        // selected at once, so the bar turns to its tools.
        if (alive && row)
            alive->select(PlanSelection { false, row->id });
    });
}

void FloorPlanScreen::editTable(const QString& tableId)
{
    // Read anew and not taken from the shown plan, so the sheet starts from the current row. A row
    // that is missing or marked as deleted opens no sheet.
    const std::optional<RestaurantTableRow> table = m_changes.table(tableId);
    if (!table || table->deletedAt)
        return;
    QPointer<FloorPlanScreen> alive(this);
    showTableEditSheet(this, table, std::nullopt, [alive, tableId](std::optional<TableEdit> edit) {
        if (!alive || !edit)
            return;
        alive->m_changes.updateTable(tableId, edit->shapeKey, edit->name, edit->seats);
    });
}

void FloorPlanScreen::deleteTable(const QString& tableId, const QString& name)
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Only a read: the sync service is not asked for a push.
    const std::optional<bool> busy = m_changes.tableBusy(tableId);
    if (!busy)
        return;
    if (*busy) {
        toast(l.tablesTableBusy());
        return;
    }
    QPointer<FloorPlanScreen> alive(this);
    ui::showConfirmDialog(this,
        { .title = l.tablesDeleteTable(),
            .confirmLabel = l.tablesDeleteTable(),
            .message = l.tablesDeleteTableConfirm(l.tablesTableName(name)),
            .destructive = true,
            .challenge = true },
        [alive, tableId](bool confirmed) {
            if (!alive || !confirmed)
                return;
            // The selection is dropped only after a successful delete; after a failed one the
            // table stays selected with its tools.
            if (alive->m_changes.deleteTable(tableId) && alive)
                alive->select(std::nullopt);
        });
}

// Needs no sheet, since the kind is all there is to choose. The fixture is written straight away
// and then selected.
void FloorPlanScreen::newFixture(const PlanArea& area, const QString& kindKey)
{
    const QString areaId = area.area.id;
    const std::optional<AreaFixtureRow> row = m_changes.createFixture(areaId, kindKey);
    if (row)
        select(PlanSelection { true, row->id });
}

void FloorPlanScreen::removeFixture(const QString& fixtureId)
{
    if (m_changes.deleteFixture(fixtureId))
        select(std::nullopt);
}

void FloorPlanScreen::setShape(const QString& tableId, const QString& shapeKey)
{
    // Passes the shape alone and leaves the name and the seats to their defaults, unlike
    // editTable(), which sends all three.
    m_changes.updateTable(tableId, shapeKey);
}

void FloorPlanScreen::move(
    const PlanSelection& selection, const tables::PlanRect& rect, std::optional<int64_t> rotation)
{
    m_changes.move(selection, rect, rotation);
}

void FloorPlanScreen::openTable(const RestaurantTableRow& table, const PlanArea& area)
{
    showTableSummary(this, m_router, areaName(area), table);
}

} // namespace tarlex::tables_screens
