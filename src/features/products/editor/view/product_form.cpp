/*
 * Builds the widgets of the product form around a flow that holds its state, and keeps the two in
 * step. The flow reports back through hooks: a change goes to changed(), which either builds all
 * sections anew or only runs the small updates the fields left behind. Each build fills the list
 * of those updates and the table of named fields that revealing and focusing rely on, so both
 * describe the sections now on screen. Leaving passes from the router's guard to the flow, then
 * through the discard question to leave(), which resumes the navigation that was stopped. The
 * hooks have to be in place before the flow starts, and they are emptied when the form is
 * destroyed.
 */
#include "features/products/editor/view/product_form.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/catalog/measure.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/unit_providers.h"
#include "features/catalog/face/category_sheets.h"
#include "features/products/editor/view/form_sections.h"
#include "features/products/editor/view/pharmacy_fields.h"
#include "features/products/face/product_image_sheet.h"
#include "features/settings/face/unit_create_sheet.h"
#include "features/stock/face/expiry_field.h"
#include "l10n/labels.h"
#include "platform/scanner/camera/camera_scan.h"
#include "services/images/product_image_picker.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/notices.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::product_editor {

namespace {

const QString kFormWrite = QStringLiteral("product.write");

// The state without what is typed into fields: when only typed texts change, the sections
// stay as they are and only their texts and hints follow.
ProductFormState withoutTypedTexts(ProductFormState s)
{
    // Two states that differ only in what is reset here compare equal afterwards. A price typed on
    // from "4" to "40" therefore leaves no difference by its own text, and the fields survive the
    // keystroke.
    s.names.clear();
    for (QString* text : { &s.barcode, &s.sku, &s.sell, &s.cost, &s.minStock, &s.initialStock, &s.expiry, &s.lotNumber,
             &s.tax, &s.packQty, &s.packLabel, &s.packPrice, &s.packBarcode, &s.midQty, &s.midPerPack, &s.midLabel,
             &s.midPrice })
        text->clear();
    for (ExtraRow& row : s.extras)
        row.barcode.clear();
    s.attrText.clear();
    s.sellTouched = false;
    s.midPriceTouched = false;
    s.dirty = false;
    // The error count and the busy mark appear in the save bar, which runLive() refreshes, so they
    // need no new sections.
    s.errorCount = 0;
    s.saving = false;
    s.suggestSeq = 0;
    s.minStockEdited = false;
    s.taxFollows = false;
    // The contents of these two are dropped, but whether they are present still matters to the
    // layout. changed() puts that back as separate flags of the Shape, as it does for taxFollows.
    s.moved.reset();
    s.pharmacy.reset();
    return s;
}

// The route refuses the system's back while the shown form has unsaved changes and asks
// instead. The router keeps its guards for its life, so each router gets them once and they
// look up the form shown now.
void guardLeaving(app_state::Router& router, ProductForm* form)
{
    // One entry per living router, holding the form its guards should ask. The guards share the
    // pointer, so a later form for the same router only has to replace what it points to.
    static QHash<const app_state::Router*, std::shared_ptr<QPointer<ProductForm>>> shown;
    std::shared_ptr<QPointer<ProductForm>>& current = shown[&router];
    if (!current) {
        current = std::make_shared<QPointer<ProductForm>>();
        for (const QString& pattern : app_state::screenPatterns(QStringLiteral("ProductEditScreen"))) {
            // The capture copies the shared pointer, not the reference into the hash, so the guard
            // stays valid when the hash grows or drops the entry.
            router.addLeaveGuard(pattern, [current] {
                ProductForm* f = current->data();
                // With the form gone or without unsaved changes the navigation goes ahead at once.
                if (!f || !f->state().dirty)
                    return true;
                // The attempt is stored before the flow is asked, because leave() needs it to
                // carry on to the same place once the user agrees to discard. Returning false
                // below stops the navigation for now.
                if (const app_state::Router* r = f->router())
                    f->holdLeaving(r->leaving());
                f->flow().requestLeave();
                return false;
            });
        }
        // The address serves only as a key here and is not dereferenced. Without the removal, a
        // new router created at the same address would look as if it already had its guards.
        QObject::connect(&router, &QObject::destroyed, [key = &router] { shown.remove(key); });
    }
    *current = form;
}

} // namespace

// What the present sections were built for. changed() compares a fresh Shape with the stored one,
// and any difference in a member means a rebuild, so a new fact that alters which widgets are
// shown has to be part of it.
struct ProductForm::Shape {
    ProductFormState state;
    bool barcodeBlank = true;
    bool packSized = false;
    bool moved = false;
    // The kind of the unit decision as a number, or -1 when there is no decision to show.
    int decision = -1;
    bool taxFollows = false;
    bool pharmacyShown = false;
    ui::FormFactor formFactor = ui::FormFactor::expanded;
    bool operator==(const Shape&) const = default;
};

ProductForm::ProductForm(state::ProviderContainer& container, app_state::Router* router, ProductFormSetup setup,
    ProductFormPorts ports, ProductFormPlugins plugins, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_plugins(std::move(plugins))
    , m_flow(std::make_unique<ProductFormFlow>(std::move(setup), std::move(ports)))
{
    setObjectName(QStringLiteral("product-form"));
    // The parameter named setup has been moved into the flow by now, which is why the body goes
    // through this->setup() instead.
    m_unitText = UnitText(this->setup().units);
    // The sections are built for the width the form shows at, once: the screen holding it has
    // its size already.
    ui::startAtParentSize(*this);
    // A form that has no width yet is treated as 1024 wide. If the real width falls in another
    // class, resizeEvent() has the sections built again.
    m_formFactor = ui::formFactorOf(width() > 0 ? width() : 1024);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("form-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(m_scroll);
    m_column = new QVBoxLayout(page);
    m_scroll->setWidget(page);
    outer->addWidget(m_scroll, 1);

    // The save bar: the conversion line, the error count and the save button.
    auto* bar = new QWidget(this);
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(6);
    m_convertLine = new QLabel(bar);
    m_convertLine->setObjectName(QStringLiteral("unit-change-line"));
    m_convertLine->setTextFormat(Qt::PlainText);
    m_convertLine->setAlignment(Qt::AlignCenter);
    m_convertLine->setWordWrap(true);
    QFont semibold = m_convertLine->font();
    semibold.setWeight(QFont::DemiBold);
    m_convertLine->setFont(semibold);
    barColumn->addWidget(m_convertLine);
    m_errorCount = new QWidget(bar);
    m_errorCount->setObjectName(QStringLiteral("form-error-count"));
    auto* errorRow = new QHBoxLayout(m_errorCount);
    errorRow->setContentsMargins(0, 0, 0, 0);
    auto* warnIcon = new QLabel(ui::iconText(ui::icons::triangleAlert.codePoint), m_errorCount);
    warnIcon->setFont(ui::iconFont(16));
    warnIcon->setTextFormat(Qt::PlainText);
    m_errorText = new QLabel(m_errorCount);
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setObjectName(QStringLiteral("form-error-text"));
    errorRow->addStretch(1);
    errorRow->addWidget(warnIcon);
    errorRow->addWidget(m_errorText);
    barColumn->addWidget(m_errorCount);
    m_save
        = new ui::AppButton(ui::AppButtonOptions { .label = QString(), .onPressed = [this] { m_flow->save(); } }, bar);
    m_save->setObjectName(QStringLiteral("form-save"));
    auto* saveRow = new QHBoxLayout();
    saveRow->addStretch(1);
    saveRow->addWidget(m_save);
    barColumn->addLayout(saveRow);
    outer->addWidget(new ui::SaveBar(bar, this));

    // The hooks are set before start() below, since the flow may already report a change while it
    // starts.
    ProductFormHooks& hooks = m_flow->hooks();
    hooks.changed = [this] { changed(); };
    hooks.validateFields = [this] { return validateShown(); };
    hooks.revealField = [this](const QString& field) { revealField(field); };
    hooks.notice = [this](FormNotice notice, NoticeTone tone) { showFormNotice(notice, tone); };
    hooks.confirmPastExpiry
        = [this](std::function<void(bool)> done) { stock::confirmPastExpiry(this, std::move(done)); };
    hooks.confirmRemovePack = [this](std::function<void(bool)> done) {
        const AppLocalizations t = texts();
        ui::showConfirmDialog(this,
            ui::ConfirmDialogOptions { .title = t.catalogPackRemoveTitle(),
                .confirmLabel = t.catalogPackRemove(),
                .message = t.catalogPackRemoveText(),
                .cancelLabel = t.catalogPackRemoveKeep(),
                .destructive = true },
            std::move(done));
    };
    hooks.confirmDiscard = [this](std::function<void(bool)> done) {
        const AppLocalizations t = texts();
        ui::showConfirmDialog(this,
            ui::ConfirmDialogOptions { .title = t.catalogFormDiscardTitle(),
                .confirmLabel = t.catalogFormDiscard(),
                .message = t.catalogFormDiscardBody(),
                .destructive = true },
            [this, done = std::move(done)](bool confirmed) {
                // Kept editing: the navigation that asked is dropped.
                if (!confirmed)
                    m_heldLeave.reset();
                done(confirmed);
            });
    };
    hooks.leave = [this](const LeaveRequest& request) { leave(request); };
    hooks.focusFirst = [this] { focusFirst(); };

    if (m_router)
        guardLeaving(*m_router, this);
    m_flow->start();
    // When start() has reported a change, changed() has built the sections already, and a second
    // build would only throw them away. Otherwise the first build happens here.
    if (m_builds == 0)
        rebuild();
    if (!this->setup().isNew() && this->setup().focusKey) {
        // Runs on the next turn of the event loop, so that the sections can be laid out before
        // anything is scrolled to. With the form as its context, the call is dropped if the form
        // is destroyed first.
        QTimer::singleShot(0, this, [this] {
            const QString key = *this->setup().focusKey;
            // The whole price is selected, so the first key typed replaces it instead of adding to
            // it.
            if (key == QStringLiteral("preis")) {
                revealField(ProductField::sell);
                if (auto* f = qobject_cast<ui::KTextField*>(slotWidget(ProductField::sell)); f && f->lineEdit())
                    f->lineEdit()->selectAll();
            } else if (key == QStringLiteral("bild")) {
                imageActions();
            } else if (key == QStringLiteral("karton")) {
                if (QWidget* pack = findChild<QWidget*>(QStringLiteral("pack-section")))
                    m_scroll->ensureWidgetVisible(pack);
            } else if (key == QStringLiteral("mehr")) {
                if (QWidget* more = findChild<QWidget*>(QStringLiteral("more-section")))
                    m_scroll->ensureWidgetVisible(more);
            } else if (key == QStringLiteral("apotheke")) {
                // The card exists only when the sections include it. Without it, this key does
                // nothing.
                if (auto* card = findChild<PharmacyFieldsCard*>(QStringLiteral("pharmacy-fields"))) {
                    if (QWidget* ingredient = card->findChild<QWidget*>(QStringLiteral("ph-ingredient")))
                        m_scroll->ensureWidgetVisible(ingredient);
                    card->focusIngredient();
                }
            }
        });
    }
}

ProductForm::~ProductForm()
{
    // Answers that arrive after this point must find no hooks to call.
    m_flow->hooks() = {};
}

app_state::Router* ProductForm::router() const
{
    return m_router.data();
}

AppLocalizations ProductForm::texts() const
{
    return ui::catalogueOf(this);
}

bool ProductForm::canWrite() const
{
    return m_container.read(app_state::canProvider(kFormWrite));
}

void ProductForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const ui::FormFactor now = ui::formFactorOf(event->size().width());
    // Only crossing from one width class to another counts. The class is part of the Shape, so
    // changed() then finds a difference and rebuilds, while resizing within a class leaves the
    // widgets alone.
    if (now != m_formFactor) {
        m_formFactor = now;
        changed();
    }
}

// The language is not part of the Shape, so changed() would see no difference after a switch. That
// is why rebuild() is called directly, and only once there are sections to replace.
void ProductForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // What is typed lives in the flow's state: the fields are built again around it in the
    // new language.
    if (event->type() == QEvent::LanguageChange && m_builds > 0 && isVisible())
        rebuild();
}

void ProductForm::changed()
{
    // Widgets being built may report changes of their own, and a rebuild started from within a
    // rebuild would retire half-made sections. Nothing is lost, because rebuild() ends by running
    // the live updates on the current state.
    if (m_building)
        return;
    // Facts derived from typed texts are kept as flags, so only the keystroke that flips one
    // rebuilds. With the barcode going from empty to "4", barcodeBlank turns false and the
    // sections are built anew; from "4" to "40" it stays false and only the texts follow.
    Shape next { withoutTypedTexts(state()), jsTrim(state().barcode).isEmpty(), packQtyValue(state()).has_value(),
        state().moved.has_value(), -1, state().taxFollows, state().pharmacy.has_value(), m_formFactor };
    // The expiry field opens itself in place and takes the focus; building the form anew for it
    // would throw both away.
    next.state.expiryOpen = false;
    if (const auto d = unitDecision(state(), setup()))
        next.decision = int(d->kind);
    // With no Shape stored yet, the form is built whatever the state holds.
    if (!m_shape || !(*m_shape == next)) {
        m_shape = std::make_unique<Shape>(std::move(next));
        rebuild();
        return;
    }
    runLive();
}

// Replaces all sections with new ones for the current state, form factor and language, then puts
// back the scroll position, the focused field and its cursor. The save bar lies outside the
// replaced content and lives as long as the form.
void ProductForm::rebuild()
{
    m_building = true;
    ++m_builds;
    // Keep the focus where the user types, across the new build.
    QString focusedName;
    int cursor = -1;
    // Only a line edit inside this form is remembered. The loop climbs from it to the text field
    // around it, whose object name finds its successor in the new content; a line edit outside any
    // such field does not get the focus back.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit)) {
        for (QWidget* w = edit; w && w != this; w = w->parentWidget()) {
            if (qobject_cast<ui::KTextField*>(w)) {
                focusedName = w->objectName();
                break;
            }
        }
        cursor = edit->cursorPosition();
    }
    // Read before the old content goes, because the scroll range changes with the content.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    if (m_content) {
        ui::retireWidget(m_content, ui::Retire::nameless);
    }
    // Both are emptied before sections() fills them again through live() and registerSlot().
    // Otherwise updates from every earlier build would pile up, and names could still lead to
    // retired widgets.
    m_live.clear();
    m_slotsByName.clear();
    m_content = sections(*m_scroll->widget());
    m_column->addWidget(m_content);
    // At once, not on the layout's later turn: the focus moves into it below. A form not shown
    // yet shows its sections with itself, polished and laid out once at the size it shows at.
    if (m_scroll->widget()->isVisible())
        m_content->show();
    m_building = false;
    runLive();
    // Set after the live updates, which may still change texts. The scroll bar limits the value to
    // its range, so a shorter form ends up at its bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    if (!focusedName.isEmpty()) {
        if (auto* f = m_content->findChild<ui::KTextField*>(focusedName); f && f->lineEdit()) {
            f->lineEdit()->setFocus();
            // Follows setFocus(), since taking the focus may itself move the cursor.
            if (cursor >= 0)
                f->lineEdit()->setCursorPosition(cursor);
        }
    }
}

// Brings the existing widgets up to the state without replacing any: first the updates of the
// sections, then the save bar. It runs after each rebuild and for each change that leaves the
// Shape as it was.
void ProductForm::runLive()
{
    const ProductFormState& s = state();
    const AppLocalizations t = texts();
    for (const auto& update : m_live)
        update();
    // The save bar.
    const std::optional<ConvertFigures> figures = m_flow->convertFigures();
    if (figures) {
        const QString lang = setup().locale;
        const QString level = figures->level == kSaleUnitMid ? midNameText() : packNameText();
        // The figures come in thousandths, and the cast to double keeps the fraction: 2500 is
        // shown as 2.5, not 2. The starting amount is counted in packs or middle packs, hence the
        // level name, and the target in the unit now chosen.
        const QString from = formatQuantityFor(setup().unitDefOf(s.startUnit), lang, double(figures->fromMilli) / 1000)
            + QLatin1Char(' ') + level;
        const QString to = formatQuantityFor(setup().unitDefOf(s.unit), lang, double(figures->toMilli) / 1000)
            + QLatin1Char(' ') + unitName(s.unit);
        m_convertLine->setText(t.packLevelsConvertLine(from, to));
    }
    m_convertLine->setVisible(figures.has_value());
    m_errorCount->setVisible(s.errorCount > 0);
    m_errorText->setText(t.catalogFormFieldsToCheck(s.errorCount));
    switch (saveCaption(s, setup())) {
    case SaveCaption::convertAndSave:
        m_save->setLabel(t.packLevelsConvertSave());
        break;
    case SaveCaption::addToBasket:
        m_save->setLabel(t.catalogFormCreateToBasket());
        break;
    case SaveCaption::addProduct:
        m_save->setLabel(t.catalogProductsCreate());
        break;
    case SaveCaption::save:
        m_save->setLabel(t.commonSave());
        break;
    }
    m_save->setBusy(s.saving);
}

// Lays the sections out in one column on a compact form and in two on wider ones, where the image
// row stands by itself at the top of the second. The builders get the form itself, so that they
// can add their fields, slots and live updates to it.
QWidget* ProductForm::sections(QWidget& parent)
{
    const AppLocalizations t = texts();
    auto* content = new QWidget(&parent);
    content->setObjectName(QStringLiteral("form-content"));
    const int margin = m_formFactor == ui::FormFactor::compact ? 16 : m_formFactor == ui::FormFactor::medium ? 24 : 32;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);
    // The detail is read only for an existing product, so a setup that is not new must carry one.
    const QString title = setup().isNew()
        ? t.catalogFormNewTitle()
        : t.catalogFormEditTitle(pickI18n(setup().detail->product.nameI18n, setup().locale));
    column->addWidget(new ui::EditorHeader(
        title, [this] { m_flow->requestLeave(); }, content));
    if (state().created)
        column->addWidget(createdBanner(*this, *content));
    const bool packRowShown = wholeUnit(state(), setup()) && !setup().pharmacyOn();
    if (m_formFactor == ui::FormFactor::compact) {
        column->addWidget(basicsCard(*this, *content, true));
        if (packRowShown)
            column->addWidget(packRow(*this, *content));
        column->addWidget(moreSection(*this, *content));
    } else {
        auto* row = new QHBoxLayout();
        row->setSpacing(24);
        // The stretch factors 5 and 4 share the width left after the gap. Expanded at its full
        // 1040, the content has 976 inside its margins and 952 without the gap, giving about 529
        // and 423 where the size hints allow it.
        row->addWidget(basicsCard(*this, *content, false), 5, Qt::AlignTop);
        auto* end = new QWidget(content);
        auto* endColumn = new QVBoxLayout(end);
        endColumn->setContentsMargins(0, 0, 0, 0);
        endColumn->setSpacing(16);
        endColumn->addWidget(imageRow(*this, *end));
        if (packRowShown)
            endColumn->addWidget(packRow(*this, *end));
        endColumn->addWidget(moreSection(*this, *end));
        endColumn->addStretch(1);
        row->addWidget(end, 4, Qt::AlignTop);
        column->addLayout(row);
    }
    column->addStretch(1);
    content->setMaximumWidth(m_formFactor == ui::FormFactor::compact ? 760 : 1040);
    return content;
}

// Makes a text field that follows the state: `text` gives its first value and is asked again on
// each live update. An empty fieldName leaves the field out of the slots, so revealField() cannot
// reach it.
ui::KTextField* ProductForm::field(const QString& fieldName, const QString& elementKey, ui::KTextFieldOptions options,
    std::function<QString()> text, QWidget& parent)
{
    options.initialValue = text();
    auto* f = new ui::KTextField(std::move(options), &parent);
    f->setObjectName(elementKey);
    if (!fieldName.isEmpty())
        registerSlot(fieldName, f);
    QPointer<ui::KTextField> guard(f);
    // A text is set only when it differs. While the user types, the state already holds the same
    // text, and setting it again could move the cursor.
    live([guard, text = std::move(text)] {
        if (guard && guard->text() != text())
            guard->setText(text());
    });
    return f;
}

// The update stays registered until the next rebuild clears the list, so it must cope with its
// widget having gone before that.
void ProductForm::live(std::function<void()> update)
{
    m_live.push_back(std::move(update));
}

void ProductForm::registerSlot(const QString& fieldName, QWidget* widget)
{
    m_slotsByName[fieldName] = widget;
}

// Controllers are kept by key across rebuilds and belong to the form, unlike the fields, which are
// replaced. A known key gets its text set to the given one instead of a second controller.
ui::TextController* ProductForm::controller(const QString& key, const QString& text)
{
    auto& c = m_controllers[key];
    if (!c)
        c = new ui::TextController(text, this);
    else
        c->setText(text);
    return c;
}

// Gives null for a name the present sections have not registered, which callers must expect, as
// the fields shown depend on the state.
QWidget* ProductForm::slotWidget(const QString& fieldName) const
{
    const auto it = m_slotsByName.find(fieldName);
    return it == m_slotsByName.end() ? nullptr : it->second.data();
}

void ProductForm::revealField(const QString& fieldName)
{
    QWidget* target = slotWidget(fieldName);
    if (!target)
        return;
    // Keeps a margin of 15 percent of the scroll area's height above and below the field, for
    // example 120 pixels at a height of 800, so that it does not stick to the edge.
    m_scroll->ensureWidgetVisible(target, 0, m_scroll->height() * 15 / 100);
    if (auto* f = qobject_cast<ui::KTextField*>(target); f && f->input())
        f->input()->setFocus();
    else
        target->setFocus();
}

bool ProductForm::validateShown()
{
    // Before the first build there is nothing to check, and that counts as valid.
    return m_content ? ui::validateForm(*m_content) : true;
}

QString ProductForm::unitName(const QString& key) const
{
    return m_unitText.label(texts(), key);
}

QString ProductForm::unitShort(const QString& key) const
{
    return m_unitText.shortName(texts(), key);
}

QString ProductForm::levelName(const QString& key, const QString& label) const
{
    // A label of blanks only counts as no label, and the name then comes from the key. A label
    // such as " Tray " is passed on as "Tray".
    const QString own = jsTrim(label);
    return packName(texts(), key, own.isEmpty() ? std::nullopt : std::optional(own));
}

QString ProductForm::packNameText() const
{
    return levelName(state().packNameKey, state().packLabel);
}

QString ProductForm::midNameText() const
{
    return levelName(state().midNameKey, state().midLabel);
}

void ProductForm::leave(const LeaveRequest& request)
{
    // After this frame, so that the cleared dirty flag is shown before the page goes.
    QTimer::singleShot(0, this, [this, request] {
        // Taken out and cleared in one step, so that an attempt serves one leave at most and
        // cannot steer a later one.
        const std::optional<app_state::Router::LeaveAttempt> held = std::exchange(m_heldLeave, std::nullopt);
        // A page that waits for a result gets it by the pop, and this goes before any held
        // navigation. With a result but nothing to pop to, the code falls through to the fallback
        // below.
        if (request.result && m_router && m_router->canPop()) {
            m_router->pop(QVariant(*request.result));
            return;
        }
        // Discarded on the way elsewhere: on to where the user was going.
        if (held && !request.result && m_router) {
            m_router->retry(*held);
            return;
        }
        if (m_router)
            m_router->backOr(
                request.fallback ? app_state::Location::parse(*request.fallback) : app_state::Routes::products());
    });
}

void ProductForm::showFormNotice(FormNotice notice, NoticeTone tone)
{
    const AppLocalizations t = texts();
    QString text;
    switch (notice) {
    case FormNotice::saved:
        text = t.commonSaved();
        break;
    case FormNotice::genericError:
        text = t.commonErrorGeneric();
        break;
    case FormNotice::imageNeedsInternet:
        text = t.catalogImageNeedsInternet();
        break;
    case FormNotice::imageTooBig:
        text = t.catalogImageTooBig();
        break;
    case FormNotice::imageWrongType:
        text = t.catalogImageWrongType();
        break;
    case FormNotice::imageFailed:
        text = t.catalogImageFailed();
        break;
    case FormNotice::cameraDenied:
        text = t.catalogCameraDenied();
        break;
    case FormNotice::cameraUnavailable:
        text = t.catalogCameraUnavailable();
        break;
    }
    const ui::NoticeKind kind = tone == NoticeTone::success ? ui::NoticeKind::success
        : tone == NoticeTone::warning                       ? ui::NoticeKind::warning
                                                            : ui::NoticeKind::error;
    ui::showNotice(this, text, kind);
}

void ProductForm::focusFirst()
{
    // The field is looked up inside the delayed call, not before it, so a rebuild in between leads
    // to the new field rather than the retired one.
    QTimer::singleShot(0, this, [this] {
        m_scroll->verticalScrollBar()->setValue(0);
        if (auto* f = qobject_cast<ui::KTextField*>(slotWidget(ProductField::names)); f && f->input())
            f->input()->setFocus();
        else if (QWidget* names = slotWidget(ProductField::names))
            names->setFocus();
    });
}

void ProductForm::scanInto(ScanTarget target, int extraKey)
{
    const AppLocalizations t = texts();
    scanner::CameraScanStrings strings;
    strings.title = t.catalogCameraTitle();
    strings.denied = t.catalogCameraDenied();
    strings.unavailable = t.catalogCameraUnavailable();
    QPointer<ProductForm> self(this);
    scanner::scanWithCamera(this, m_container.read(scanner::cameraScanServicesProvider), strings,
        [self, target, extraKey](std::optional<QString> code) {
            // The answer may come after the form has been closed, hence the guarded pointer. No
            // code means there is nothing to enter, and the fields keep their values.
            if (self && code)
                self->m_flow->scanned(target, *code, extraKey);
        });
}

void ProductForm::imageActions()
{
    if (state().saving)
        return;
    // Both the choice and the picked image arrive later, and the form may go while either is
    // awaited, so each callback checks the pointer again before using it.
    QPointer<ProductForm> self(this);
    ui::showProductImageActions(this, m_flow->hasImage(), [self](std::optional<ui::ProductImageChoice> choice) {
        if (!self || !choice)
            return;
        if (*choice == ui::ProductImageChoice::remove) {
            self->m_flow->clearImage();
            return;
        }
        const ProductImageSource source
            = *choice == ui::ProductImageChoice::camera ? ProductImageSource::camera : ProductImageSource::gallery;
        self->m_container.read(productImagePickerProvider)->pick(self, source, [self](const ProductImagePick& pick) {
            if (!self)
                return;
            if (pick.image) {
                self->m_flow->imagePicked(*pick.image);
                return;
            }
            if (!pick.error && !pick.failure)
                return; // closed without a choice
            // A failure without a specific error is treated as a general one and ends in the
            // generic message.
            const ProductImagePickError error = pick.error ? pick.error->error() : ProductImagePickError::failed;
            switch (error) {
            case ProductImagePickError::wrongType:
                self->showFormNotice(FormNotice::imageWrongType, NoticeTone::warning);
                break;
            case ProductImagePickError::tooBig:
                self->showFormNotice(FormNotice::imageTooBig, NoticeTone::warning);
                break;
            case ProductImagePickError::cameraDenied:
                self->showFormNotice(FormNotice::cameraDenied, NoticeTone::warning);
                break;
            case ProductImagePickError::cameraUnavailable:
                self->showFormNotice(FormNotice::cameraUnavailable, NoticeTone::warning);
                break;
            case ProductImagePickError::failed:
                self->showFormNotice(FormNotice::genericError, NoticeTone::error);
                break;
            }
        });
    });
}

void ProductForm::pickCategory(bool create)
{
    catalog::CategoryCounts counts;
    try {
        const auto usage = m_container.read(catalogUsageProvider);
        // Categories without a usage entry are counted as 0. Until the usage has a value, the
        // counts stay empty.
        if (usage.hasValue()) {
            for (const CategoryRow& c : setup().ctx.categories)
                counts.insert(c.id, usage.value().categories.value(c.id, 0));
        }
    } catch (...) {
        // An exception may leave the counts half filled, so they are dropped as a whole.
        counts.clear(); // the picker opens without counts
    }
    QPointer<ProductForm> self(this);
    catalog::showCategoryPickerSheet(this, canWrite(), setup().ctx.categories, counts,
        state().categoryId.value_or(QString()), create, [self](std::optional<catalog::CategoryPick> pick) {
            if (!self || !pick)
                return;
            // A pick with an empty id means no category, which the state holds as nullopt rather
            // than as an empty string.
            const std::optional<QString> id = pick->id.isEmpty() ? std::nullopt : std::optional(pick->id);
            self->m_flow->update([id](ProductFormState& s) { s.categoryId = id; });
        });
}

void ProductForm::newUnit()
{
    QPointer<ProductForm> self(this);
    store_settings::showUnitCreateSheet(this, [self](std::optional<StoreUnitRow> unit) {
        // A newly created unit is chosen for the product at once. Without one, the unit stays as
        // it was.
        if (self && unit)
            self->m_flow->pickUnit(unit->id);
    });
}

} // namespace tarlex::product_editor
