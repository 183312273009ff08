#include "features/pos/view/products/product_results.h"

#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/stock_lot_providers.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/quick_products.h"
#include "features/pos/view/products/product_results_model.h"
#include "features/pos/view/products/product_tile_delegate.h"
#include "features/pos/view/products/substitutes_sheet.h"
#include "features/pos/view/products/tile_fill_fade.h"
#include "features/pos/view/products/tile_tap_motion.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/frame_clock.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QBackingStore>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTillProducts, "tarlex.pos.products")

namespace tarlex::pos {

namespace {

// How far into a frame the grid's cells may be painted whole: the cart and the keys painted
// after the grid, and the window's copy to the screen, have the rest of the frame.
constexpr std::chrono::milliseconds kFrameCellsBy { 8 };
constexpr int kSideInset = 12;
constexpr int kGridTop = 4;
constexpr int kMoreHintHeight = 28;
constexpr double kGridGap = 8;

bool hasImagePath(const PosProduct& product)
{
    return product.imagePath && !product.imagePath->trimmed().isEmpty();
}

// The list is another one for another search text, category or language.
QVariant listIdentity(const PosFilterKey& filter, const QString& language)
{
    return QStringList { filter.text, filter.categoryId.value_or(QString()),
        filter.categoryId ? QStringLiteral("1") : QStringLiteral("0"), language };
}

} // namespace

ProductResults::ProductResults(state::ProviderContainer& container, ProductResultsInputs inputs, QWidget* parent)
    : ui::AdaptiveListView(parent)
    , m_container(container)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("pos-grid"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // A screen reader's select on a result is its tap; the pointer and the keys never select.
    setSelectionMode(SingleSelection);
    setLeadingSpace(kGridTop);
    setTrailingSpace(m_inputs.bottomInset + 12);
    m_tapMotion = new TileTapMotion(*this, [this] { viewport()->update(); });
    m_fillFade = new TileFillFade(*this, [this] { viewport()->update(); });
    ProductResultsModel::Describe describe;
    describe.name = [this](const PosProduct& product) {
        const AppLocalizations t = ui::catalogueOf(this);
        return tileAccessibleLabel(t, product, t.localeName(), inCartMilli(product.id));
    };
    describe.price = [this](const PosProduct& product) {
        const AppLocalizations t = ui::catalogueOf(this);
        const TilePrice price = tilePriceOf(t, product, true, contextNow(t).now);
        const QString money = tryGetCurrency(m_inputs.currency)
            ? formatMoney(price.amount, m_inputs.currency, ui::moneyLocaleTag(this), SignDisplay::auto_)
            : QString::number(price.amount) + u' ' + m_inputs.currency;
        return price.unitLabel ? money + u' ' + *price.unitLabel : money;
    };
    m_model = new ProductResultsModel([this] { posLoadMore(m_container); }, std::move(describe), this);
    setItemDelegate(new ProductTileDelegate(*this));
    setModel(m_model);
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { tapCell(index.row()); });
    connect(this, &ui::AdaptiveListView::contentScrolled, this, [this] {
        placeOverlays();
        followView();
    });
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(posProductPagesProvider);
    m_subscriber->watch(posStoreHasImagesProvider);
    m_subscriber->watch(posCategoryColorsProvider);
    m_subscriber->watch(posQuickProvider);
    m_subscriber->watch(posCartProvider);
    m_subscriber->watch(productLotsProvider);
    m_subscriber->watch(posStoreDayProvider);
    refresh();
}

ProductResults::~ProductResults() = default;

std::vector<PosProduct> ProductResults::sorted() const
{
    std::vector<PosProduct> copy {};
    copy.reserve(size_t(m_model->rowCount()));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (const PosProduct* product = m_model->productAt(row))
            copy.push_back(*product);
    }
    return copy;
}

int64_t ProductResults::resultCount() const
{
    return m_model->rowCount();
}

int64_t ProductResults::pageRequests() const
{
    return m_model->pageRequests();
}

void ProductResults::setInputs(ProductResultsInputs inputs)
{
    const bool layoutChange = inputs.design != m_inputs.design || inputs.bottomInset != m_inputs.bottomInset
        || inputs.filterEmpty != m_inputs.filterEmpty || inputs.currency != m_inputs.currency
        || static_cast<bool>(inputs.loadImage) != static_cast<bool>(m_inputs.loadImage);
    const bool markChange = inputs.markedIndex != m_inputs.markedIndex;
    const int unmarked = m_inputs.markedIndex;
    m_inputs = std::move(inputs);
    // A new loader may not know what the old one was fetching: pictures on their way are
    // asked for again.
    m_pendingImages.clear();
    // A state view is made from the inputs (its actions above all), so it follows every change.
    if (layoutChange || m_view != View::grid)
        refresh();
    else
        viewport()->update();
    if (markChange && m_view == View::grid) {
        std::vector<int> rows;
        for (const int row : { unmarked, m_inputs.markedIndex }) {
            if (row >= 0 && row < m_model->rowCount())
                rows.push_back(row);
        }
        m_model->productsChanged([&] {
            QSet<QString> ids;
            for (const int row : rows) {
                if (const PosProduct* product = m_model->productAt(row))
                    ids.insert(product->id);
            }
            return ids;
        }());
    }
    reveal(m_inputs.markedIndex);
}

void ProductResults::takePages(const state::AsyncValue<PosProductPages>& pages, const QString& language)
{
    if (!pages.hasValue() || (m_pages && *m_pages == pages.value() && m_language == language))
        return;
    m_pages = pages.value();
    m_language = language;
    m_hasMore = m_pages->hasMore;
    m_model->setPages(*m_pages, language, listIdentity(m_container.read(posFilterKeyProvider), language));
}

void ProductResults::takeCart()
{
    QHash<QString, int64_t> inCart;
    for (const auto& [id, milli] : m_container.read(posCartProvider)->milliByProduct())
        inCart.insert(id, milli);
    QSet<QString> changed;
    for (auto it = inCart.cbegin(); it != inCart.cend(); ++it) {
        if (m_inCart.value(it.key(), 0) != it.value())
            changed.insert(it.key());
    }
    for (auto it = m_inCart.cbegin(); it != m_inCart.cend(); ++it) {
        if (!inCart.contains(it.key()))
            changed.insert(it.key());
    }
    m_inCart = std::move(inCart);
    m_model->productsChanged(changed);
}

void ProductResults::refresh()
{
    const QString language = ui::catalogueOf(this).localeName();
    const state::AsyncValue<PosProductPages> pages = m_container.read(posProductPagesProvider);
    takePages(pages, language);
    const auto images = m_container.read(posStoreHasImagesProvider);
    const bool storeHasImages = images.hasValue() && images.value();
    QHash<QString, QColor> colors = m_inputs.design && m_inputs.design->tint
        ? m_container.read(posCategoryColorsProvider)
        : QHash<QString, QColor>();
    // Shared, not copied: a large catalogue's lots are far more than a frame's worth of copying.
    const auto lots = m_container.read(productLotsProvider);
    SharedLotsByProduct nextLots = lots.hasValue() ? lots.value() : nullptr;
    QString day = m_container.read(posStoreDayProvider);
    // What every tile draws beside its product: a change of it paints every tile again. New
    // lots (read again after every sale) paint only the tiles whose expiry they change; a new
    // page of rows, the cart and the quick list announce their own changes.
    const bool everyTile
        = storeHasImages != m_storeHasImages || colors != m_colors || day != m_day || !nextLots != !m_lots;
    const QSet<QString> expiryChanged = !everyTile && nextLots != m_lots
        ? tileExpiryChanges(m_model->productIds(), *m_lots, *nextLots, day)
        : QSet<QString>();
    m_storeHasImages = storeHasImages;
    m_colors = std::move(colors);
    m_lots = std::move(nextLots);
    m_day = std::move(day);
    std::vector<PosProduct> quick
        = m_inputs.filterEmpty ? m_container.read(posQuickProvider) : std::vector<PosProduct>();
    const bool quickChanged = quick != m_quickProducts;
    m_quickProducts = std::move(quick);
    takeCart();

    if (pages.hasError() && !m_pages) {
        // The cashier gets a plain sentence; what went wrong is for the log.
        qCWarning(lcTillProducts) << "product list failed:" << pages.error()->what();
        showState(View::error);
        return;
    }
    if (!m_pages) {
        showState(View::loading);
        return;
    }
    if (m_model->rowCount() == 0) {
        // A page whose products all lack a price: the next page may have some.
        if (m_hasMore) {
            QTimer::singleShot(0, this, [this] { m_model->fetchMore({}); });
            showState(View::loading);
        } else {
            showState(View::empty);
        }
        return;
    }
    // The strip's place is settled when the grid first shows the quick list loaded: a strip
    // that came or went later (the first sale of a new shop) moved every tile under the
    // pointer. It comes with the grid's next showing (another filter, the till opened anew);
    // while it stands, its chips follow the list, an emptied one keeping its place.
    if (!m_inputs.filterEmpty)
        m_quickPlaceSettled = false;
    const bool keepPlace = m_quickPlaceSettled && !m_quick;
    if (!keepPlace && (quickChanged || (!m_quick && !m_quickProducts.empty()))) {
        const bool hadStrip = m_quick != nullptr;
        delete m_quick;
        m_quick = nullptr;
        if (!m_quickProducts.empty() || (hadStrip && m_quickPlaceSettled)) {
            const auto clock = m_container.read(appClockProvider);
            m_quick = new QuickStrip(m_quickProducts, m_inputs.currency, m_inputs.onProductTap, viewport(),
                [clock] { return clock->nowMillis(); });
            m_quick->show();
        }
    }
    showState(View::grid);
    if (m_inputs.filterEmpty && m_container.read(posQuickItemsProvider).hasValue())
        m_quickPlaceSettled = true;
    if (everyTile)
        viewport()->update();
    else
        m_model->productsChanged(expiryChanged);
    relayout();
    reveal(m_inputs.markedIndex);
}

void ProductResults::showState(View view)
{
    // The loading view keeps its delay running; the other views follow the latest inputs.
    const bool same = view == m_view && view == View::loading && m_stateView;
    const bool shown = view != m_view || m_stateView;
    m_view = view;
    if (view == View::grid) {
        delete m_stateView;
        m_stateView = nullptr;
        // The grid shown again; while it stays, each change paints only what it changes.
        if (shown)
            viewport()->update();
        return;
    }
    delete m_quick;
    m_quick = nullptr;
    m_quickProducts.clear();
    m_quickPlaceSettled = false;
    if (!same)
        showStateView(view);
}

void ProductResults::showStateView(View view)
{
    delete m_stateView;
    const AppLocalizations t = ui::catalogueOf(this);
    if (view == View::loading) {
        m_stateView = new ui::LoadingView(QString(), std::chrono::milliseconds(300), viewport());
        m_stateView->setObjectName(QStringLiteral("pos-results-loading"));
    } else if (view == View::error) {
        m_stateView = new ui::ErrorView(
            t.commonErrorGeneric(), QString(), [this] { m_container.invalidate(posProductPagesProvider); }, viewport());
        m_stateView->setObjectName(QStringLiteral("pos-results-error"));
    } else {
        const bool filtering = static_cast<bool>(m_inputs.onClearSearch);
        ui::EmptyState::Options o;
        o.compact = true;
        o.icon = filtering ? pos_icons::noResults.codePoint : pos_icons::emptyCatalog.codePoint;
        o.title = filtering ? t.posNoProductFound() : t.posNoProducts();
        o.message = filtering ? t.posNoProductFoundHint() : t.posNoProductsHint();
        if (m_inputs.onCreateProduct) {
            o.actionLabel = t.catalogProductsCreate();
            o.actionIcon = pos_icons::plus.codePoint;
            o.onAction = m_inputs.onCreateProduct;
        } else if (filtering) {
            o.actionLabel = t.uiSearchClear();
            o.actionIcon = pos_icons::close.codePoint;
            o.onAction = m_inputs.onClearSearch;
        }
        m_stateView = new ui::EmptyState(o, viewport());
        m_stateView->setObjectName(QStringLiteral("pos-results-empty"));
    }
    m_stateView->setGeometry(viewport()->rect());
    m_stateView->show();
    viewport()->update();
}

int ProductResults::columns() const
{
    return m_metrics ? m_metrics->columns : 1;
}

bool ProductResults::moreHint() const
{
    return m_hasMore || (m_pages && m_pages->pages.size() > 1);
}

int ProductResults::aboveGrid() const
{
    return (m_quick ? QuickStrip::kHeight : 0) + (moreHint() ? kMoreHintHeight : 0);
}

void ProductResults::relayout()
{
    if (m_view != View::grid || !m_inputs.design)
        return;
    const bool images = m_inputs.design->img && m_storeHasImages && m_inputs.loadImage;
    PosDesignMetrics next = PosDesignMetrics::resolve(
        *m_inputs.design, [](double size) { return size; }, images, viewport()->width());
    // The rows keep their heights unless what they are measured by changed.
    const bool measured = m_metrics && m_metrics->design == next.design && m_metrics->images == next.images
        && m_metrics->columns == next.columns && m_metrics->tileWidth == next.tileWidth;
    m_metrics = std::move(next);
    const int minimum = PosDesignMetrics::minCellWidth(*m_inputs.design);
    setLayoutRule({ .fixedForm = m_inputs.design->style == PosTileStyle::row ? ui::ListForm::rows : ui::ListForm::cards,
        .minCardWidth = double(minimum),
        .minRowWidth = double(minimum),
        .maxColumns = 10,
        .gap = kGridGap,
        .inset = kSideInset });
    setLeadingSpace(aboveGrid() + kGridTop);
    setTrailingSpace(m_inputs.bottomInset + 12);
    if (!measured)
        remeasure();
    placeOverlays();
}

std::vector<double> ProductResults::rowHeights() const
{
    std::vector<double> heights;
    const int c = std::max(1, listLayout().columns);
    for (int row = 0; row < m_model->rowCount(); row += c)
        heights.push_back(contentRect(row).height());
    return heights;
}

void ProductResults::followView()
{
    if (m_view != View::grid)
        return;
    const auto [first, count] = cellsInView();
    const int64_t page = count > 0 ? m_model->pageOfRow(int(first)) : -1;
    if (page >= 0)
        m_container.notifier(posPageWindowProvider).show(page);
}

void ProductResults::placeOverlays()
{
    if (m_stateView)
        m_stateView->setGeometry(viewport()->rect());
    if (m_quick)
        m_quick->setGeometry(0, -verticalScrollBar()->value(), viewport()->width(), QuickStrip::kHeight);
}

QRectF ProductResults::cellRect(int64_t index) const
{
    if (m_view != View::grid || !m_metrics || index < 0 || index >= resultCount())
        return {};
    return contentRect(int(index)).translated(0, -verticalScrollBar()->value());
}

int64_t ProductResults::indexAt(const QPointF& point) const
{
    if (m_view != View::grid)
        return -1;
    const QModelIndex index = ui::AdaptiveListView::indexAt(point.toPoint());
    return index.isValid() && cellRect(index.row()).contains(point) ? index.row() : -1;
}

const QImage* ProductResults::imageFor(const QString& path, const QSize& size) const
{
    if (m_broken.contains(path) || !m_inputs.loadImage)
        return nullptr;
    const QString key = path + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
    if (const QImage* cached = m_images.object(key))
        return cached;
    if (m_pendingImages.contains(key))
        return nullptr;
    const QPointer<ProductResults> self(const_cast<ProductResults*>(this));
    std::optional<QImage> image = m_inputs.loadImage(path, size, [self, key] {
        // The picture has come or has failed: the next paint asks again and learns which.
        if (!self)
            return;
        self->m_pendingImages.remove(key);
        self->viewport()->update();
    });
    if (image && image->isNull()) {
        // On its way: the cell keeps the room for it meanwhile.
        m_pendingImages.insert(key);
        return nullptr;
    }
    if (!image) {
        // Not tried again while the grid lives; the row loses its room for the picture.
        qCInfo(lcTillProducts) << "product picture not shown";
        m_broken.insert(path);
        QTimer::singleShot(0, this, [this] { const_cast<ProductResults*>(this)->remeasure(); });
        return nullptr;
    }
    auto* stored = new QImage(std::move(*image));
    m_images.insert(key, stored);
    return m_images.object(key);
}

int64_t ProductResults::substituteCount(const PosProduct& product) const
{
    if (!substitutesMayApply(product))
        return 0;
    const std::optional<SubstituteKey> key = substituteKeyOf(product);
    if (!key)
        return 0;
    if (!m_substituteKeys.contains(*key)) {
        // Watched from the first paint on, so that the count stays current while shown.
        m_substituteKeys.insert(*key);
        m_substituteWatch.push_back(m_container.listen(
            posSubstituteCountProvider(*key), [this](const int64_t*, const int64_t&) { viewport()->update(); }));
    }
    return m_container.read(posSubstituteCountProvider(*key));
}

double ProductResults::cellHeight(int64_t index) const
{
    const PosProduct* product = productAt(index);
    if (!m_metrics)
        return 0;
    // A row of a parked page is measured as a plain cell until its product is back.
    if (!product)
        return m_metrics->heightWithoutImages;
    const bool picture
        = m_metrics->images && hasImagePath(*product) && !m_broken.contains(product->imagePath->trimmed());
    const double strip = showsPharmacyStrip(*product) ? m_metrics->stripLine() : 0.0;
    return (picture ? m_metrics->heightWithImages : m_metrics->heightWithoutImages) + strip;
}

TileCell ProductResults::cellFor(int64_t index) const
{
    TileCell cell;
    if (!productAt(index))
        return cell;
    const PosProduct& product = *productAt(index);
    cell.product = &product;
    cell.currency = m_inputs.currency;
    if (m_lots) {
        if (const auto it = m_lots->find(product.id); it != m_lots->end())
            cell.expiry = TileExpiry::of(&it->second, m_day);
    }
    cell.inCartMilli = m_inCart.value(product.id, 0);
    if (product.categoryId) {
        if (const auto it = m_colors.constFind(*product.categoryId); it != m_colors.constEnd())
            cell.tint = *it;
    }
    cell.substituteCount = substituteCount(product);
    // The search field's marked result, or the keys' current one while the grid has the focus.
    cell.marked = index == m_inputs.markedIndex || (hasFocus() && index == currentIndex().row());
    cell.pressed = index == m_pressedIndex;
    if (m_metrics && m_metrics->images && hasImagePath(product)) {
        const int pad = m_metrics->pad();
        const int side = m_metrics->thumbSide();
        const QSize size = m_metrics->design.style == PosTileStyle::row
            ? QSize(side, side)
            : QSize(
                int(m_metrics->tileWidth - 2 * pad), int((m_metrics->tileWidth - 2 * pad) / m_metrics->aspectRatio()));
        const QString path = product.imagePath->trimmed();
        if (const QImage* image = imageFor(path, size))
            cell.image = *image;
        else if (!m_broken.contains(path) && m_inputs.loadImage)
            cell.image = QImage();
    }
    return cell;
}

TilePaintContext ProductResults::contextNow(const AppLocalizations& texts) const
{
    TilePaintContext context;
    context.theme = &ui::themeOf(this);
    context.texts = &texts;
    context.language = texts.localeName();
    context.localeTag = ui::moneyLocaleTag(this);
    context.metrics = m_metrics ? &*m_metrics : nullptr;
    context.direction = layoutDirection();
    context.row = m_metrics && m_metrics->design.style == PosTileStyle::row;
    const auto clock = m_container.read(appClockProvider);
    context.now = [clock] { return clock->nowMillis(); };
    return context;
}

void ProductResults::paintMoreHint(QPainter& painter) const
{
    const int top = (m_quick ? QuickStrip::kHeight : 0) - verticalScrollBar()->value();
    const QRect hint(kSideInset, top, viewport()->width() - 2 * kSideInset, kMoreHintHeight);
    if (hint.bottom() < 0)
        return;
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QFont font = theme.text().bodySmall.font();
    painter.setFont(font);
    painter.setPen(theme.palette().mutedForeground);
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(hint, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(m_frameTexts->posMoreHint(), Qt::ElideRight, hint.width()));
}

// The "+1" of tapped cards, painted after every cell so that it may leave its tile.
void ProductResults::paintRises(QPainter& painter, int64_t first, int64_t count) const
{
    if (m_frame.row)
        return;
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QFont font = theme.text().bodySmall.withSize(14).withWeight(700).font();
    for (int64_t i = first; i < first + count; ++i) {
        const PosProduct* product = productAt(i);
        if (product && m_tapMotion->rise(product->id))
            m_tapMotion->paintRise(painter, cellRect(i), product->id, theme.palette().primary, font);
    }
}

void ProductResults::paintEvent(QPaintEvent* event)
{
    if (m_view != View::grid || !m_metrics)
        return;
    m_frameTexts = ui::catalogueOf(this);
    m_frame = contextNow(*m_frameTexts);
    // Once for all the cells of the frame.
    m_frame.fonts = tileFontsOf(m_frame);
    m_frameRegion = event->region();
    m_frameWhole = 0;
    m_frameOwedWhole = false;
    {
        QPainter painter(viewport());
        // Painted into the window's backing store (not a grab of the widget): a frame on screen.
        QBackingStore* store = window()->backingStore();
        if (store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice()) {
            m_frameClock.start();
            // The widgets painted before the grid in this frame (the header's and the window's,
            // all of them when the till first shows) leave the cells less time: the frame's
            // whole cells end by kFrameCellsBy into it.
            m_frameCellsWithin = std::min(m_wholeCellsWithin, kFrameCellsBy - ui::timeIntoFrame(*this));
        } else {
            m_frameClock.invalidate();
        }
        m_wholeBeganNs = -1;
        if (moreHint())
            paintMoreHint(painter);
    }
    ui::AdaptiveListView::paintEvent(event);
    m_frameClock.invalidate();
    m_lastFrameCells = { m_frameWhole, int(m_deferred.size()) };
    if (!m_deferred.isEmpty())
        QMetaObject::invokeMethod(this, &ProductResults::paintOwedCells, Qt::QueuedConnection);
    const auto [first, painted] = cellsInView();
    m_fillFade->endFrame();
    {
        QPainter painter(viewport());
        paintRises(painter, first, painted);
    }
    m_lastPainted = { first, painted };
    m_mostPainted = std::max(m_mostPainted, painted);
}

void ProductResults::showEvent(QShowEvent* event)
{
    ui::AdaptiveListView::showEvent(event);
    ui::watchFrames(*this);
}

// The whole pixels within a cell, a pixel inside its edge.
QRect ProductResults::innerRect(const QRectF& cell)
{
    const QRectF inside = cell.adjusted(1, 1, -1, -1);
    return QRect(QPoint(int(std::ceil(inside.left())), int(std::ceil(inside.top()))),
        QPoint(int(std::floor(inside.right())) - 1, int(std::floor(inside.bottom())) - 1));
}

// Queued, so that the input waiting comes before the rest of the cells. By index, where the
// cells are now: a scroll in between moved their bare surfaces with the grid.
void ProductResults::paintOwedCells()
{
    QRegion rest;
    const QRect shown = viewport()->rect();
    for (auto it = m_deferred.begin(); it != m_deferred.end();) {
        // Its inside only: the rim a bare cell shows is the one its whole paint draws, and the
        // neighbours, whose edges the cell's outer pixels may share, are left alone.
        const QRect cell = innerRect(cellRect(*it));
        // Scrolled out of view (or gone with a new search): painted whole when it comes back, as
        // any cell.
        if (*it >= resultCount() || !cell.intersects(shown)) {
            it = m_deferred.erase(it);
            continue;
        }
        rest += cell;
        ++it;
    }
    if (!rest.isEmpty())
        viewport()->update(rest);
}

ProductResults::CellPaint ProductResults::cellPaint(int64_t index, const QRectF& cell) const
{
    // Any pixel of the cell in the region is painted; the region of a neighbour's owed paint
    // (inside its edge, see paintOwedCells) never reaches it.
    if (!m_frameRegion.intersects(cell.toAlignedRect()))
        return CellPaint::none;
    // A grab paints every cell whole and leaves what the screen owes as it was.
    if (!m_frameClock.isValid()) {
        ++m_frameWhole;
        return CellPaint::whole;
    }
    const bool owed = m_deferred.contains(index);
    const int64_t now = m_frameClock.nsecsElapsed();
    if (m_wholeBeganNs >= 0) {
        m_lastWholeNs = now - m_wholeBeganNs;
        m_wholeBeganNs = -1;
    }
    const bool inTime = std::chrono::nanoseconds(now + m_lastWholeNs) <= m_frameCellsWithin;
    // Past the time, still one cell whole a frame, and one owed cell whole a frame, so that every
    // owed cell is painted whole in the end.
    if (inTime || m_frameWhole == 0 || (owed && !m_frameOwedWhole)) {
        ++m_frameWhole;
        if (owed) {
            m_frameOwedWhole = true;
            m_deferred.remove(index);
        }
        m_wholeBeganNs = now;
        return CellPaint::whole;
    }
    m_deferred.insert(index);
    return CellPaint::surface;
}

std::pair<int64_t, int64_t> ProductResults::cellsInView() const
{
    if (m_view != View::grid || !m_metrics)
        return { 0, 0 };
    const auto [first, count] = itemsInView();
    return { first, count };
}

const PosProduct* ProductResults::productAt(int64_t index) const
{
    if (index < 0 || index >= resultCount())
        return nullptr;
    return m_model->productAt(int(index));
}

void ProductResults::resizeEvent(QResizeEvent* event)
{
    ui::AdaptiveListView::resizeEvent(event);
    relayout();
    placeOverlays();
}

} // namespace tarlex::pos
