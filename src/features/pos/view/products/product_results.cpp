#include "features/pos/view/products/product_results.h"

#include "core/i18n_field.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/lot_providers.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/quick_products.h"
#include "features/pos/view/paint/pos_icons.h"
#include "features/pos/view/products/product_results_accessible.h"
#include "features/pos/view/products/product_tile.h"
#include "features/pos/view/products/substitutes_sheet.h"
#include "features/pos/view/products/tile_fill_fade.h"
#include "features/pos/view/products/tile_tap_motion.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTillProducts, "tarlex.pos.products")

namespace tarlex::pos {

namespace {

// Appends pages `from` … of `pages`, each sorted on its own, skipping ids already in `seen`.
void appendSortedPages(std::vector<const PosProduct*>& into, QSet<QString>& seen, const PosProductPages& pages,
    size_t from, const QString& language)
{
    for (size_t p = from; p < pages.pages.size(); ++p) {
        const std::vector<PosProduct>& page = pages.pages[p].products();
        std::vector<std::pair<QString, const PosProduct*>> keyed;
        keyed.reserve(page.size());
        for (const PosProduct& product : page)
            keyed.emplace_back(pickI18n(product.nameI18n, language).toLower(), &product);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, product] : keyed) {
            if (seen.contains(product->id))
                continue;
            seen.insert(product->id);
            into.push_back(product);
        }
    }
}

} // namespace

namespace {

constexpr int kSideInset = 12;
constexpr int kGridTop = 4;
constexpr int kMoreHintHeight = 28;

bool hasImagePath(const PosProduct& product)
{
    return product.imagePath && !product.imagePath->trimmed().isEmpty();
}

} // namespace

ProductResults::ProductResults(state::ProviderContainer& container, ProductResultsInputs inputs, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_container(container)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("pos-grid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(40);
    m_tapMotion = new TileTapMotion(*this, [this] { viewport()->update(); });
    m_fillFade = new TileFillFade(*this, [this] { viewport()->update(); });
    installProductResultsAccessibility();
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
    copy.reserve(m_sorted.size());
    for (const PosProduct* product : m_sorted)
        copy.push_back(*product);
    return copy;
}

void ProductResults::setInputs(ProductResultsInputs inputs)
{
    const bool layoutChange = inputs.design != m_inputs.design || inputs.bottomInset != m_inputs.bottomInset
        || inputs.filterEmpty != m_inputs.filterEmpty || inputs.currency != m_inputs.currency
        || static_cast<bool>(inputs.loadImage) != static_cast<bool>(m_inputs.loadImage);
    m_inputs = std::move(inputs);
    // A state view is made from the inputs (its actions above all), so it follows every change.
    if (layoutChange || m_view != View::grid)
        refresh();
    else
        viewport()->update();
    reveal(m_inputs.markedIndex);
}

void ProductResults::refresh()
{
    const QString language = ui::catalogueOf(this).localeName();
    const state::AsyncValue<PosProductPages> pages = m_container.read(posProductPagesProvider);
    if (pages.hasValue() && (!m_pages || *m_pages != pages.value() || m_language != language)) {
        const PosProductPages& next = pages.value();
        // Paging on only adds pages: the ones already sorted keep their order, so only the
        // new pages are sorted and appended. The sorted list points into the pages, so only
        // the very same pages count as kept.
        const bool extends = m_pages && m_language == language && next.pages.size() > m_pages->pages.size()
            && std::equal(m_pages->pages.begin(), m_pages->pages.end(), next.pages.begin(),
                [](const PosProductPage& a, const PosProductPage& b) { return a.sameAs(b); });
        if (!extends) {
            m_sorted.clear();
            m_sortedIds.clear();
        }
        appendSortedPages(m_sorted, m_sortedIds, next, extends ? m_pages->pages.size() : 0, language);
        m_pages = next;
        m_language = language;
        m_hasMore = m_pages->hasMore;
        m_loading = m_pages->loadingMore;
    }
    const auto images = m_container.read(posStoreHasImagesProvider);
    m_storeHasImages = images.hasValue() && images.value();
    m_colors = m_inputs.design && m_inputs.design->tint ? m_container.read(posCategoryColorsProvider)
                                                        : QHash<QString, QColor>();
    std::vector<PosProduct> quick
        = m_inputs.filterEmpty ? m_container.read(posQuickProvider) : std::vector<PosProduct>();
    const bool quickChanged = quick != m_quickProducts;
    m_quickProducts = std::move(quick);
    m_inCart.clear();
    for (const auto& [id, milli] : m_container.read(posCartProvider)->milliByProduct())
        m_inCart.insert(id, milli);
    const auto lots = m_container.read(productLotsProvider);
    m_lots = lots.hasValue() ? lots.value() : LotsByProduct();
    m_day = m_container.read(posStoreDayProvider);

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
    if (m_sorted.empty()) {
        if (m_hasMore) {
            scheduleLoad();
            showState(View::loading);
        } else {
            showState(View::empty);
        }
        return;
    }
    if (quickChanged || (!m_quick && !m_quickProducts.empty())) {
        delete m_quick;
        m_quick = nullptr;
        if (!m_quickProducts.empty()) {
            m_quick = new QuickStrip(m_quickProducts, m_inputs.currency, m_inputs.onProductTap, viewport());
            m_quick->show();
        }
    }
    showState(View::grid);
    relayout();
    reveal(m_inputs.markedIndex);
    QTimer::singleShot(0, this, [this] { checkPaging(); });
}

void ProductResults::showState(View view)
{
    // The loading view keeps its delay running; the other views follow the latest inputs.
    const bool same = view == m_view && view == View::loading && m_stateView;
    m_view = view;
    if (view == View::grid) {
        delete m_stateView;
        m_stateView = nullptr;
        viewport()->update();
        return;
    }
    delete m_quick;
    m_quick = nullptr;
    m_quickProducts.clear();
    m_rowHeights.clear();
    m_layout.reset();
    verticalScrollBar()->setRange(0, 0);
    if (same)
        return;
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

int ProductResults::aboveGrid() const
{
    const bool moreHint = m_hasMore || (m_pages && m_pages->pages.size() > 1);
    return (m_quick ? QuickStrip::kHeight : 0) + (moreHint ? kMoreHintHeight : 0);
}

void ProductResults::relayout()
{
    if (m_view != View::grid || !m_inputs.design)
        return;
    const int width = viewport()->width();
    const bool images = m_inputs.design->img && m_storeHasImages && m_inputs.loadImage;
    m_metrics = PosDesignMetrics::resolve(
        *m_inputs.design, [](double size) { return size; }, images, width);
    const int c = std::max(1, m_metrics->columns);
    const int64_t n = int64_t(m_sorted.size());
    const int64_t rows = (n + c - 1) / c;
    m_rowHeights.assign(size_t(rows), m_metrics->heightWithoutImages);
    if (m_metrics->images) {
        for (int64_t i = 0; i < n; ++i) {
            const PosProduct& product = *m_sorted[size_t(i)];
            if (hasImagePath(product) && !m_broken.contains(product.imagePath->trimmed()))
                m_rowHeights[size_t(i / c)] = m_metrics->heightWithImages;
        }
    }
    m_layout = std::make_unique<PosRowsLayout>(c, std::max(0, width - 2 * kSideInset), m_rowHeights,
        m_metrics->heightWithImages, layoutDirection() == Qt::RightToLeft);
    const int range = std::max(0, int(std::ceil(contentHeight())) - viewport()->height());
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(viewport()->height());
    placeOverlays();
    viewport()->update();
}

double ProductResults::contentHeight() const
{
    if (!m_layout)
        return 0;
    return aboveGrid() + kGridTop + m_layout->extentFor(int64_t(m_sorted.size())) + m_inputs.bottomInset + 12;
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
    if (!m_layout || index < 0 || index >= int64_t(m_sorted.size()))
        return {};
    const PosRowsLayout::Cell cell = m_layout->cellOf(index);
    const double top = aboveGrid() + kGridTop + cell.top - verticalScrollBar()->value();
    return { kSideInset + cell.left, top, cell.width, cell.height };
}

int64_t ProductResults::indexAt(const QPointF& point) const
{
    if (!m_layout || m_sorted.empty())
        return -1;
    const double y = point.y() + verticalScrollBar()->value() - aboveGrid() - kGridTop;
    if (y < 0)
        return -1;
    const int64_t row = m_layout->rowAt(y);
    for (int64_t i = row * m_layout->columns(); i < (row + 1) * m_layout->columns(); ++i) {
        if (cellRect(i).contains(point))
            return i;
    }
    return -1;
}

const QImage* ProductResults::imageFor(const QString& path, const QSize& size) const
{
    if (m_broken.contains(path) || !m_inputs.loadImage)
        return nullptr;
    const QString key = path + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
    if (const QImage* cached = m_images.object(key))
        return cached;
    std::optional<QImage> image = m_inputs.loadImage(path, size);
    if (!image || image->isNull()) {
        // Not tried again while the grid lives; the row loses its room for the picture.
        qCInfo(lcTillProducts) << "product picture not shown";
        m_broken.insert(path);
        QTimer::singleShot(0, this, [this] { const_cast<ProductResults*>(this)->relayout(); });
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

TileCell ProductResults::cellFor(int64_t index) const
{
    const PosProduct& product = *m_sorted[size_t(index)];
    TileCell cell;
    cell.product = &product;
    cell.currency = m_inputs.currency;
    if (const auto it = m_lots.find(product.id); it != m_lots.end())
        cell.expiry = TileExpiry::of(&it->second, m_day);
    cell.inCartMilli = m_inCart.value(product.id, 0);
    if (product.categoryId) {
        if (const auto it = m_colors.constFind(*product.categoryId); it != m_colors.constEnd())
            cell.tint = *it;
    }
    cell.substituteCount = substituteCount(product);
    cell.marked = index == m_inputs.markedIndex;
    cell.pressed = index == m_pressedIndex;
    if (m_metrics && m_metrics->images && hasImagePath(product)) {
        const int pad = m_metrics->pad();
        const int side = m_metrics->thumbSide();
        const QSize size = m_metrics->design.style == PosTileStyle::row
            ? QSize(side, side)
            : QSize(
                int(m_metrics->tileWidth - 2 * pad), int((m_metrics->tileWidth - 2 * pad) / m_metrics->aspectRatio()));
        if (const QImage* image = imageFor(product.imagePath->trimmed(), size))
            cell.image = *image;
    }
    return cell;
}

void ProductResults::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (m_view != View::grid || !m_layout || !m_metrics)
        return;
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const AppLocalizations t = ui::catalogueOf(this);
    const int scroll = verticalScrollBar()->value();
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    const bool moreHint = m_hasMore || (m_pages && m_pages->pages.size() > 1);
    if (moreHint) {
        const int top = (m_quick ? QuickStrip::kHeight : 0) - scroll;
        const QRect hint(kSideInset, top, viewport()->width() - 2 * kSideInset, kMoreHintHeight);
        if (hint.bottom() >= 0) {
            const QFont font = theme.text().bodySmall.font();
            painter.setFont(font);
            painter.setPen(theme.palette().mutedForeground);
            painter.setLayoutDirection(layoutDirection());
            painter.drawText(hint, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                QFontMetrics(font).elidedText(t.posMoreHint(), Qt::ElideRight, hint.width()));
        }
    }

    TilePaintContext context;
    context.theme = &theme;
    context.texts = &t;
    context.language = t.localeName();
    context.localeTag = ui::moneyLocaleTag(this);
    context.metrics = &*m_metrics;
    context.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    context.row = m_metrics->design.style == PosTileStyle::row;
    const auto clock = m_container.read(appClockProvider);
    context.now = [clock] { return clock->nowMillis(); };

    const auto [first, painted] = cellsInView();
    // Cards dip when pressed and send up a "+1", painted last so that it may leave its tile.
    const bool card = !context.row;
    std::vector<std::pair<QRectF, const PosProduct*>> rising;
    for (int64_t i = first; i < first + painted; ++i) {
        const QRectF cell = cellRect(i);
        TileCell data = cellFor(i);
        const QString& id = data.product->id;
        data.colors = m_fillFade->shown(id, tileColorsOf(theme.palette(), data.tint, data.inCartMilli > 0));
        const double scale = card ? m_tapMotion->scale(id) : 1;
        if (scale != 1) {
            painter.save();
            painter.translate(cell.center());
            painter.scale(scale, scale);
            painter.translate(-cell.center());
        }
        paintTileCell(painter, cell, data, context);
        if (scale != 1)
            painter.restore();
        if (card && m_tapMotion->rise(id))
            rising.emplace_back(cell, data.product);
    }
    m_fillFade->endFrame();
    if (!rising.empty()) {
        const QFont font = theme.text().bodySmall.withSize(14).withWeight(700).font();
        for (const auto& [cell, product] : rising)
            m_tapMotion->paintRise(painter, cell, product->id, theme.palette().primary, font);
    }
    m_lastPainted = { first, painted };
    m_mostPainted = std::max(m_mostPainted, painted);
    QTimer::singleShot(0, this, [this] { checkPaging(); });
}

std::pair<int64_t, int64_t> ProductResults::cellsInView() const
{
    if (m_view != View::grid || !m_layout || m_sorted.empty())
        return { 0, 0 };
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    const double gridTop = aboveGrid() + kGridTop;
    const int64_t n = int64_t(m_sorted.size());
    int64_t first = std::min(n, m_layout->minIndexFor(std::max(0.0, scroll - gridTop)));
    int64_t last = std::min(n - 1, m_layout->maxIndexFor(std::max(0.0, scroll + height - gridTop)));
    // The rows at both ends may stand just outside the viewport.
    while (first <= last && (cellRect(first).bottom() < 0 || cellRect(first).top() > height))
        ++first;
    while (last >= first && (cellRect(last).bottom() < 0 || cellRect(last).top() > height))
        --last;
    return { first, std::max<int64_t>(0, last - first + 1) };
}

const PosProduct* ProductResults::productAt(int64_t index) const
{
    if (index < 0 || index >= int64_t(m_sorted.size()))
        return nullptr;
    return m_sorted[size_t(index)];
}

void ProductResults::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    placeOverlays();
}

void ProductResults::scrollContentsBy(int, int)
{
    placeOverlays();
    viewport()->update();
    checkPaging();
}

void ProductResults::checkPaging()
{
    if (m_view != View::grid || !m_hasMore || m_loading)
        return;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() - bar->value() <= 1.5 * viewport()->height())
        scheduleLoad();
}

void ProductResults::scheduleLoad()
{
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_loadScheduled = false;
        ++m_loadRequests;
        posLoadMore(m_container);
    });
}

void ProductResults::reveal(int marked)
{
    if (marked >= int(m_sorted.size()))
        marked = -1;
    if (marked == m_revealed)
        return;
    m_revealed = marked;
    if (marked < 0)
        return;
    QTimer::singleShot(0, this, [this, marked] {
        if (!m_layout || marked >= int(m_sorted.size()))
            return;
        const int c = m_layout->columns();
        const int64_t row = marked / c;
        const double top = aboveGrid() + kGridTop + m_layout->start(row);
        const double h = row < m_layout->rowCount() ? m_layout->heightOf(row) : 0;
        QScrollBar* bar = verticalScrollBar();
        const double p = bar->value();
        const double v = viewport()->height();
        if (top < p)
            bar->setValue(std::clamp(int(std::floor(top - 4)), bar->minimum(), bar->maximum()));
        else if (top + h > p + v)
            bar->setValue(std::clamp(int(std::ceil(top + h - v + 12)), bar->minimum(), bar->maximum()));
    });
}

void ProductResults::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedIndex = indexAt(event->position());
    if (m_pressedIndex < 0)
        return;
    viewport()->update(cellRect(m_pressedIndex).toAlignedRect());
    if (m_metrics && m_metrics->design.style != PosTileStyle::row)
        m_tapMotion->press(productAt(m_pressedIndex)->id, m_metrics->design.cartMotion);
}

void ProductResults::mouseReleaseEvent(QMouseEvent* event)
{
    const int64_t pressed = m_pressedIndex;
    m_pressedIndex = -1;
    m_tapMotion->releaseAll();
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    viewport()->update(cellRect(pressed).toAlignedRect());
    if (indexAt(event->position()) != pressed)
        return;
    const PosProduct product = *m_sorted[size_t(pressed)];
    const AppLocalizations t = ui::catalogueOf(this);
    TilePaintContext context;
    context.theme = &ui::themeOf(this);
    context.texts = &t;
    context.metrics = m_metrics ? &*m_metrics : nullptr;
    context.direction = layoutDirection();
    context.row = m_metrics && m_metrics->design.style == PosTileStyle::row;
    if (context.metrics
        && substitutesButtonRect(cellRect(pressed), cellFor(pressed), context).contains(event->position())) {
        // A substitute picked in the sheet is added like a tapped result.
        showSubstitutesSheet(this, m_container, m_inputs.currency, product,
            [tap = m_inputs.onProductTap](std::optional<PosProduct> picked) {
                if (picked && tap)
                    tap(*picked);
            });
        return;
    }
    tapCell(pressed);
}

void ProductResults::tapCell(int64_t index)
{
    const PosProduct* at = productAt(index);
    if (!at)
        return;
    const PosProduct product = *at;
    if (m_metrics && m_metrics->design.style != PosTileStyle::row)
        m_tapMotion->tap(product.id, m_metrics->design.cartMotion, countedInPieces(product));
    if (m_inputs.onProductTap)
        m_inputs.onProductTap(product);
}

} // namespace tarlex::pos
