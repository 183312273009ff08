#include "features/products/list/view/product_list_body.h"

#include "core/catalog/list_logic.h"
#include "core/catalog/unit_text.h"
#include "features/products/list/view/product_row.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/lazy_list.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/state_views.h"
#include "ui/kit_icons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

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
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cell->setMinimumWidth(0);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setParent(cell);
    if (end)
        row->addStretch(1);
    row->addWidget(content, end ? 0 : 1, Qt::AlignVCenter);
    return cell;
}

bool sameUnits(const UnitText& a, const UnitText& b)
{
    return std::equal(a.refs().begin(), a.refs().end(), b.refs().begin(), b.refs().end(),
        [](const StoreUnitRef& x, const StoreUnitRef& y) {
            return x.id == y.id && x.builtinKey == y.builtinKey && x.name == y.name
                && x.allowsDecimal == y.allowsDecimal && x.isActive == y.isActive && x.createdAt == y.createdAt;
        });
}

} // namespace

bool ProductListBodyState::sameAs(const ProductListBodyState& other) const
{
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
    m_state = std::move(state);
    m_units = units;
    if (m_content) {
        ui::retireWidget(m_content);
        m_content = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    if (m_state.view.error) {
        auto* view = new ui::ErrorView(t.commonErrorGeneric(), m_state.errorText, m_actions.retry, this);
        view->setObjectName(QStringLiteral("products-error"));
        m_content = view;
    } else if (!m_state.view.ready) {
        auto* loading = new ui::LoadingView(t.commonLoading(), std::chrono::milliseconds(300), this);
        loading->setObjectName(QStringLiteral("products-loading"));
        m_content = loading;
    } else if (m_state.rows.empty()) {
        m_content = empty();
    } else if (m_state.compact || m_state.selecting) {
        m_content = rows(units);
    } else {
        m_content = table(units);
    }
    layout()->addWidget(m_content);
    m_content->show();
}

QWidget* ProductListBody::rows(const UnitText& units)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("products-rows"));
    QVBoxLayout* column = bareColumn(box, 0);
    auto facts = std::make_shared<const std::vector<ProductRowFacts>>(m_state.rows);
    auto selected = std::make_shared<const std::vector<QString>>(m_state.selected);
    const bool selecting = m_state.selecting;
    state::ProviderContainer* container = &m_container;
    const UnitText unitTexts = units;
    auto tapOf = [this, selecting](const QString& id) {
        return [this, selecting, id] {
            if (selecting) {
                if (m_actions.toggle)
                    m_actions.toggle(id);
            } else if (m_actions.open) {
                m_actions.open(id);
            }
        };
    };
    ui::LazyColumn::Rows rows;
    rows.count = static_cast<int>(facts->size());
    rows.build = [facts, selected, selecting, container, unitTexts, tapOf, this](QWidget& parent, int row) {
        const ProductRowFacts& item = (*facts)[static_cast<size_t>(row)];
        const QString id = item.item.product.id;
        ProductRowTileOptions options;
        options.onTap = tapOf(id);
        options.selecting = selecting;
        options.selected = std::find(selected->begin(), selected->end(), id) != selected->end();
        options.onToggle = [this, id] {
            if (m_actions.toggle)
                m_actions.toggle(id);
        };
        return makeProductRowTile(item, unitTexts, std::move(options), container, &parent);
    };
    rows.identity = [facts](int row) { return QVariant((*facts)[static_cast<size_t>(row)].item.product.id); };
    rows.activate = [facts, tapOf](int row) { tapOf((*facts)[static_cast<size_t>(row)].item.product.id)(); };
    column->addWidget(new ui::LazyColumn(std::move(rows), box));
    column->addSpacing(16);
    const ProductPage& page = *m_state.page;
    auto* pager = new ui::Pager(
        int(page.page), int(page.pages()),
        [this](int chosen) {
            if (m_actions.page)
                m_actions.page(chosen);
        },
        box);
    pager->setObjectName(QStringLiteral("products-pager"));
    column->addWidget(pager);
    return box;
}

QWidget* ProductListBody::table(const UnitText& units)
{
    const AppLocalizations t = ui::catalogueOf(this);
    auto facts = std::make_shared<const std::vector<ProductRowFacts>>(m_state.rows);
    state::ProviderContainer* container = &m_container;
    const bool showCost = m_state.showCost;
    const UnitText unitTexts = units;
    ui::ErasedList list;
    list.columns.push_back({ t.commonProduct(), 5, false });
    list.columns.push_back({ t.commonPrice(), 2, true });
    if (showCost)
        list.columns.push_back({ t.commonCost(), 2, true });
    list.columns.push_back({ t.catalogItemTileStock(), 2, true });
    list.rowCount = static_cast<int>(facts->size());
    list.cell = [facts, container, showCost, unitTexts](QWidget& parent, int row, int column) -> QWidget* {
        const ProductRowFacts& item = (*facts)[static_cast<size_t>(row)];
        if (column == 0)
            return tableCell(makeNameCell(item, container, &parent), false, parent);
        if (column == 1)
            return tableCell(makeRowPrice(item, false, &parent), true, parent);
        if (showCost && column == 2) {
            ProductRowFacts withoutOffer = item;
            withoutOffer.offer.reset();
            return tableCell(makeRowPrice(withoutOffer, true, &parent), true, parent);
        }
        return tableCell(makeRowStock(item, unitTexts, &parent), true, parent);
    };
    list.onTap = [this, facts](int row) {
        if (m_actions.open)
            m_actions.open((*facts)[static_cast<size_t>(row)].item.product.id);
    };
    list.identity = [facts](int row) { return QVariant((*facts)[static_cast<size_t>(row)].item.product.id); };
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("products-table"));
    QVBoxLayout* column = bareColumn(box, 0);
    const ProductPage& page = *m_state.page;
    // Built lazily from the first row: only the rows in view are made.
    for (QWidget* segment : ui::responsiveSliverList(*box, std::move(list),
             { .page = int(page.page),
               .pageCount = int(page.pages()),
               .onPage =
                     [this](int chosen) {
                         if (m_actions.page)
                             m_actions.page(chosen);
                     },
               .lazyFrom = 0 }))
        column->addWidget(segment);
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
        options.title
            = m_state.filter.categoryId && m_state.categoryName && m_state.filter.status == ProductStatusFilter::all
            ? t.catalogEmptyInCategory(*m_state.categoryName)
            : t.catalogEmptyFilter();
        options.actionLabel = t.catalogFilterReset();
        options.onAction = m_actions.clearNarrowing;
        break;
    case ProductsEmptyKind::search: {
        box->setObjectName(QStringLiteral("products-empty-search"));
        const std::optional<CreatePrefill> prefill = createPrefillFor(m_state.filter.query);
        const std::optional<QString> barcode = prefill ? prefill->barcode : std::nullopt;
        const std::optional<QString> name = prefill ? prefill->name : std::nullopt;
        options.icon = barcode ? ui::icons::scanBarcode.codePoint : ui::icons::search.codePoint;
        options.title = barcode ? t.catalogNotFoundBarcode(*barcode) : t.commonNotFound();
        if (!barcode && m_state.canWrite)
            options.message = t.catalogEmptySearch();
        if (m_state.canWrite) {
            options.actionLabel = barcode ? t.catalogCreateWithBarcode()
                : name                    ? t.catalogCreateWithName(shortenedCreateName(*name))
                                          : t.catalogProductsCreate();
            options.actionIcon = ui::icons::plus.codePoint;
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
    if (state->actionButton())
        state->actionButton()->setObjectName(QStringLiteral("products-empty-action"));
    column->addWidget(state);
    if (below)
        column->addWidget(below, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

} // namespace tarlex::product_list
