#include "features/products/editor/view/product_edit_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/catalog/units.h"
#include "core/profiles/business_profiles.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_page_providers.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/unit_providers.h"
#include "features/products/editor/state/pharmacy_fields_state.h"
#include "features/products/editor/state/product_form_ports.h"
#include "features/products/editor/view/form_sections.h"
#include "features/products/editor/view/more_details_panel.h"
#include "features/products/editor/view/pharmacy_fields.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/state_views.h"
#include "ui/forms/unsaved_input.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::product_editor {

namespace {

const QString kEditWrite = QStringLiteral("product.write");
const QString kEditCostRead = QStringLiteral("product.cost.read");

} // namespace

ProductFormPlugins defaultProductFormPlugins()
{
    ProductFormPlugins plugins;
    plugins.pharmacySection = [](ProductForm& form, QWidget& parent) -> QWidget* {
        const std::optional<nlohmann::ordered_json>& stored = form.state().pharmacy;
        auto* card = new PharmacyFieldsCard(
            PharmacyFieldsValue::fromAttributes(stored ? *stored : nlohmann::ordered_json::object()), &parent);
        // Every change of the card is the form's, so that it counts as unsaved and is saved.
        QObject::connect(card, &PharmacyFieldsCard::changed, &form, [&form](const PharmacyFieldsValue& value) {
            form.flow().update([input = value.input()](ProductFormState& s) { s.pharmacy = input; });
        });
        return card;
    };
    // The form builds the section again when it opens or closes: a panel made open plays
    // its opening, and a closed one says in its summary what is set inside.
    plugins.moreDetailsPanel = [](ProductForm& form, QWidget& parent, QWidget* contents) -> QWidget* {
        const AppLocalizations t = form.texts();
        const bool open = form.state().moreOpen;
        auto* panel = new MoreDetailsPanel(t.catalogFormMoreSection(), contents, &parent);
        if (!open)
            panel->setSummary(moreSummaryItems(t, moreSummary(moreSummaryInputOf(form))));
        QObject::connect(panel, &MoreDetailsPanel::toggleRequested, &form,
            [&form] { form.flow().updateView([](ProductFormState& s) { s.moreOpen = !s.moreOpen; }); });
        panel->setOpen(open);
        return panel;
    };
    return plugins;
}

ProductEditScreen::ProductEditScreen(state::ProviderContainer& container, app_state::Router* router,
    ProductEditRequest request, QWidget* parent, ProductFormPlugins plugins, ReadOnlyProductView readOnlyView)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_request(std::move(request))
    , m_plugins(std::move(plugins))
    , m_readOnlyView(std::move(readOnlyView))
{
    setObjectName(QStringLiteral("product-edit-screen"));
    ui::declareUnsavedInput(*this, ui::unsaved_input::productForm, [this] { return m_form && m_form->state().dirty; });
    // At the size it shows at from the start: the form, often built just below, lays out its
    // sections by its width and would otherwise build them at a new widget's 100 pixels first.
    ui::startAtParentSize(*this);
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::canProvider(kEditWrite));
    m_subscriber->watch(app_state::canProvider(kEditCostRead));
    m_subscriber->watch(catalogContextProvider);
    m_subscriber->watch(unitTextProvider);
    // The category picker counts each category's products; read only when it opens, the
    // counts would not have arrived yet.
    m_subscriber->keep(catalogUsageProvider);
    if (m_request.productId) {
        // Read on a worker: a product far down a large file costs a cold disk's seeks. The
        // loading page stands until it comes, and the form is built with the product's values
        // in its fields: no empty field is ever shown for the user to type into and lose.
        m_subscriber->watch(catalogProductOnWorkerProvider(*m_request.productId));
    } else {
        m_subscriber->watch(storeUnitsProvider);
        m_subscriber->watch(usedUnitKeysProvider);
    }
    refresh();
}

void ProductEditScreen::refresh()
{
    const bool isNew = !m_request.productId;
    const auto context = m_container.read(catalogContextProvider);
    EditRouteInputs in;
    in.isNew = isNew;
    in.canWrite = m_container.read(app_state::canProvider(kEditWrite));
    in.contextFailed = context.hasError();
    in.contextLoading = !context.hasValue();
    if (!isNew) {
        const auto product = m_container.read(catalogProductOnWorkerProvider(*m_request.productId));
        in.productFailed = product.hasError();
        in.productLoading = !product.hasValue() && !product.hasError();
        in.productFound = product.hasValue() && product.value() && !product.value()->product.deletedAt;
    } else {
        const auto units = m_container.read(storeUnitsProvider);
        const auto used = m_container.read(usedUnitKeysProvider);
        in.unitsSettled = (units.hasValue() || units.hasError()) && (used.hasValue() || used.hasError());
    }
    const EditRoutePage page = editRoutePage(in);
    // The form, once built, stays: the product's own updates (its save among them) must not
    // replace what is typed. Only a product that went away replaces it.
    if (m_built && page == EditRoutePage::form)
        return;
    if (m_shown && page == m_page && page != EditRoutePage::form)
        return;
    if (m_shown) {
        ui::retireWidget(m_shown);
        m_shown = nullptr;
    }
    m_page = page;
    if (page == EditRoutePage::form) {
        auto* form = new ProductForm(m_container, m_router, formSetup(),
            productFormPorts(m_container, ui::catalogueOf(this).localeName()), m_plugins, this);
        m_form = form;
        m_shown = form;
        m_built = true;
        if (m_holdingKeys) {
            // After the form has given its field the keys, on its first turn.
            QTimer::singleShot(0, this, [this] { typeHeldKeys(); });
        }
    } else if (page == EditRoutePage::overview) {
        m_shown = m_readOnlyView ? m_readOnlyView(*this) : new QWidget(this);
    } else {
        m_built = false;
        m_shown = frame(page);
    }
    if (page != EditRoutePage::form && page != EditRoutePage::loading) {
        // No field to type the held keys into (a failed read, a product gone, a read-only view).
        m_holdingKeys = false;
        m_heldKeys.clear();
    }
    layout()->addWidget(m_shown);
}

bool ProductEditScreen::loading() const
{
    return m_page == EditRoutePage::loading && m_request.productId.has_value();
}

void ProductEditScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // While the product is read, the page holds the keys itself: its only control, the back
    // button, would take a space typed for the name as a press and leave the editor.
    const QWidget* focus = QApplication::focusWidget();
    if (loading() && !(focus && isAncestorOf(focus))) {
        m_holdingKeys = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void ProductEditScreen::keyPressEvent(QKeyEvent* event)
{
    // Held until the form's field has the keys, also on the turn the form is built in.
    const bool holding = m_holdingKeys && hasFocus();
    const bool typing = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (holding && typing && !event->text().isEmpty() && event->text().front().isPrint()) {
        m_heldKeys += event->text();
        event->accept();
        return;
    }
    if (holding && typing && event->key() == Qt::Key_Backspace && !m_heldKeys.isEmpty()) {
        m_heldKeys.chop(1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProductEditScreen::typeHeldKeys()
{
    m_holdingKeys = false;
    const QString held = std::exchange(m_heldKeys, QString());
    QWidget* focus = QApplication::focusWidget();
    if (held.isEmpty())
        return;
    // Only into a field of the form the keys went to by themselves; a user who went elsewhere
    // meanwhile chose where the keys go.
    if (!m_form || !focus || !m_form->isAncestorOf(focus) || !focus->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    // As typed: the field's own editing (and the form's change tracking) sees them.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, held);
    QCoreApplication::sendEvent(focus, &press);
}

bool ProductEditScreen::keptOnLanguageChange() const
{
    return m_form && m_form->state().dirty;
}

ProductFormSetup ProductEditScreen::formSetup()
{
    ProductFormSetup setup;
    setup.ctx = m_container.read(catalogContextProvider).value();
    if (m_request.productId)
        setup.detail = *m_container.read(catalogProductOnWorkerProvider(*m_request.productId)).value();
    setup.focusKey = m_request.focusKey;
    setup.prefillBarcode = m_request.prefillBarcode;
    setup.prefillName = m_request.prefillName;
    setup.prefillIngredient = m_request.prefillIngredient;
    setup.fromPos = m_request.fromPos;
    setup.units = m_container.read(unitTextProvider).refs();
    setup.costShown = m_container.read(app_state::canProvider(kEditCostRead)) && !setup.ctx.isTerminal;
    setup.locale = ui::catalogueOf(this).localeName();
    if (!m_request.productId) {
        const auto memory = m_container.read(productFormMemoryProvider);
        const RememberedChoice remembered = memory.value(setup.ctx.store.id);
        const BusinessProfile& profile = setup.ctx.profile();
        const std::vector<QString> offered = m_container.read(offeredUnitsProvider(std::nullopt));
        setup.startUnit = startUnitFor(offered, profile.defaultUnit, remembered.unit);
        setup.rememberedCategoryId = remembered.categoryId;
    }
    return setup;
}

QWidget* ProductEditScreen::frame(EditRoutePage page)
{
    const AppLocalizations t = ui::catalogueOf(this);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("edit-frame"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    const QString title = page == EditRoutePage::noWriteNew ? t.catalogProductsCreate() : QString();
    column->addWidget(new ui::EditorHeader(
        title,
        [this] {
            if (m_router)
                m_router->backOr(app_state::Routes::products());
        },
        box));
    QWidget* content = nullptr;
    switch (page) {
    case EditRoutePage::error:
        content = new ui::ErrorView(
            QString(), QString(),
            [this] {
                m_container.invalidate(catalogStoreProvider);
                if (m_request.productId)
                    m_container.invalidate(catalogProductOnWorkerProvider(*m_request.productId));
            },
            box);
        content->setObjectName(QStringLiteral("edit-error"));
        break;
    case EditRoutePage::loading:
        content = new ui::LoadingView(QString(), std::chrono::milliseconds(300), box);
        content->setObjectName(QStringLiteral("edit-loading"));
        break;
    case EditRoutePage::noWriteNew:
    case EditRoutePage::notFound:
    default: {
        ui::EmptyState::Options empty;
        empty.title = page == EditRoutePage::noWriteNew ? t.catalogEmptyCashier() : t.catalogFormNotFound();
        empty.actionLabel = t.catalogFormBackToList();
        empty.onAction = [this] {
            if (m_router)
                m_router->backOr(app_state::Routes::products());
        };
        content = new ui::EmptyState(std::move(empty), box);
        content->setObjectName(
            page == EditRoutePage::noWriteNew ? QStringLiteral("edit-no-write") : QStringLiteral("edit-not-found"));
        break;
    }
    }
    content->setMaximumWidth(760);
    column->addWidget(content, 1, Qt::AlignHCenter);
    return box;
}

} // namespace tarlex::product_editor
