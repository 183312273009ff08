/*
 * Shows categories and brands from three providers and keeps the layout apart from the rows.
 * refresh() runs when a watched provider changes and after the screen's own changes of tab or
 * mode: it takes a Chrome snapshot, builds the page anew if that differs from the last one, and
 * then refills the row models. The models belong to the screen, not to the page, so a renamed row
 * or a new product count needs no new page. Changes that come from a button inside the page are
 * deferred where the rebuild would remove that button.
 */
#include "features/catalog/view/categories_screen.h"

#include "app_state/session/app_session.h"
#include "core/i18n_field.h"
#include "data/providers/catalog_providers.h"
#include "features/catalog/flow/catalog_writes.h"
#include "features/catalog/view/category_dialog.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

constexpr char32_t kCategoriesIcon = 0xE35C; // tags
// One key for both the watch and canWrite(), so the right that triggers a refresh is the one that
// is checked.
const QString kProductWrite = QStringLiteral("product.write");

// `key` becomes the object name. buildPage() looks for "categories-done" and "categories-reorder"
// when it hands the keyboard focus on, so those names have to stay the same in both places.
ui::AppButton* pageButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::optional<char32_t> icon, std::function<void()> onPressed, QWidget* parent, bool busy = false)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.icon = icon;
    options.onPressed = std::move(onPressed);
    options.busy = busy;
    auto* button = new ui::AppButton(std::move(options), parent);
    button->setObjectName(key);
    return button;
}

} // namespace

CategoriesScreen::CategoriesScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("categories-screen"));
    // The form sheets are drawn over the window, outside this screen: they find the
    // container here.
    ui::attachContainerScope(*this, container);
    // The layout has to exist before the first refresh(), because buildPage() adds the page
    // through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(catalogCategoriesProvider);
    m_subscriber->watch(catalogBrandsProvider);
    m_subscriber->watch(catalogUsageProvider);
    m_subscriber->watch(app_state::canProvider(kProductWrite));
    // The first call always builds a page: m_chrome is still empty, and an empty optional is
    // unequal to any snapshot.
    refresh();
}

// Read afresh on each call rather than taken from m_chrome, so an action is refused even when its
// button was built while the right still held.
bool CategoriesScreen::canWrite() const
{
    return m_container.read(app_state::canProvider(kProductWrite));
}

// The tab number alone is not enough: with m_tab at 1 but the brands empty or not loaded, this is
// false.
bool CategoriesScreen::brandsShown() const
{
    const auto brands = m_container.read(catalogBrandsProvider);
    return brands.hasValue() && !brands.value().empty() && m_tab == 1;
}

// Condenses the providers, the tab and the reorder state into the values that decide the page's
// structure. Whatever changes which widgets the page has must be part of it, or refresh() will not
// notice the change; names, colours and product counts are left to the models.
CategoriesScreen::Chrome CategoriesScreen::chrome() const
{
    const auto categories = m_container.read(catalogCategoriesProvider);
    const auto brands = m_container.read(catalogBrandsProvider);
    const auto usage = m_container.read(catalogUsageProvider);
    Chrome c;
    c.canWrite = canWrite();
    c.tab = m_tab;
    c.reorder = m_reorder.active();
    c.saving = m_reorder.saving();
    c.hasBrands = brands.hasValue() && !brands.value().empty();
    // A list that has not loaded counts as 0 here, so a count of 0 means "empty" only together
    // with a content that is neither loading nor error.
    c.categoryCount = categories.hasValue() ? int(categories.value().size()) : 0;
    c.brandCount = brands.hasValue() ? int(brands.value().size()) : 0;
    const bool loaded = categories.hasValue() && brands.hasValue() && usage.hasValue();
    c.tabs = loaded && c.hasBrands;
    // The order of the cases matters. An error in one provider wins over data in the others: five
    // loaded categories with failed usage counts still show the error. On tab 1 with no brands
    // left, brandsShown() is false and the page falls through to the categories, which covers the
    // moment until refresh()'s timer has set the tab back.
    if (categories.hasError() || brands.hasError() || usage.hasError())
        c.content = Content::error;
    else if (!loaded)
        c.content = Content::loading;
    else if (brandsShown())
        c.content = Content::brands;
    else if (c.categoryCount == 0)
        c.content = Content::categoriesEmpty;
    else
        c.content = Content::categories;
    return c;
}

void CategoriesScreen::refresh()
{
    const auto brands = m_container.read(catalogBrandsProvider);
    if (m_tab == 1 && brands.hasValue() && brands.value().empty()) {
        // The last brand is gone: back to the categories once this frame is drawn.
        QPointer<CategoriesScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            // The state is checked again because it can change before the timer fires: a brand may
            // be back or the tab already switched. If several refreshes queued a timer, the later
            // ones find tab 0 and do nothing.
            if (self && self->m_tab == 1 && !self->brandsShown())
                self->selectTab(0);
        });
    }
    const Chrome now = chrome();
    // Rebuilding replaces all widgets of the page, so it happens only when the snapshot differs.
    // Renaming a category leaves the page standing; adding one changes categoryCount and builds it
    // anew.
    if (now != m_chrome) {
        m_chrome = now;
        buildPage();
    }
    // Runs with or without a rebuild, since what the rows say is not part of the snapshot.
    fillModels();
}

// The categories in the order the list shows them. The model, the row handler and startReorder()
// all go through here, so that a row index means the same category in each.
std::vector<CategoryRow> CategoriesScreen::shownCategories() const
{
    const auto categories = m_container.read(catalogCategoriesProvider);
    if (!categories.hasValue())
        return {};
    if (m_reorder.order())
        return rowsInOrder(categories.value(), *m_reorder.order());
    return categories.value();
}

void CategoriesScreen::fillModels()
{
    const QString locale = ui::catalogueOf(this).localeName();
    const auto usage = m_container.read(catalogUsageProvider);
    // Rows do not wait for the usage counts: until those are loaded an empty CatalogUsage stands
    // in.
    const CatalogUsage counts = usage.hasValue() ? usage.value() : CatalogUsage();
    const CatalogGroupMode mode { canWrite(), m_reorder.active(), m_reorder.saving() };
    std::vector<CatalogGroupItem> categories;
    for (const CategoryRow& row : shownCategories())
        categories.push_back({ row.id, pickI18n(row.nameI18n, locale), row.colorCode, counts.ofCategory(row.id) });
    m_categories.setMode(mode);
    m_categories.setItems(std::move(categories));
    std::vector<CatalogGroupItem> brands;
    const auto brandRows = m_container.read(catalogBrandsProvider);
    if (brandRows.hasValue()) {
        for (const BrandRow& row : brandRows.value())
            brands.push_back({ row.id, pickI18n(row.nameI18n, locale), std::nullopt, counts.ofBrand(row.id) });
    }
    // Brands have no reorder mode, so its two flags stay false even while the categories are being
    // reordered. They also carry no colour.
    m_brands.setMode({ mode.canWrite, false, false });
    m_brands.setItems(std::move(brands));
}

// Replaces the whole page according to m_chrome. refresh() sets m_chrome just before the call;
// with an empty one the dereference below would be undefined.
void CategoriesScreen::buildPage()
{
    // "Reorder" or "Done" pressed with the keys builds the page anew, the other button in its
    // place: the keys go on to that one, where Qt would hand them on to the sidebar.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    // Retiring comes after `keys` was made from the old page. m_list is cleared by hand because a
    // QPointer turns null only when the widget is destroyed, and listView() must not give out a
    // list of the retired page until then.
    if (m_page) {
        ui::retireWidget(m_page);
        m_page = nullptr;
        m_list = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const Chrome& c = *m_chrome;
    ui::KSliverPage::Options options;
    options.title = t.catalogCategoriesTitle();
    options.subtitle = c.canWrite ? t.catalogCategoriesSubtitle() : t.catalogCategoriesReadOnly();
    const bool brandsTab = c.content == Content::brands;
    const int shownCount = brandsTab ? c.brandCount : c.categoryCount;
    const bool known = c.content != Content::error && c.content != Content::loading;
    // `known` is needed besides the count: categoryCount can be 5 while the content is the error
    // view, because another provider failed. With no categories the button is left out here, and
    // the empty view offers the same action instead.
    if (c.canWrite && known && shownCount > 0 && !c.reorder) {
        options.primaryAction = ui::KPageAction { brandsTab ? t.catalogBrandNew() : t.catalogCategoryNew(),
            ui::icons::plus.codePoint, [this, brandsTab] {
                if (brandsTab)
                    openBrand(std::nullopt);
                else
                    openCategory(std::nullopt);
            } };
    }
    if (c.tabs)
        options.pinned = [this](QWidget& parent) { return tabBar(parent); };
    // body() and tabBar() read m_chrome when the page calls them, so they follow the snapshot the
    // page was built from.
    options.slivers
        = [this](QWidget& parent, const ui::KPageLayout&) { return std::vector<QWidget*> { body(parent) }; };
    options.maxWidth = 1280;
    // Each tab gets its own key, "categories-0" or "categories-1", so the two do not share what is
    // stored under it.
    options.storageKey = QStringLiteral("categories-") + QString::number(c.tab);
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    // After addWidget(), since the button named here is looked for in the new page: entering
    // reorder mode leads to "Done", leaving it to "Reorder".
    keys.handOn(*m_page, c.reorder ? QStringLiteral("categories-done") : QStringLiteral("categories-reorder"));
}

// Built when all three providers have a value and there is at least one brand; `tabs` in the
// snapshot decides that.
QWidget* CategoriesScreen::tabBar(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    // The tabs' keys are their places: 0 the categories, 1 the brands.
    std::vector<ui::SegmentedChoiceItem> tabs {
        { .key = QStringLiteral("0"), .label = t.catalogCategoriesTab(), .count = m_chrome->categoryCount },
        { .key = QStringLiteral("1"), .label = t.catalogBrandsTab(), .count = m_chrome->brandCount },
    };
    QPointer<CategoriesScreen> self(this);
    auto* bar = new ui::SegmentedChoice(
        std::move(tabs), QString::number(m_tab),
        [self](const QString& key) {
            // The bar is rebuilt with the page: the change runs after the press.
            const int tab = key.toInt();
            QTimer::singleShot(0, self.data(), [self, tab] {
                if (self)
                    self->selectTab(tab);
            });
        },
        &parent);
    bar->setObjectName(QStringLiteral("categories-tabs"));
    bar->setAccessibleName(m_tab == 0 ? t.catalogCategoriesTab() : t.catalogBrandsTab());
    return bar;
}

// Builds the one sliver of the page for the snapshot's content. The list handlers get a row index
// and look the row up again at that moment, with a range check, because the data may have changed
// since the list was built.
QWidget* CategoriesScreen::body(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const Chrome& c = *m_chrome;
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("categories-body"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(8);
    switch (c.content) {
    case Content::error: {
        auto* error = new ui::ErrorView(
            {}, {}, [this] { retry(); }, box);
        error->setObjectName(QStringLiteral("categories-error"));
        column->addWidget(error);
        break;
    }
    case Content::loading:
        column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(300), box));
        break;
    case Content::brands: {
        QLabel* hint = ui::plainTextLabel(
            t.catalogBrandsHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
        hint->setWordWrap(true);
        column->addWidget(hint);
        // The brand model is filled in the provider's order, so the row indexes the provider's
        // list directly. The empty third argument leaves brands without a move handler.
        ui::AdaptiveListView* list = catalogGroupList(
            m_brands,
            [this](int row) {
                const auto brands = m_container.read(catalogBrandsProvider);
                if (brands.hasValue() && row >= 0 && row < int(brands.value().size()))
                    openBrand(brands.value()[size_t(row)]);
            },
            {}, box);
        list->setObjectName(QStringLiteral("brands-list"));
        m_list = list;
        column->addWidget(list);
        column->addSpacing(64);
        break;
    }
    case Content::categoriesEmpty: {
        ui::EmptyState::Options empty;
        empty.icon = kCategoriesIcon;
        empty.title = t.catalogCategoriesEmpty();
        empty.message = t.catalogCategoriesEmptyHint();
        if (c.canWrite) {
            empty.actionLabel = t.catalogCategoryNew();
            empty.actionIcon = ui::icons::plus.codePoint;
            empty.onAction = [this] { openCategory(std::nullopt); };
        }
        auto* state = new ui::EmptyState(std::move(empty), box);
        state->setObjectName(QStringLiteral("categories-empty"));
        column->addWidget(state);
        break;
    }
    case Content::categories: {
        ui::AdaptiveListView* list = catalogGroupList(
            m_categories,
            [this](int row) {
                // The shown order, not the provider's: if the provider has A, B, C and the user
                // has arranged C, A, B, row 0 must open C.
                const std::vector<CategoryRow> rows = shownCategories();
                if (row >= 0 && row < int(rows.size()))
                    openCategory(rows[size_t(row)]);
            },
            [this](int row, int delta) { moveCategory(row, delta); }, box);
        list->setObjectName(QStringLiteral("categories-list"));
        m_list = list;
        column->addWidget(list);
        column->addWidget(categoryButtons(*box), 0, Qt::AlignHCenter);
        break;
    }
    }
    column->addStretch(1);
    return box;
}

// In reorder mode "Done" stands alone, so neither a second start nor a new brand is offered while
// the order is open.
QWidget* CategoriesScreen::categoryButtons(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    const Chrome& c = *m_chrome;
    auto* row = new QWidget(&parent);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(8);
    if (c.reorder) {
        // While saving, the button is busy and its handler is an empty function, so a second press
        // cannot call finishReorder() again.
        buttons->addWidget(pageButton(
            QStringLiteral("categories-done"), t.catalogCategoriesDone(), ui::AppButtonVariant::primary,
            ui::icons::check.codePoint, c.saving ? std::function<void()>() : [this] { finishReorder(); }, row,
            c.saving));
        return row;
    }
    // A single category has no order to change.
    if (c.canWrite && c.categoryCount > 1)
        buttons->addWidget(pageButton(
            QStringLiteral("categories-reorder"), t.catalogCategoriesReorder(), ui::AppButtonVariant::tertiary,
            std::nullopt, [this] { startReorder(); }, row));
    // Without brands there is no tab bar and so no way to the brands' own "new" button; this one
    // is the way to create the first brand. Once a brand exists it disappears.
    if (c.canWrite && !c.hasBrands)
        buttons->addWidget(pageButton(
            QStringLiteral("categories-brand-new"), t.catalogCategoriesBrandShort(), ui::AppButtonVariant::tertiary,
            ui::icons::plus.codePoint, [this] { openBrand(std::nullopt); }, row));
    return row;
}

// Expects 0 or 1. Choosing the shown tab again does nothing, not even a jump.
void CategoriesScreen::selectTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    refresh();
    // After refresh(), so that the jump goes to the page just built for the new tab and not to the
    // retired one.
    if (m_page)
        m_page->jumpToPinned();
}

void CategoriesScreen::startReorder()
{
    if (!canWrite())
        return;
    // Starts from the rows as shown, so nothing moves when the mode begins; the refresh() that
    // follows swaps the buttons through the snapshot's `reorder`.
    m_reorder.start(shownCategories());
    refresh();
}

void CategoriesScreen::moveCategory(int index, int delta)
{
    m_reorder.move(index, delta);
    // The models are enough: the order is not part of the snapshot, so the page and its list stay
    // in place from one move to the next.
    fillModels();
}

void CategoriesScreen::finishReorder()
{
    const auto categories = m_container.read(catalogCategoriesProvider);
    const std::vector<CategoryRow> current = categories.hasValue() ? categories.value() : std::vector<CategoryRow>();
    const CatalogWrites writes(catalogPorts(m_container));
    const AppLocalizations t = ui::catalogueOf(this);
    // finish() gets the provider's rows as they are now, not those the reorder began with. The
    // callback holds `writes` by reference, so it must be called before this method returns and
    // not be kept. A result other than saved or failed passes without a notice.
    const CategoryReorder::Finish finish
        = m_reorder.finish(current, [&writes](const std::vector<QString>& order) { writes.reorderCategories(order); });
    if (finish == CategoryReorder::Finish::saved)
        ui::showNotice(this, t.commonSaved(), ui::NoticeKind::success);
    else if (finish == CategoryReorder::Finish::failed)
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
    // Deferred: the finish button that called this is rebuilt with the page.
    QPointer<CategoriesScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refresh();
    });
}

// The list's row handler calls this for members without the right too, so the check here is what
// keeps their list read-only. An empty `row` opens the form for a new category.
void CategoriesScreen::openCategory(const std::optional<CategoryRow>& row)
{
    if (!canWrite())
        return;
    showCategoryDialog(this, row);
}

void CategoriesScreen::openBrand(const std::optional<BrandRow>& row)
{
    if (!canWrite())
        return;
    showBrandDialog(this, row);
}

// All three are invalidated because chrome() shows the error view for a failure in any of them and
// does not say which. No refresh() is called here; the subscriber watches the same providers.
void CategoriesScreen::retry()
{
    m_container.invalidate(catalogCategoriesProvider);
    m_container.invalidate(catalogBrandsProvider);
    m_container.invalidate(catalogUsageProvider);
}

} // namespace tarlex::catalog
