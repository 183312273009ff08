/*
 * Shows one page of products as tiles or as a table, or else a loading, error or empty view. Data
 * enters through display, which ignores a state that looks the same, feeds new rows to the
 * standing model where it can, and otherwise retires the content and builds it afresh. Both list
 * forms share makeList, whose view calls back into rowWidget for its row widgets. That callback
 * reads m_form, m_state and m_units, so they have to be set before a list is made. Taps and keys
 * leave through m_actions, carrying product ids and not row numbers.
 */
#include "features/products/list/view/product_list_body.h"

#include "core/catalog/list_logic.h"
#include "core/catalog/unit_text.h"
#include "features/products/list/view/product_row.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/state_views.h"
#include "ui/kit_icons.h"
#include "ui/lists/column_heading.h"
#include "ui/lists/column_line.h"
#include "ui/lists/list_model.h"
#include "ui/lists/pager.h"
#include "ui/lists/widget_item_view.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace tarlex::product_list {

namespace {

constexpr char32_t kFilterOffIcon = 0xE3B5; // funnel-x

QVBoxLayout* bareColumn(QWidget* box, int spacing)
{
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A table cell that takes its column's share whatever its content asks for; a number stands
// at the cell's end.
QWidget* tableCell(QWidget* content, bool end, QWidget& parent)
{
    auto* cell = new QWidget(&parent);
    // The Ignored policy drops the content's width hint, so a long product name cannot widen its
    // cell and push the line out of step with the heading.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cell->setMinimumWidth(0);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setParent(cell);
    if (end)
        row->addStretch(1);
    // An end cell gives the slack to the stretch before it and keeps the content at its own width;
    // otherwise the content itself takes the full width.
    row->addWidget(content, end ? 0 : 1, Qt::AlignVCenter);
    return cell;
}

bool sameUnits(const UnitText& a, const UnitText& b)
{
    // The form of std::equal with both ends also tells lists of different length apart. Order
    // counts: the same units in another order are a difference, which costs a rebuild.
    return std::equal(a.refs().begin(), a.refs().end(), b.refs().begin(), b.refs().end(),
        [](const StoreUnitRef& x, const StoreUnitRef& y) {
            return x.id == y.id && x.builtinKey == y.builtinKey && x.name == y.name
                && x.allowsDecimal == y.allowsDecimal && x.isActive == y.isActive && x.createdAt == y.createdAt;
        });
}

} // namespace

// Whatever the body comes to show from its state has to be compared here, or display will skip an
// update that changes nothing else.
bool ProductListBodyState::sameAs(const ProductListBodyState& other) const
{
    // Of the page only its number and the number of pages matter, since the rows are compared on
    // their own. Page 2 of 5 with a new expired count is still the same; a missing page counts as
    // 0 of 0.
    const auto paging = [](const std::optional<ProductPage>& page) {
        return page ? std::pair<int64_t, int64_t>(page->page, page->pages()) : std::pair<int64_t, int64_t>(0, 0);
    };
    return view == other.view && rows == other.rows && paging(page) == paging(other.page)
        && filter.query == other.filter.query && filter.categoryId == other.filter.categoryId
        && filter.status == other.filter.status && categoryName == other.categoryName && errorText == other.errorText
        && compact == other.compact && selecting == other.selecting && selected == other.selected
        && canWrite == other.canWrite && canImport == other.canImport && showCost == other.showCost;
}

ProductListBody::ProductListBody(state::ProviderContainer& container, ProductListBodyActions actions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("products-body"));
    bareColumn(this, 0)->setContentsMargins(0, 0, 0, 24);
}

void ProductListBody::display(ProductListBodyState state, const UnitText& units)
{
    // A change elsewhere (the clock, a provider the rows do not show) builds nothing again.
    if (m_content && state.sameAs(m_state) && sameUnits(units, m_units))
        return;
    // Other rows in the same form, units and columns go into the list standing: its current
    // row, the keys and what is built of the rows that stay are kept.
    const Form form = formOf(state);
    // The comparison needs the old m_state and m_units, so it stands before both are overwritten.
    // The cost column takes part because the heading and the cells are built for a fixed set of
    // columns.
    const bool keep = m_rowsView && form != Form::none && form == m_form && sameUnits(units, m_units)
        && state.showCost == m_state.showCost;
    m_state = std::move(state);
    m_units = units;
    if (keep) {
        // The model takes the new rows first, then the pager is renewed if its numbers changed.
        // The content widget stays, so neither layout nor start row is touched.
        m_rowsModel->setRows(listRows());
        keepPager();
        return;
    }
    if (m_content) {
        ui::retireWidget(m_content);
        m_content = nullptr;
    }
    // These pointers lead into the content just retired. They are cleared at once because keys,
    // activate and the queued key handler use null as the sign that no list stands.
    m_form = Form::none;
    m_rowsModel = nullptr;
    m_rowsView = nullptr;
    m_pager = nullptr;
    const AppLocalizations t = ui::catalogueOf(this);
    // An error wins over a page that is not ready. Form::none covers both, so by the time it is
    // tested below it can only mean a ready view without rows or without a page.
    if (m_state.view.error) {
        auto* view = new ui::ErrorView(t.commonErrorGeneric(), m_state.errorText, m_actions.retry, this);
        view->setObjectName(QStringLiteral("products-error"));
        m_content = view;
    } else if (!m_state.view.ready) {
        auto* loading = new ui::LoadingView(t.commonLoading(), std::chrono::milliseconds(300), this);
        loading->setObjectName(QStringLiteral("products-loading"));
        m_content = loading;
    } else if (form == Form::none) {
        m_content = empty();
    } else if (form == Form::rows) {
        m_content = rows();
    } else {
        m_content = table();
    }
    layout()->addWidget(m_content);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_content->show();
    applyStart();
}

ProductListKeys ProductListBody::keys() const
{
    ProductListKeys keys;
    if (!m_rowsView || !m_rowsModel)
        return keys;
    // With no current row, or one the model does not know, currentId stays empty, and applyStart
    // takes that as nothing to restore.
    if (const ProductListRow* item = m_rowsModel->itemAt(m_rowsView->currentIndex().row()))
        keys.currentId = item->facts.item.product.id;
    keys.focused = m_rowsView->hasFocus();
    return keys;
}

void ProductListBody::applyStart()
{
    // While no list stands, as during loading, the wanted start is kept for a later display.
    if (!m_rowsView || m_startAt.currentId.isEmpty())
        return;
    // The start is used up by the first list that appears, even if the product is not in it, so a
    // later rebuild does not jump back to an old row.
    const ProductListKeys keys = std::exchange(m_startAt, {});
    const int row = m_rowsModel->rowOf(keys.currentId);
    if (row < 0)
        return;
    // NoUpdate moves the current row without selecting it. Focus follows afterwards, and only if
    // the list had it when the keys were taken.
    m_rowsView->selectionModel()->setCurrentIndex(m_rowsModel->index(row), QItemSelectionModel::NoUpdate);
    if (keys.focused)
        m_rowsView->setFocus(Qt::OtherFocusReason);
}

ProductListBody::Form ProductListBody::formOf(const ProductListBodyState& state) const
{
    // A missing page counts as no list because keepPager dereferences the page unchecked.
    if (state.view.error || !state.view.ready || state.rows.empty() || !state.page)
        return Form::none;
    // Choosing rows uses the tile form even on a wide screen: compact false with selecting true
    // gives rows, both false gives the table.
    return state.compact || state.selecting ? Form::rows : Form::table;
}

std::vector<ProductListRow> ProductListBody::listRows() const
{
    std::vector<ProductListRow> rows;
    rows.reserve(m_state.rows.size());
    for (const ProductRowFacts& facts : m_state.rows) {
        ProductListRow row;
        row.facts = facts;
        row.selecting = m_state.selecting;
        // Ids left in the selected list have no effect once choosing is over, since the flag is
        // set only while selecting.
        row.selected = m_state.selecting
            && std::find(m_state.selected.begin(), m_state.selected.end(), facts.item.product.id)
                != m_state.selected.end();
        rows.push_back(std::move(row));
    }
    // The last row is marked so that its table line is told to leave out the divider: of three
    // rows only the third has it set. The check keeps back() from being called on an empty vector.
    if (!rows.empty())
        rows.back().last = true;
    return rows;
}

ui::WidgetItemView* ProductListBody::makeList(QWidget& box, int gap)
{
    // The model belongs to the box it serves and goes with it when the content is retired. Its
    // second function gives the product id as the row's key, which is what rowOf looks up.
    m_rowsModel = new ProductRowsModel(
        [](const ProductListRow& row, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return row.facts.name;
            case Qt::CheckStateRole:
                // A check state is reported only while choosing; outside it the empty value tells
                // views and assistive tools that the row has no check mark.
                if (row.selecting)
                    return row.selected ? Qt::Checked : Qt::Unchecked;
                return {};
            default:
                return {};
            }
        },
        [](const ProductListRow& row) { return row.facts.item.product.id; }, &box);
    m_rowsModel->setRows(listRows());
    auto* view = new ui::WidgetItemView(&box, gap);
    view->setObjectName(QStringLiteral("products-list"));
    view->setAccessibleName(ui::catalogueOf(this).catalogProductsTitle());
    view->setModel(m_rowsModel);
    view->setMake([this](QWidget* parent, const QModelIndex& index) { return rowWidget(parent, index.row()); });
    // The screen's search field hands the arrow keys to the rows; Space and Enter open the
    // current row, or choose it while choosing.
    ui::joinKeyboardList(*view);
    connect(view, &ui::AdaptiveListView::keyActivated, this, [this](const QModelIndex& index) {
        // On the next turn: what opens may take the list away.
        const ProductListRow* item = m_rowsModel ? m_rowsModel->itemAt(index.row()) : nullptr;
        // The id is kept instead of the row because the rows may change before the timer fires. If
        // the product moved from row 3 to row 5, row 5 is activated; if the list has gone by then,
        // nothing happens.
        const QString id = item ? item->facts.item.product.id : QString();
        QTimer::singleShot(0, this, [this, id] {
            if (m_rowsModel)
                activate(m_rowsModel->rowOf(id));
        });
    });
    // The list is as tall as its rows: the page around it scrolls to the current one.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [view](const QModelIndex& current) {
        // A current row set without focus, as applyStart does before its setFocus, leaves the page
        // where it is; moves made while the list has focus scroll to the row.
        if (current.isValid() && view->hasFocus())
            ui::revealItemRow(*view, current, true);
    });
    m_rowsView = view;
    return view;
}

void ProductListBody::activate(int row) const
{
    const ProductListRow* item = m_rowsModel ? m_rowsModel->itemAt(row) : nullptr;
    if (!item)
        return;
    // The id is copied before the callback runs, because the callback may lead to new rows and
    // leave item pointing at nothing.
    const QString id = item->facts.item.product.id;
    if (item->selecting) {
        if (m_actions.toggle)
            m_actions.toggle(id);
    } else if (m_actions.open) {
        m_actions.open(id);
    }
}

// The heading and the table lines both take their columns from here. The order has to match the
// addCell calls in rowWidget: product, price, cost if shown, stock.
std::vector<ui::TableColumn> ProductListBody::tableColumns() const
{
    const AppLocalizations t = ui::catalogueOf(this);
    std::vector<ui::TableColumn> columns;
    columns.push_back({ t.commonProduct(), 5, false });
    columns.push_back({ t.commonPrice(), 2, true });
    if (m_state.showCost)
        columns.push_back({ t.commonCost(), 2, true });
    columns.push_back({ t.catalogItemTileStock(), 2, true });
    return columns;
}

QWidget* ProductListBody::rowWidget(QWidget* parent, int row) const
{
    const ProductListRow* item = m_rowsModel ? m_rowsModel->itemAt(row) : nullptr;
    if (!item)
        return nullptr;
    const QString id = item->facts.item.product.id;
    // The handlers share the body's callbacks through this pointer instead of copying them. The
    // rows are descendants of the body, so m_actions is there for as long as they are.
    const ProductListBodyActions* actions = &m_actions;
    if (m_form == Form::rows) {
        ProductRowTileOptions options;
        // The handlers capture this flag and the id by value, not item, because a later setRows
        // may replace the model's rows.
        const bool selecting = item->selecting;
        options.onTap = [actions, selecting, id] {
            if (selecting) {
                if (actions->toggle)
                    actions->toggle(id);
            } else if (actions->open) {
                actions->open(id);
            }
        };
        options.selecting = selecting;
        options.selected = item->selected;
        options.onToggle = [actions, id] {
            if (actions->toggle)
                actions->toggle(id);
        };
        return makeProductRowTile(item->facts, m_units, std::move(options), &m_container, parent);
    }
    // One line of the table: its cells where the heading stands the columns.
    auto* line = new ui::ColumnLine(
        tableColumns(), !item->last,
        [actions, id] {
            if (actions->open)
                actions->open(id);
        },
        parent);
    // The name carries the position, not the product: the first line is list-row-0 whatever it
    // shows.
    line->setObjectName(QStringLiteral("list-row-%1").arg(row));
    line->addCell(tableCell(makeNameCell(item->facts, &m_container, line), false, *line));
    line->addCell(tableCell(makeRowPrice(item->facts, false, line), true, *line));
    if (m_state.showCost) {
        // The cost cell reuses makeRowPrice on a copy without the offer, so that an offer bears on
        // the price cell alone.
        ProductRowFacts withoutOffer = item->facts;
        withoutOffer.offer.reset();
        line->addCell(tableCell(makeRowPrice(withoutOffer, true, line), true, *line));
    }
    line->addCell(tableCell(makeRowStock(item->facts, m_units, line), true, *line));
    return line;
}

// Needs m_state.page to be set and m_content to be the box of the current list. The numbers shown
// are remembered as properties on the pager: page 2 of 5 again keeps it, while page 3 of 5 or 2 of
// 6 replaces it.
void ProductListBody::keepPager()
{
    const ProductPage& page = *m_state.page;
    const int shown = int(page.page);
    const int pages = int(page.pages());
    if (m_pager && m_pager->property("page").toInt() == shown && m_pager->property("pages").toInt() == pages)
        return;
    // The cast holds because the callers that set m_content for this, rows and table, both lay out
    // their box with bareColumn.
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    if (m_pager)
        ui::retireFromLayout(*column, m_pager, ui::Retire::nameless);
    m_pager = new ui::Pager(
        shown, pages,
        [this](int chosen) {
            if (m_actions.page)
                m_actions.page(chosen);
        },
        m_content);
    m_pager->setObjectName(QStringLiteral("products-pager"));
    m_pager->setProperty("page", shown);
    m_pager->setProperty("pages", pages);
    // The pager is the last item of the column, so a replacement added at the end lands in the
    // same place, below the spacing.
    column->addWidget(m_pager);
    m_pager->show();
}

QWidget* ProductListBody::rows()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("products-rows"));
    QVBoxLayout* column = bareColumn(box, 0);
    // Set before makeList because rowWidget chooses between tile and table line by m_form, and the
    // view may ask for rows as soon as it has its model.
    m_form = Form::rows;
    column->addWidget(makeList(*box, 2));
    column->addSpacing(16);
    // keepPager finds the column through m_content, so the box is stored here already and not just
    // when display receives it as the result.
    m_content = box;
    keepPager();
    return box;
}

QWidget* ProductListBody::table()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("products-table"));
    QVBoxLayout* column = bareColumn(box, 0);
    m_form = Form::table;
    // The table's card: the column heads over the rows.
    auto* card = new ui::TableSurface(box);
    card->setObjectName(QStringLiteral("products-table-card"));
    QVBoxLayout* inside = bareColumn(card, 0);
    inside->addWidget(new ui::ColumnHeading(tableColumns(), card));
    // The list is a child of the card with no gap between its rows; the pager goes into the outer
    // column and so stands outside the card.
    inside->addWidget(makeList(*card, 0));
    column->addWidget(card);
    column->addSpacing(16);
    m_content = box;
    keepPager();
    return box;
}

QWidget* ProductListBody::empty()
{
    const AppLocalizations t = ui::catalogueOf(this);
    auto* box = new QWidget(this);
    QVBoxLayout* column = bareColumn(box, 8);
    column->addSpacing(24);
    ui::EmptyState::Options options;
    const ProductsEmptyKind kind = productsEmptyKind(m_state.view, m_state.filter);
    QWidget* below = nullptr;
    switch (kind) {
    case ProductsEmptyKind::catalog:
        box->setObjectName(QStringLiteral("products-empty-catalog"));
        options.icon = ui::icons::package.codePoint;
        options.title = t.catalogEmptyTitle();
        options.message = m_state.canWrite ? t.catalogEmptyOwner() : t.catalogEmptyCashier();
        if (m_state.canWrite) {
            options.actionLabel = t.catalogProductsCreate();
            options.actionIcon = ui::icons::plus.codePoint;
            options.onAction = [this] {
                if (m_actions.create)
                    m_actions.create(std::nullopt, std::nullopt);
            };
        }
        // EmptyState carries a single action, taken by creating a product, so import gets a button
        // of its own below. The two rights are checked apart: a member may have either one, both
        // or neither.
        if (m_state.canImport) {
            auto* import = new ui::AppButton({ .label = t.backupImportButton(),
                                                 .onPressed = m_actions.import,
                                                 .variant = ui::AppButtonVariant::tertiary },
                box);
            import->setObjectName(QStringLiteral("products-import"));
            below = import;
        }
        break;
    case ProductsEmptyKind::narrowed:
        box->setObjectName(QStringLiteral("products-empty-filter"));
        options.icon = kFilterOffIcon;
        // The category is named only when it is the sole reason for the empty list. With a status
        // filter on top of it the general text is used, since the category itself may well hold
        // products.
        options.title
            = m_state.filter.categoryId && m_state.categoryName && m_state.filter.status == ProductStatusFilter::all
            ? t.catalogEmptyInCategory(*m_state.categoryName)
            : t.catalogEmptyFilter();
        options.actionLabel = t.catalogFilterReset();
        options.onAction = m_actions.clearNarrowing;
        break;
    case ProductsEmptyKind::search: {
        box->setObjectName(QStringLiteral("products-empty-search"));
        // The query decides what a new product would start with. Without a prefill both values are
        // empty and the action is a plain create.
        const std::optional<CreatePrefill> prefill = createPrefillFor(m_state.filter.query);
        const std::optional<QString> barcode = prefill ? prefill->barcode : std::nullopt;
        const std::optional<QString> name = prefill ? prefill->name : std::nullopt;
        options.icon = barcode ? ui::icons::scanBarcode.codePoint : ui::icons::search.codePoint;
        options.title = barcode ? t.catalogNotFoundBarcode(*barcode) : t.commonNotFound();
        if (!barcode && m_state.canWrite)
            options.message = t.catalogEmptySearch();
        if (m_state.canWrite) {
            // A barcode takes precedence over a name in the label. The name is shortened for the
            // button only; the handler below passes it on in full.
            options.actionLabel = barcode ? t.catalogCreateWithBarcode()
                : name                    ? t.catalogCreateWithName(shortenedCreateName(*name))
                                          : t.catalogProductsCreate();
            options.actionIcon = ui::icons::plus.codePoint;
            // Both values are captured by copy, so a click creates from the query this view was
            // built for, whatever m_state holds by then.
            options.onAction = [this, barcode, name] {
                if (m_actions.create)
                    m_actions.create(barcode, name);
            };
        }
        auto* clear = new ui::AppButton({ .label = t.catalogSearchClear(),
                                            .onPressed = m_actions.clearSearch,
                                            .variant = ui::AppButtonVariant::tertiary },
            box);
        clear->setObjectName(QStringLiteral("search-clear"));
        below = clear;
        break;
    }
    }
    auto* state = new ui::EmptyState(std::move(options), box);
    state->setObjectName(QStringLiteral("products-empty"));
    // The button can be missing, as in an empty catalogue for a member who may not write, where no
    // action was set.
    if (state->actionButton())
        state->actionButton()->setObjectName(QStringLiteral("products-empty-action"));
    column->addWidget(state);
    if (below)
        column->addWidget(below, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, so the message stays near the top instead of being
    // spread over the box.
    column->addStretch(1);
    return box;
}

} // namespace tarlex::product_list
