/*
 * Lets the cashier choose the table for the cart, or a direct sale without one, from a list that
 * follows the floor plan and the open bills. TablesList watches both providers and rebuilds its
 * whole content on a change, showing a loading view, an empty state or the rows. A tap goes from
 * the row through the context's `pick` to the list's callback, which closes the sheet. There the
 * choice is packed as a QVariantList and unpacked again for `done`, so that a direct sale and a
 * dismissal stay different answers.
 */
#include "features/pos/view/dialogs/tables_sheet.h"

#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/restaurant/table_time.h"
#include "core/state/provider_container.h"
#include "data/repositories/floor_plan_models.h"
#include "data/repositories/table_models.h"
#include "features/pos/state/pos_tables.h"
#include "features/tables/face/table_state_colors.h"
#include "services/sync/fast_poll.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_row.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr char32_t kDirectSaleIcon = 0xE15C; // shopping-cart
constexpr char32_t kNoTablesIcon = 0xE2F6; // utensils
// Fixed, so that the sheet has a steady height while either provider still has no value.
constexpr int kTablesLoadingHeight = 160;
constexpr int kTableSquareSize = 40;

// The rounded square at the start of a row, in the colours of the table's
// state.
class TablePickSquare final : public QWidget {
public:
    // Takes over `content`, which may come without a parent. The margins of 2 on each side leave
    // it 36 of the 40 pixels.
    TablePickSquare(QColor background, QColor border, QWidget* content, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_background(std::move(background))
        , m_border(std::move(border))
    {
        setFixedSize(kTableSquareSize, kTableSquareSize);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(2, 2, 2, 2);
        content->setParent(this);
        box->addWidget(content, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Moved in by half a pixel, so that the one-pixel border runs along pixel centres and is
        // not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, m_background);
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(shape);
    }

private:
    QColor m_background;
    QColor m_border;
};

// The square comes back without a parent; the row that takes it as its leading widget places it.
// `open` picks between just two states, occupied and free.
QWidget* tablePickSquare(const ui::TarlexTheme& theme, const RestaurantTableRow& table, bool open)
{
    const TableStateColors colors
        = tableStateColors(theme.palette(), open ? tables::TableState::occupied : tables::TableState::free);
    // Counts UTF-16 units, not the drawn width: "Terrace" with 7 keeps 16 pixels, "Terrace1" with
    // 8 drops to 12 to fit the square.
    const bool small = table.name.size() >= 8;
    auto* name = new QLabel(table.name);
    // Names are entered as data; as plain text, any markup characters in them show as typed.
    name->setTextFormat(Qt::PlainText);
    name->setLayoutDirection(Qt::LeftToRight);
    name->setAlignment(Qt::AlignCenter);
    QFont font = theme.text().labelLarge.font();
    font.setPixelSize(small ? 12 : 16);
    font.setWeight(QFont::Bold);
    name->setFont(font);
    QPalette ink = name->palette();
    ink.setColor(QPalette::WindowText, colors.text);
    name->setPalette(ink);
    name->setObjectName(QStringLiteral("pos-table-square-name"));
    return new TablePickSquare(colors.fill, colors.border, name);
}

// A bill counted in minutes shows its age, any other the time it was opened. Both need `now` and
// the same zone, or the kind and the text could disagree.
QString tableAge(const OpenTableBill& bill, const QDateTime& now, const QString& locale, const QString& timeZone,
    const AppLocalizations& texts)
{
    // An empty zone name means no zone was given and becomes an empty optional for the time
    // functions.
    const std::optional<QString> zone = timeZone.isEmpty() ? std::nullopt : std::optional<QString>(timeZone);
    if (table_time::openSinceKind(bill.openedAt, now, zone) == table_time::OpenSinceKind::minutes) {
        return texts.tablesMinutes(table_time::minutesSince(bill.openedAt, now));
    }
    return texts.posTablesSince(table_time::dayAwareTime(bill.openedAt, now, locale, zone));
}

// What every row of the list reads: the texts, the theme, the till's time and the table in use.
struct TablePickContext {
    const AppLocalizations& texts;
    const ui::TarlexTheme& theme;
    QString locale;
    const QDateTime& now;
    const QString& timeZone;
    const std::optional<QString>& current;
    // Called with the table tapped, none for the direct sale.
    std::function<void(const std::optional<QString>&)> pick;
    // The list the rows go in, and the receiver of their taps.
    QWidget* list;
    QObject* receiver;
};

// Areas without tables do not count. The result decides two things: 0 shows the empty state, and
// from 2 on an open table's row names its area.
int tablePickAreas(const std::vector<PlanArea>& plan)
{
    int areas = 0;
    for (const PlanArea& area : plan) {
        if (!area.tables.empty()) {
            ++areas;
        }
    }
    return areas;
}

// A table's row: its square, name, area, and for an open bill its age, cashier and total, for
// a free table its seats.
QWidget* tablePickRow(const TablePickContext& c, const RestaurantTableRow& table,
    const std::optional<QString>& areaName, const OpenTableBill* bill)
{
    const ui::TarlexPalette& p = c.theme.palette();
    QStringList parts;
    if (areaName && !areaName->isEmpty()) {
        parts.push_back(*areaName);
    }
    QWidget* trailing = nullptr;
    if (bill) {
        parts.push_back(tableAge(*bill, c.now, c.locale, c.timeZone, c.texts));
        if (bill->cashierName && !bill->cashierName->isEmpty()) {
            parts.push_back(*bill->cashierName);
        }
        trailing = new ui::MoneyText({ .minor = bill->totalMinor,
                                         .currency = bill->currencyCode,
                                         .size = ui::MoneySize::body,
                                         .style = { .weight = 600 } },
            c.list);
    } else {
        parts.push_back(c.texts.tablesSeatsCount(table.seats));
        trailing = ui::plainTextLabel(
            c.texts.tablesStateFree(), c.theme.text().bodySmall.withColor(p.mutedForeground), c.list);
    }
    auto* row = new SheetRow({ .leading = tablePickSquare(c.theme, table, bill != nullptr),
                                 .title = c.texts.tablesTableName(table.name),
                                 .subtitle = parts.join(QStringLiteral(" · ")),
                                 .trailing = trailing,
                                 .selected = c.current && *c.current == table.id },
        c.list);
    row->setObjectName(QStringLiteral("pos-table-pick-") + table.id);
    const QString id = table.id;
    // The id and the callback are copied, because the row outlives both the context and the plan
    // it was built from. With the list as receiver, the connection ends when the list is deleted.
    QObject::connect(row, &QAbstractButton::clicked, c.receiver, [pick = c.pick, id] { pick(id); });
    return row;
}

QWidget* tablePickDirectRow(const TablePickContext& c)
{
    const ui::TarlexPalette& p = c.theme.palette();
    auto* directIcon = new QLabel(ui::iconText(kDirectSaleIcon));
    directIcon->setFont(ui::iconFont(20));
    directIcon->setAlignment(Qt::AlignCenter);
    QPalette directInk = directIcon->palette();
    directInk.setColor(QPalette::WindowText, p.mutedForeground);
    directIcon->setPalette(directInk);
    auto* direct = new SheetRow({ .leading = new TablePickSquare(p.tint(p.foreground, 0.05), p.border, directIcon),
                                    .title = c.texts.posTablesDirectSale(),
                                    .subtitle = c.texts.posTablesDirectSaleHint(),
                                    .selected = !c.current },
        c.list);
    direct->setObjectName(QStringLiteral("pos-table-pick-direct"));
    // Passes none for the table. This becomes an empty list when the sheet closes, and a TablePick
    // without an id for the caller.
    QObject::connect(direct, &QAbstractButton::clicked, c.receiver, [pick = c.pick] { pick(std::nullopt); });
    return direct;
}

// The direct sale first, then the open bills over all areas, then each area's free tables
// under its name.
void addTablePickRows(
    QVBoxLayout* column, const TablePickContext& c, const std::vector<PlanArea>& plan, const OpenTables& open)
{
    column->addWidget(tablePickDirectRow(c));
    // With a single area its name on every open row would tell nothing apart.
    const bool named = tablePickAreas(plan) >= 2;
    // Collected over all areas first, so that the heading is added only when at least one table is
    // open. The rows keep the order of the plan.
    std::vector<QWidget*> openRows;
    for (const PlanArea& area : plan) {
        const QString areaName = pickI18n(area.area.nameI18n, c.locale);
        for (const RestaurantTableRow& table : area.tables) {
            if (const OpenTableBill* bill = findOpenTable(open, table.id)) {
                openRows.push_back(
                    tablePickRow(c, table, named ? std::optional<QString>(areaName) : std::nullopt, bill));
            }
        }
    }
    if (!openRows.empty()) {
        column->addWidget(sheetSectionHeading(c.texts.posTablesOpenSection(), c.list));
        for (QWidget* row : openRows) {
            column->addWidget(row);
        }
    }
    for (const PlanArea& area : plan) {
        // Pointers into `plan`, which stays unchanged for the whole call.
        std::vector<const RestaurantTableRow*> free;
        for (const RestaurantTableRow& table : area.tables) {
            if (!findOpenTable(open, table.id)) {
                free.push_back(&table);
            }
        }
        if (free.empty()) {
            continue;
        }
        // The area's name stands here even when there is only one area, so the rows below go
        // without it.
        column->addWidget(sheetSectionHeading(pickI18n(area.area.nameI18n, c.locale), c.list));
        for (const RestaurantTableRow* table : free) {
            column->addWidget(tablePickRow(c, *table, std::nullopt, nullptr));
        }
    }
}

} // namespace

// `now` is taken once, at the opening: a later rebuild brings new bills, but still measures their
// age from that moment. The container is kept by reference and has to outlive the list.
TablesList::TablesList(state::ProviderContainer& container, std::optional<QString> currentTableId, QDateTime now,
    QString timeZone, std::function<void(const TablePick&)> pick, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_current(std::move(currentTableId))
    , m_now(std::move(now))
    , m_timeZone(std::move(timeZone))
    , m_pick(std::move(pick))
{
    // The layout has to exist before the first rebuild, which adds its content through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(posFloorPlanProvider);
    m_subscriber->watch(posOpenTablesProvider);
    // The watches only report changes, so the first content is built by hand.
    rebuild();
}

TablesList::~TablesList() = default;

// Replaces everything under the list with one new content widget, kept in m_content. Each way out
// sets m_content and adds it to the layout, so that the next rebuild finds what it has to take
// away.
void TablesList::rebuild()
{
    if (m_content) {
        ui::retireWidget(m_content, ui::Retire::nameless);
        m_content = nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const state::AsyncValue<std::vector<PlanArea>> planValue = m_container.read(posFloorPlanProvider);
    const state::AsyncValue<OpenTables> openValue = m_container.read(posOpenTablesProvider);
    // Both values are needed: the plan alone does not tell which tables are free, and the bills
    // alone give no areas or seats.
    if (!planValue.hasValue() || !openValue.hasValue()) {
        auto* loading = new ui::LoadingView(texts.commonLoading(), std::chrono::milliseconds(300), this);
        loading->setFixedHeight(kTablesLoadingHeight);
        m_content = loading;
        layout()->addWidget(m_content);
        return;
    }
    const std::vector<PlanArea>& plan = *planValue.valueOrNull();
    // Areas may exist and still hold no table, so this asks for tables and not for an empty plan.
    // The direct sale stays on offer through the button.
    if (tablePickAreas(plan) == 0) {
        m_content = new ui::EmptyState({ .icon = kNoTablesIcon,
                                           .title = texts.tablesPlanEmpty(),
                                           .message = texts.tablesPlanEmptyTill(),
                                           .actionLabel = texts.posTablesDirectSale(),
                                           .onAction =
                                               [this] {
                                                   // A TablePick without an id, the same answer the
                                                   // direct sale row gives.
                                                   if (m_pick) {
                                                       m_pick(TablePick {});
                                                   }
                                               },
                                           .compact = true },
            this);
        m_content->setObjectName(QStringLiteral("pos-tables-empty"));
        layout()->addWidget(m_content);
        return;
    }

    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("pos-tables-sheet"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Lives only until the rows are built. `pick` turns the tapped id into a TablePick and is
    // copied into each row, with this list as the receiver of the taps.
    const TablePickContext context { .texts = texts,
        .theme = theme,
        .locale = texts.localeName(),
        .now = m_now,
        .timeZone = m_timeZone,
        .current = m_current,
        .pick =
            [this](const std::optional<QString>& id) {
                if (m_pick) {
                    m_pick(TablePick { id });
                }
            },
        .list = list,
        .receiver = this };
    addTablePickRows(column, context, plan, *openValue.valueOrNull());
    column->addSpacing(int(theme.text().bodySmall.size));
    m_content = list;
    layout()->addWidget(m_content);
}

// The builder keeps `container` by reference and `context` as a plain pointer, so both have to be
// alive when it runs, and the container for as long as the sheet stands.
void showTablesSheet(QWidget* context, state::ProviderContainer& container, std::optional<QString> currentTableId,
    QDateTime now, QString timeZone, PosDone<TablePick> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.posTablesSheetTitle();
    options.maxWidth = 560;
    options.builder
        = [&container, currentTableId, now, timeZone, context](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // Has to come before the list is made, because TablesList reads its texts already in its
        // constructor.
        adoptContextLanguage(parent, context);
        // Held weakly, so that a tap arriving after the sheet is gone does nothing.
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        auto* list = new TablesList(
            container, currentTableId, now, timeZone,
            [shown](const TablePick& pick) {
                if (shown) {
                    // A list: an empty one is the direct sale, so that it differs from
                    // dismissal.
                    QVariantList value;
                    if (pick.tableId) {
                        value.push_back(*pick.tableId);
                    }
                    shown->close(QVariant(value));
                }
            },
            &parent);
        // Bills opened or settled on another till show up while the cashier is choosing.
        new FastTablePoll(list, container, true);
        return list;
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // A list with one id gives that table, an empty list gives a TablePick without an
              // id, and anything else, such as no value at all, counts as dismissed.
              if (value && value->typeId() == QMetaType::QVariantList) {
                  const QVariantList pick = value->toList();
                  done(TablePick { pick.isEmpty() ? std::nullopt : std::optional<QString>(pick.front().toString()) });
                  return;
              }
              done(std::nullopt);
          });
    // Without a sheet the caller is answered here, just as for a dismissal.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace tarlex::pos
