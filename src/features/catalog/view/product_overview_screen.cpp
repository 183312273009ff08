/*
 * Shows one product as a page that is built anew when a watched provider reports a change or the
 * form factor switches. A build reads the catalog context and the product, settles on a phase, and
 * puts either a plain frame or the full overview into the layout. The overview gathers what it
 * read into one OverviewData and hands it, with a set of callbacks, to the block builders. Those
 * callbacks lead back here: to the router, the stock sheet, the hide and show write, or the delete
 * dialog. The page is replaced whole, so scroll offset and key focus are carried across by hand.
 */
#include "features/catalog/view/product_overview_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "app_state/timer/store_day.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/unit_providers.h"
#include "features/catalog/flow/catalog_writes.h"
#include "features/catalog/state/product_overview_providers.h"
#include "features/catalog/state/product_overview_rules.h"
#include "features/catalog/view/overview_stock_parts.h"
#include "features/catalog/view/product_info_column.h"
#include "features/catalog/view/product_overview_parts.h"
#include "features/labels/state/label_choice.h"
#include "l10n/catalog_texts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/state_views.h"
#include "ui/focus_by_name.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

const QString kOverviewWrite = QStringLiteral("product.write");
// Only half of the condition for showing costs: overview() also asks that the device is no
// terminal.
const QString kOverviewCostRead = QStringLiteral("product.cost.read");
// Caps the frame phases and also the compact overview; the wider limit below is for the two-column
// page.
constexpr int kFrameWidth = 760;
constexpr int kWideWidth = 960;

} // namespace

ProductOverviewScreen::ProductOverviewScreen(
    state::ProviderContainer& container, app_state::Router* router, QString productId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_productId(std::move(productId))
{
    setObjectName(QStringLiteral("product-overview-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A widget without a width yet counts as 1024 wide, so the first build has a usable form
    // factor; resizeEvent() corrects it once the real width is known.
    m_formFactor = ui::formFactorOf(width() > 0 ? width() : 1024);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    // Each provider that build() and overview() read is watched here. A read added there needs its
    // watch here too, or the page keeps showing the old value until something else triggers a
    // build.
    m_subscriber->watch(app_state::canProvider(kOverviewWrite));
    m_subscriber->watch(app_state::canProvider(kOverviewCostRead));
    m_subscriber->watch(catalogContextProvider);
    m_subscriber->watch(catalogProductProvider(m_productId));
    m_subscriber->watch(overviewProductLotsProvider(m_productId));
    m_subscriber->watch(overviewRecentMovementsProvider(m_productId));
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(unitTextProvider);
    m_subscriber->watch(app_state::storeDayProvider);
    // Called directly, so that a page exists as soon as the constructor ends.
    refresh();
}

void ProductOverviewScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change of form factor asks for a new build; other width changes are left to the
    // layouts, so dragging the window edge does not rebuild the page at each step.
    const ui::FormFactor now = ui::formFactorOf(event->size().width());
    if (now != m_formFactor) {
        m_formFactor = now;
        m_subscriber->scheduleRefresh();
    }
}

void ProductOverviewScreen::refresh()
{
    build();
}

// Runs from the button of the error view. It builds nothing itself: the new page comes through the
// watches set in the constructor.
void ProductOverviewScreen::retry()
{
    m_container.invalidate(catalogStoreProvider);
    m_container.invalidate(catalogProductProvider(m_productId));
}

void ProductOverviewScreen::build()
{
    // Read before the old page is retired, because the scroll area belongs to that page. Without
    // one, as on the first build, the offset is 0.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // The keys on the page that goes (its loading frame as the product comes in, a button as
    // the stock changes) stay on the page that comes: Qt would pass them to the sidebar.
    const QString keys = m_page ? ui::keysNameIn(*m_page) : QString();
    if (m_page) {
        ui::retireWidget(m_page);
        m_page = nullptr;
    }
    ++m_builds;
    const auto context = m_container.read(catalogContextProvider);
    const auto product = m_container.read(catalogProductProvider(m_productId));
    Phase phase = Phase::shown;
    // The order of the checks decides. An error wins over loading: with the context failed and the
    // product still on its way, the error view with its retry shows at once. A product that loaded
    // as empty and one that carries a deletion mark both count as missing.
    if (context.hasError() || product.hasError())
        phase = Phase::failed;
    else if (!context.hasValue() || !product.hasValue())
        phase = Phase::loading;
    else if (!product.value() || product.value()->product.deletedAt)
        phase = Phase::missing;
    // overview() takes both values without asking again, so it may only run in the shown phase,
    // where the checks above have proved them present.
    m_page = phase == Phase::shown ? overview(*this) : frame(phase, *this);
    layout()->addWidget(m_page);
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(scrolled);
    ui::keysBackByName(*m_page, keys);
}

// Builds the page for the phases without a product to show. Each keeps the header with its back
// button, so the screen can be left while loading or after an error.
QWidget* ProductOverviewScreen::frame(Phase phase, QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    auto* page = new QWidget(&parent);
    page->setObjectName(QStringLiteral("overview-frame"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(new ui::EditorHeader(
        QString(),
        [this] {
            // The router is held by a QPointer and may be null; the button then does nothing.
            if (m_router)
                m_router->backOr(app_state::Routes::products());
        },
        page));
    QWidget* content = nullptr;
    switch (phase) {
    case Phase::failed:
        content = new ui::ErrorView(
            QString(), QString(), [this] { retry(); }, page);
        content->setObjectName(QStringLiteral("overview-error"));
        break;
    case Phase::loading:
        content = new ui::LoadingView(QString(), std::chrono::milliseconds(300), page);
        content->setObjectName(QStringLiteral("overview-loading"));
        break;
    // build() sends the shown phase to overview(), so in practice only missing arrives here; the
    // second label keeps the switch complete over the enum.
    case Phase::missing:
    case Phase::shown: {
        ui::EmptyState::Options empty;
        empty.icon = overview_icons::notFound.codePoint;
        empty.title = t.catalogFormNotFound();
        empty.actionLabel = t.catalogFormBackToList();
        empty.onAction = [this] {
            if (m_router)
                m_router->go(app_state::Routes::products());
        };
        content = new ui::EmptyState(std::move(empty), page);
        content->setObjectName(QStringLiteral("overview-not-found"));
        break;
    }
    }
    QWidget* bounded = new ui::ContentWidth(kFrameWidth, Qt::AlignHCenter | Qt::AlignTop, content, page);
    if (phase == Phase::loading)
        column->addWidget(bounded, 1);
    else
        column->addWidget(new ui::ScrollableEmpty(bounded, page), 1);
    return page;
}

// Precondition: context and product both have a value and the product is not empty. The values are
// read once into `data`, so all blocks of one build show the same state.
QWidget* ProductOverviewScreen::overview(QWidget& parent)
{
    OverviewData data;
    data.detail = *m_container.read(catalogProductProvider(m_productId)).value();
    data.context = m_container.read(catalogContextProvider).value();
    data.mayEdit = m_container.read(app_state::canProvider(kOverviewWrite));
    data.showCost = m_container.read(app_state::canProvider(kOverviewCostRead)) && !data.context.isTerminal;
    data.foodService = isFoodService(data.context.profile());
    data.shownPrice = shownPriceOf(data.detail, data.context.store.primaryCurrencyCode);
    const ProductRow& row = data.detail.product;
    data.level = overviewStockLevel(row.stockTracked, data.detail.stockMilli, row.minStockMilli);
    const auto store = m_container.read(app_state::currentStoreProvider);
    // Store, lots and movements do not hold up the page. While one of them is loading or has
    // failed its field stays empty, and the watch brings a new build when it arrives.
    if (store.hasValue())
        data.store = store.value();
    data.storeDay = m_container.read(app_state::storeDayProvider);
    const auto lots = m_container.read(overviewProductLotsProvider(m_productId));
    if (lots.hasValue())
        data.lots = lots.value();
    // Needs the store day read above, since that day decides which lots have expired. A 0 can mean
    // that nothing has expired or that the lots are not there yet.
    data.expiredMilli = data.lots ? expiredMilliOf(data.lots->expired(data.storeDay)) : 0;
    const auto movements = m_container.read(overviewRecentMovementsProvider(m_productId));
    if (movements.hasValue())
        data.movements = movements.value();
    data.units = m_container.read(unitTextProvider);
    data.compact = m_formFactor == ui::FormFactor::compact;

    QPointer<ProductOverviewScreen> self(this);
    OverviewActions actions;
    // The callbacks capture the screen and not `data`, which ends with this function while the
    // buttons live on. The page that holds them is created as a child of this screen.
    actions.back = [this] {
        if (m_router)
            m_router->backOr(app_state::Routes::products());
    };
    actions.printLabel = [this] {
        if (m_router)
            m_router->push(app_state::Routes::labels(), {}, labels::chosenProducts({ m_productId }));
    };
    actions.edit = [this](const std::optional<QString>& focus) {
        if (m_router)
            m_router->push(app_state::Routes::productEdit(m_productId, focus));
    };
    // Copied out because `row` refers into the local `data`. The toggle thus means the opposite of
    // what this page shows: built for an active product, it hides. showAgain ignores the state and
    // sets active in either case.
    const bool active = row.isActive;
    actions.toggleActive = [this, active] { setActive(!active); };
    actions.remove = [this] { startDelete(); };
    actions.showAgain = [this] { setActive(true); };
    actions.stock = [this](std::optional<bool> count) { openStock(count); };

    auto* page = new QWidget(&parent);
    page->setObjectName(QStringLiteral("overview-page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Used for the header and for the body, so both get the same limit: 760 when compact,
    // otherwise 960.
    const int width = data.compact ? kFrameWidth : kWideWidth;
    // The header is placed outside the scroll area and stays in view while the body scrolls.
    column->addWidget(
        new ui::ContentWidth(width, Qt::AlignHCenter | Qt::AlignTop, overviewHeaderRow(data, actions, page), page));

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("overview-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    // The cast gives both branches of the conditional a common type. The layout has no parent yet;
    // `holder` takes it over below, and Qt then moves the two columns from `body` to `holder`.
    auto* inner = data.compact ? static_cast<QBoxLayout*>(new QVBoxLayout()) : new QHBoxLayout();
    inner->setContentsMargins(16, 8, 16, 24);
    inner->setSpacing(24);
    QWidget* main = overviewMainColumn(data, actions, m_container, m_router, body);
    // Filled by position, so the order must match the struct. The fourth value is true when the
    // column stands beside the main one and false when it sits below it.
    InfoColumnInput info { data.detail, data.context, data.mayEdit, !data.compact, data.movements, data.store,
        data.storeDay, data.units };
    auto* infoColumn = new ProductInfoColumn(m_container, m_router, std::move(info), body);
    if (data.compact) {
        inner->addWidget(main);
        inner->addWidget(infoColumn);
    } else {
        // Shares the width 3 to 2. At 960, less 32 for the margins and 24 for the spacing, 904
        // remain: about 542 for the main column and 362 for the information.
        inner->addWidget(main, 3, Qt::AlignTop);
        inner->addWidget(infoColumn, 2, Qt::AlignTop);
    }
    auto* holder = new QWidget(body);
    holder->setLayout(inner);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(new ui::ContentWidth(width, Qt::AlignHCenter | Qt::AlignTop, holder, body));
    // Takes up spare height, so a short product stays at the top.
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    // Kept for the next build, which reads the scroll offset from it.
    m_scroll = scroll;
    column->addWidget(scroll, 1);

    if (data.mayEdit)
        column->addWidget(overviewBottomBar(data, actions, page));
    return page;
}

void ProductOverviewScreen::openStock(std::optional<bool> count)
{
    // Read again at the press, so the sheet gets the stock as it is now and not as it was when the
    // page was built. A product gone meanwhile opens nothing.
    const auto product = m_container.read(catalogProductProvider(m_productId));
    if (!product.hasValue() || !product.value())
        return;
    const ProductDetail& detail = *product.value();
    // Without an operation an untracked product starts at counting: its first stock is a count.
    const bool atCount = count.value_or(!detail.product.stockTracked);
    // The opener may be unset, and then nothing happens. With no `count`, an untracked product
    // passes StockOp::count and a tracked one passes none; an explicit false passes none for both.
    if (const auto& open = overviewStockParts().openStockSheet)
        open(*this, atCount ? std::optional(StockOp::count) : std::nullopt, detail.product, detail.stockMilli);
}

void ProductOverviewScreen::setActive(bool active)
{
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    const AppLocalizations t = ui::catalogueOf(this);
    std::function<void()> undo;
    // The write hands back its own undo. Everything thrown is caught here, because this runs from
    // button presses and an exception must not travel through Qt's event handling.
    try {
        undo = CatalogWrites(catalogPorts(m_container)).setProductActive(m_productId, active);
    } catch (...) {
        if (notices)
            notices->show(t.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    if (!notices)
        return;
    const QString failed = t.commonErrorGeneric();
    // The undo action holds copies of the notices and the text and nothing of the screen, so it
    // still works after the page has been left.
    notices->show(active ? t.catalogItemShownDone() : t.catalogItemHiddenDone(), ui::NoticeKind::info,
        { ui::NoticeAction { t.catalogItemUndo(), [undo, notices, failed] {
                                try {
                                    undo();
                                } catch (...) {
                                    notices->show(failed, ui::NoticeKind::error);
                                }
                            } } });
}

void ProductOverviewScreen::startDelete()
{
    const auto product = m_container.read(catalogProductProvider(m_productId));
    if (!product.hasValue() || !product.value())
        return;
    const ProductDetail detail = *product.value();
    const AppLocalizations t = ui::catalogueOf(this);
    const QString name = pickI18n(detail.product.nameI18n, t.localeName());
    QString message = t.catalogItemDeleteBody();
    // A stock of 0 or below adds no sentence to the warning; 1 is the smallest amount that does.
    if (detail.product.stockTracked && detail.stockMilli >= 1) {
        const UnitText units = m_container.read(unitTextProvider);
        message += u' '
            + t.catalogItemDeleteStock(
                stockPhrase(t, ui::moneyLocaleTag(this), units, detail.product.unitKey, detail.stockMilli));
    }
    // Shared between the extra button, which sets it, and the dialog's answer, which reads it;
    // both run after this function has returned.
    auto hideInstead = std::make_shared<bool>(false);
    ui::ConfirmDialogOptions options;
    options.title = t.catalogOverviewDeleteTitle(name);
    options.message = message;
    options.confirmLabel = t.commonDelete();
    options.cancelLabel = t.catalogItemDeleteKeep();
    options.destructive = true;
    options.challenge = true;
    // A product already hidden gets no offer to hide it instead.
    if (detail.product.isActive) {
        options.extra = [hideInstead, label = t.catalogItemDeleteInstead()](QWidget& parent) -> QWidget* {
            ui::AppButtonOptions button;
            button.label = label;
            button.variant = ui::AppButtonVariant::tertiary;
            QPointer<QWidget> holder(&parent);
            // The flag is set before the click, since the click leads to the answer callback that
            // reads it. The builder is given only its parent widget, so the dialog is found by
            // walking up from there.
            button.onPressed = [hideInstead, holder] {
                *hideInstead = true;
                // Closes the dialog as not confirmed: its cancel answers false.
                for (QWidget* up = holder; up; up = up->parentWidget()) {
                    if (auto* dialog = qobject_cast<ui::ConfirmDialog*>(up)) {
                        dialog->cancelButton()->click();
                        return;
                    }
                }
            };
            auto* instead = new ui::AppButton(std::move(button), &parent);
            instead->setObjectName(QStringLiteral("delete-hide-instead"));
            return instead;
        };
    }
    QPointer<ProductOverviewScreen> self(this);
    ui::showConfirmDialog(this, std::move(options), [self, hideInstead, name](bool confirmed) {
        // The screen may be gone or out of view when the answer comes; then nothing is written,
        // even if it was confirmed.
        if (!self || !self->isVisible())
            return;
        // Asked before `confirmed`, because this choice arrives as a cancelled dialog and would be
        // lost after that check.
        if (*hideInstead) {
            self->setActive(false);
            return;
        }
        if (!confirmed)
            return;
        // The page is left before the write, so the not-found state never shows; what is
        // needed afterwards is taken first, the notice layer above all.
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(self);
        const AppLocalizations texts = ui::catalogueOf(self);
        const CatalogWrites writes(catalogPorts(self->m_container));
        const QString id = self->m_productId;
        // Leaving may destroy the screen, so `self` is not used from here on; the write and its
        // notices work on the copies made above.
        if (self->m_router)
            self->m_router->go(app_state::Routes::products());
        try {
            writes.softDeleteProduct(id);
        } catch (...) {
            if (notices)
                notices->show(texts.catalogOverviewDeleteFailed(name), ui::NoticeKind::error);
            return;
        }
        if (notices)
            notices->show(texts.catalogOverviewDeleted(name), ui::NoticeKind::success);
    });
}

} // namespace tarlex::catalog
