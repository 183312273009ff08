/*
 * Builds the widget blocks of the product form: the created banner, picture, names, prices,
 * barcode, first stock, category and barcode suggestion. basicsCard composes most of them, and
 * which blocks it adds depends on the setup and the current ProductFormState. The builders read
 * the state once to lay out widgets, while edits go back through form.flow() or other ProductForm
 * methods. Callbacks that touch the form capture it by reference, so the form has to outlive the
 * widgets built here. Parts that must follow typing without being built again, such as the price
 * hints, are registered with form.live.
 */
#include "features/products/editor/view/form_sections.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/timer/store_day.h"
#include "core/catalog/catalog_input.h"
#include "core/catalog/product_form_model.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "features/catalog/face/names_editor.h"
#include "features/products/editor/view/form_widgets.h"
#include "features/products/editor/view/product_form.h"
#include "features/products/face/product_image.h"
#include "features/stock/face/expiry_field.h"
#include "l10n/catalog_texts.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/section_card.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/forms/text_controller.h"
#include "ui/kept_place.h"
#include "ui/kit_icons.h"
#include "ui/menu_place.h"
#include "ui/theme_scope.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::product_editor {

namespace {

// Text made only of whitespace counts as blank, because it is trimmed before the test. The price
// hint and the barcode generate button both depend on this.
bool blankText(const QString& text)
{
    return jsTrim(text).isEmpty();
}

// A code that QColor cannot parse falls back to a grey, so callers always get a valid colour. For
// example \"#12\" has too few digits and gives the grey, while \"#112233\" is used as it is.
QColor categoryColor(const QString& code)
{
    const QColor c(code);
    return c.isValid() ? c : QColor(QStringLiteral("#94A3B8"));
}

// The product's own currency is appended when the context does not list it, so the result is never
// empty and the current choice can always be shown. With codes IQD and USD and a product in EUR
// the list has three entries; with only IQD and a product in IQD it has one, and pricesRow then
// shows plain text instead of a menu.
std::vector<QString> currencyList(const ProductForm& form)
{
    std::vector<QString> codes = form.setup().ctx.currencyCodes();
    if (std::ranges::find(codes, form.state().currency) == codes.end())
        codes.push_back(form.state().currency);
    return codes;
}

} // namespace

// The object name is set only when a key is passed, so a hint without one, like the line in
// suggestionCard, stays unnamed.
QWidget* hintLabel(const QString& text, QWidget& parent, const QString& elementKey)
{
    QLabel* label = mutedLabel(text, parent);
    if (!elementKey.isEmpty())
        label->setObjectName(elementKey);
    return label;
}

// Call this only while state().created holds a value, since it is dereferenced without a test. The
// pair's first part is the product id used for the route and its second part goes into the banner
// text.
QWidget* createdBanner(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    auto* banner = new QFrame(&parent);
    banner->setObjectName(QStringLiteral("created-banner"));
    banner->setAccessibleDescription(QStringLiteral("live"));
    banner->setMinimumHeight(48);
    paintTone(*banner, ui::StatusTone::ok);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 6, 8, 6);
    auto* icon = new QLabel(ui::iconText(ui::icons::check.codePoint), banner);
    icon->setFont(ui::iconFont(18));
    row->addWidget(icon);
    QLabel* text = semiboldLabel(t.catalogFormCreatedShort(form.state().created->second), *banner);
    text->setObjectName(QStringLiteral("created-text"));
    row->addWidget(text, 1);
    // The id is copied into the button's callback, so the button opens the product the banner was
    // built for even if the form's created value changes later. Without a router the click does
    // nothing.
    const QString id = form.state().created->first;
    row->addWidget(textButton(t.catalogFormView(), QStringLiteral("created-view"), *banner, [&form, id] {
        if (form.router())
            form.router()->push(app_state::Routes::product(id));
    }));
    return banner;
}

// A freshly picked picture is passed as bytes next to the path the flow wants shown; with no pick
// the bytes stay unset. While a save is running the tile gets an empty callback in place of
// imageActions, so the picture cannot be changed through it in the middle of the save.
QWidget* imageTile(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const std::optional<QString> path = form.flow().shownImagePath();
    std::optional<QByteArray> bytes;
    if (s.picked)
        bytes = s.picked->bytes;
    auto* tile = new ui::ProductImageTile(path, bytes,
        s.saving ? std::function<void()>() : std::function<void()>([&form] { form.imageActions(); }), &parent,
        &form.container());
    tile->setObjectName(QStringLiteral("image-tile"));
    return tile;
}

QWidget* imageRow(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    auto* row = new QWidget(&parent);
    row->setObjectName(QStringLiteral("image-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(imageTile(form, *row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->addWidget(semiboldLabel(t.catalogFormImage(), *row));
    // Picking a new picture and removing the existing one both count as pending, and either one
    // swaps the general hint for the text about saving.
    const bool pending = form.state().picked || form.state().imageRemoved;
    column->addWidget(
        hintLabel(pending ? t.catalogImageOnSave() : t.catalogFormImageHint(), *row, QStringLiteral("image-hint")));
    column->addStretch(1);
    layout->addLayout(column, 1);
    return row;
}

// The body is filled from top to bottom in the order shown on screen, then wrapped in the card
// that is returned. With pictureBesideNames the image tile sits in the same row as the names;
// otherwise no picture is added here and the caller has to place it, for which imageRow exists.
QWidget* basicsCard(ProductForm& form, QWidget& parent, bool pictureBesideNames)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    const AppLocalizations t = form.texts();
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // Names, with the picture beside them on compact screens.
    ui::NameControllers controllers;
    // Each language gets its own controller under a key such as \"name.en\". A language missing
    // from the state starts with empty text.
    for (const QString& code : ui::kNameLanguages) {
        const auto it = s.names.find(code);
        ui::TextController* c
            = form.controller(QStringLiteral("name.") + code, it == s.names.end() ? QString() : it->second);
        controllers[code] = c;
    }
    ui::NamesEditorOptions names;
    names.fields = controllers;
    names.helperText = t.catalogFormNameHint();
    // The first field names in the language the form was opened in, also after a switch of the
    // interface language: the name typed there stays in it.
    names.primaryLanguage = primaryNameLanguage(setup.locale);
    // An edited product's form comes once its read is back, over a page that held no field:
    // the keys go to its first field as it first shows, unless the route asked for another place.
    names.autofocus = setup.isNew() || (!setup.focusKey && form.builds() == 1);
    // One callback serves all name fields, so it compares every controller with the state and
    // reports only those that differ. A missing entry reads as empty text, so an untouched empty
    // field does not call setName. The controller map is captured by value because the local one
    // is gone when the callback runs.
    names.onChanged = [&form, controllers] {
        for (const auto& [code, c] : controllers) {
            const auto it = form.state().names.find(code);
            const QString now = it == form.state().names.end() ? QString() : it->second;
            if (c->text() != now)
                form.flow().setName(code, c->text());
        }
    };
    auto* editor = new ui::NamesEditor(names, body);
    editor->setObjectName(QStringLiteral("names"));
    // The slot points at the first name field when there is one, and at the whole editor
    // otherwise, so the names slot never holds null.
    form.registerSlot(ProductField::names, editor->firstField() ? static_cast<QWidget*>(editor->firstField()) : editor);
    if (pictureBesideNames) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        auto* tileBox = new QVBoxLayout();
        tileBox->setContentsMargins(0, 20, 0, 0);
        tileBox->addWidget(imageTile(form, *body));
        tileBox->addStretch(1);
        row->addLayout(tileBox);
        row->addWidget(editor, 1);
        column->addLayout(row);
    } else {
        column->addWidget(editor);
    }

    // When pharmacy is on, the pack is on and the unit is whole, the plain price row is left out
    // here and packRow is added further down instead. If any of the three is false, the price row
    // comes right after the names and packRow is not added. Keep this condition equal to the one
    // below and to the one in pricesRow.
    const bool pricesInLevels = setup.pharmacyOn() && s.packOn && wholeUnit(s, setup);
    if (!pricesInLevels)
        column->addWidget(pricesRow(form, *body));

    if (setup.pharmacyOn()) {
        column->addWidget(levelTemplatesCard(form, *body));
        if (s.packOn && wholeUnit(s, setup))
            column->addWidget(packRow(form, *body));
    }
    // The pharmacy section comes from an optional plugin. Both a plugin that is not set and one
    // that returns null leave the card without that section.
    if (s.pharmacy && setup.isPharmacyStore()) {
        if (form.plugins().pharmacySection) {
            if (QWidget* pharmacy = form.plugins().pharmacySection(form, *body))
                column->addWidget(pharmacy);
        }
    }
    if (!setup.gastro())
        column->addWidget(barcodeBlock(form, *body));
    column->addWidget(categoryBlock(form, *body));
    column->addWidget(unitChips(form, *body));
    // Opening stock is asked only for a new product outside gastro; editing an existing product
    // never shows this block.
    if (setup.isNew() && !setup.gastro())
        column->addWidget(stockBlock(form, *body));

    auto* card = new ui::SectionCard(ui::SectionCardOptions {}, body, &parent);
    card->setObjectName(QStringLiteral("basics-card"));
    return card;
}

// Builds the sell price with its currency, the cost when the setup shows it, and the notes under
// them. The widgets are laid out for the state at the time of the call, while validators and live
// callbacks read the state again each time they run.
QWidget* pricesRow(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    const AppLocalizations t = form.texts();
    // The same test as in basicsCard. Here it only changes the labels, which then name the unit
    // the price is for instead of the general price wording.
    const bool pricesInLevels = setup.pharmacyOn() && s.packOn && wholeUnit(s, setup);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("prices-row"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The currency: plain with one code, a menu with two or more.
    const std::vector<QString> codes = currencyList(form);
    QWidget* suffix = nullptr;
    // One code means there is nothing to choose, so the suffix is plain text; two or more give a
    // button with a menu. Either suffix is created without a parent and handed over through the
    // field options.
    if (codes.size() < 2) {
        suffix = new ui::FieldSuffixText(s.currency, true, nullptr);
    } else {
        auto* menuButton = new QToolButton();
        menuButton->setObjectName(QStringLiteral("currency"));
        menuButton->setToolTip(t.commonCurrency());
        // The caret comes from the icon face, as the program's other carets do, not from a
        // system face that Qt would look for one the first time it is drawn.
        menuButton->setText(ui::withIconSymbols(s.currency + QStringLiteral(" ▾")));
        menuButton->setAccessibleName(s.currency);
        menuButton->setFont(ui::withIconGlyphs(ui::themeOf(&parent).defaultFont()));
        // The menu opens on the click rather than as the button's own: a button that owns a menu
        // gets the style's small marker drawn beside the arrow in its text.
        auto* menu = new QMenu(menuButton);
        for (const QString& code : codes) {
            QAction* action = menu->addAction(code);
            action->setCheckable(true);
            action->setChecked(code == s.currency);
            // The code is copied into the callback because the loop variable does not live until
            // the click. The menu belongs to the button, so the actions and their connections go
            // away together with it.
            QObject::connect(action, &QAction::triggered, menuButton,
                [&form, code] { form.flow().update([code](ProductFormState& st) { st.currency = code; }); });
        }
        QObject::connect(
            menuButton, &QToolButton::clicked, menuButton, [menuButton, menu] { ui::popupInside(*menu, *menuButton); });
        suffix = menuButton;
    }

    ui::KTextFieldOptions sell;
    sell.label = pricesInLevels ? t.packLevelsSellPer(form.unitName(s.unit)) : t.catalogFormSellPrice();
    sell.keyboardType = ui::KeyboardType::decimal;
    sell.ltr = true;
    sell.suffix = suffix;
    ui::refuseNonAmountKeys(sell, *box);
    // The order of the checks decides which message is shown. A missing price is reported first,
    // whatever the currency. Next, an active product whose currency is not among the known codes
    // gets the currency message, even if the number is malformed too. Other parse errors come
    // last, and a product that is not active skips the currency check. The currency is read from
    // the state on each run, so a change in the menu counts at once.
    sell.validator = [&form](const QString& text) -> std::optional<QString> {
        const AppLocalizations l = form.texts();
        const ProductFormState& st = form.state();
        const Parsed<int64_t> parsed = parseMoneyMinor(text, st.currency, true);
        if (parsed.error == InputError::required)
            return l.catalogPriceRequired();
        const std::vector<QString> known = form.setup().ctx.currencyCodes();
        if (st.active && std::ranges::find(known, st.currency) == known.end())
            return l.catalogCurrencyInactive(st.currency);
        return inputErrorText(l, parsed.error);
    };
    sell.onChanged = [&form](const QString& text) { form.flow().sellTyped(text); };
    ui::KTextField* sellField = form.field(
        ProductField::sell, QStringLiteral("sell"), sell, [&form] { return form.state().sell; }, *box);

    // Stays null when the setup hides the cost, so every later use has to test it first.
    ui::KTextField* costField = nullptr;
    if (setup.costShown) {
        ui::KTextFieldOptions cost;
        cost.label = pricesInLevels ? t.packLevelsCostPer(form.unitName(s.unit)) : t.catalogFormCostPrice();
        cost.optional = true;
        cost.keyboardType = ui::KeyboardType::decimal;
        cost.ltr = true;
        cost.suffix = new ui::FieldSuffixText(s.currency, true, nullptr);
        ui::refuseNonAmountKeys(cost, *box);
        cost.validator = [&form](const QString& text) {
            return inputErrorText(form.texts(), parseMoneyMinor(text, form.state().currency).error);
        };
        cost.onChanged = [&form](const QString& text) { form.flow().costTyped(text); };
        costField = form.field(
            ProductField::cost, QStringLiteral("cost"), cost, [&form] { return form.state().cost; }, *box);
    }
    // Side by side needs both fields and a form at least 360 wide: at 360 they share the row
    // equally, at 359 the cost goes below the sell price. A sell price without a cost takes the
    // full width.
    if (costField && form.width() >= 360) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(sellField, 1, Qt::AlignTop);
        row->addWidget(costField, 1, Qt::AlignTop);
        column->addLayout(row);
    } else {
        column->addWidget(sellField);
        if (costField)
            column->addWidget(costField);
    }

    // The suggested hint follows the typed prices in place.
    QWidget* suggested = suggestedHint(form, *box, form.packNameText());
    column->addWidget(suggested);
    // The QPointer becomes null once the hint is deleted, so a live callback that runs afterwards
    // does nothing instead of touching a dead widget. The other live callbacks here use the same
    // guard.
    QPointer<QWidget> guard(suggested);
    form.live([&form, guard] {
        const ProductFormState& st = form.state();
        // All three must hold: the user has not touched the sell price, it is not blank, and the
        // pack is on. Typing a sell price of one's own therefore ends the hint.
        if (guard)
            guard->setVisible(!st.sellTouched && !blankText(st.sell) && st.packOn);
    });
    // A price below the cost sells at a loss: told while the two are typed.
    QLabel* belowCost = mutedLabel(t.catalogFormBelowCost(), *box);
    belowCost->setObjectName(QStringLiteral("below-cost"));
    belowCost->setWordWrap(true);
    QPalette warn = belowCost->palette();
    warn.setColor(QPalette::WindowText, ui::statusColors(ui::paletteOf(box), ui::StatusTone::warn).foreground);
    belowCost->setPalette(warn);
    column->addWidget(belowCost);
    QPointer<QWidget> costGuard(belowCost);
    // Visibility is worked out from the state on every live run, so the warning appears and goes
    // as either price changes, without building the row again.
    form.live([&form, costGuard] {
        if (costGuard)
            costGuard->setVisible(sellBelowCost(form.state()));
    });
    // Decided when the row is built and not in a live callback, so the note changes only when the
    // row is built again after the currency has changed.
    if (s.currency != setup.store().primaryCurrencyCode)
        column->addWidget(hintLabel(t.catalogFormRateNote(), *box, QStringLiteral("rate-note")));
    return box;
}

// Holds the main barcode field with its camera button, the suggestion card when the state carries
// one, and the generate button. Typing only stores the text through mainBarcodeTyped; checking the
// owner is a separate step.
QWidget* barcodeBlock(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("barcode-block"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    ui::KTextFieldOptions o;
    o.label = t.commonBarcode();
    o.optional = true;
    o.maxLength = 200;
    o.ltr = true;
    o.textInputAction = ui::TextInputAction::next;
    // A known owner of the same barcode shows up as an error on the field, naming that owner. It
    // is taken from the state as the block is built.
    if (s.barcodeOwner)
        o.errorText = t.catalogFormBarcodeTaken(*s.barcodeOwner);
    o.suffix = cameraButton(
        t.catalogScanCamera(), QStringLiteral("barcode-camera"), [&form] { form.scanInto(ScanTarget::main); });
    o.onChanged = [&form](const QString& text) { form.flow().mainBarcodeTyped(text); };
    // Enter runs the same check as leaving the field, so the code is checked whichever way the
    // user finishes it.
    o.onSubmitted = [&form](const QString&) { form.flow().checkMainBarcode(); };
    ui::KTextField* field = form.field(
        ProductField::barcode, QStringLiteral("barcode"), o, [&form] { return form.state().barcode; }, *box);
    // The owner check runs when the code is finished: on leaving the field.
    if (field->lineEdit())
        installFocusOutCheck(*field->lineEdit(), [&form] { form.flow().checkMainBarcode(); });
    column->addWidget(field);

    if (s.suggestion)
        column->addWidget(suggestionCard(form, *box));
    // Offered while the field is blank; its room is kept once a code is typed, so that the form
    // below does not move up under the pointer with the first digit.
    QWidget* generate = textButton(t.catalogFormBarcodeGenerate(), QStringLiteral("barcode-generate"), *box,
        [&form] { form.flow().generateBarcode(); });
    ui::keepPlaceWhileHidden(*generate);
    // Sets the first visibility from the state; the live callback below repeats the same test as
    // the barcode is typed, generated or cleared.
    generate->setVisible(blankText(s.barcode));
    column->addWidget(generate, 0, Qt::AlignLeading);
    QPointer<QWidget> generateGuard(generate);
    form.live([&form, generateGuard] {
        if (generateGuard)
            generateGuard->setVisible(blankText(form.state().barcode));
    });
    return box;
}

// Asks for the opening quantity, with a unit or pack choice when a pack can be counted, and for
// the expiry date and lot number. Both the quantity field and the expiry field can save the whole
// form on submit.
QWidget* stockBlock(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("stock-block"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The choice between unit and pack needs an active pack and a pack quantity that has a value;
    // without the latter a count of packs could not be turned into units. inPack can therefore be
    // true only when the choice is on screen.
    const bool choiceShown = packActive(s, setup) && packQtyValue(s).has_value();
    const bool inPack = choiceShown && initialInPack(s, setup);
    ui::KTextFieldOptions o;
    o.label = t.catalogFormInitialStock();
    o.hint = QStringLiteral("0");
    o.keyboardType = wholeUnit(s, setup) ? ui::KeyboardType::number : ui::KeyboardType::decimal;
    o.ltr = true;
    o.textInputAction = s.expiryOpen ? ui::TextInputAction::next : ui::TextInputAction::done;
    o.suffix = new ui::FieldSuffixText(inPack ? form.packNameText() : form.unitShort(s.unit), false, nullptr);
    // Whole numbers are required when the unit itself is whole, or when the choice is shown and
    // packs are selected. For a unit that allows fractions, the rule thus tightens as soon as the
    // user switches to packs. choiceShown is the value from building, while the unit and the pack
    // choice are read fresh.
    o.validator = [&form, choiceShown](const QString& text) {
        const bool whole
            = wholeUnit(form.state(), form.setup()) || (choiceShown && initialInPack(form.state(), form.setup()));
        return inputErrorText(form.texts(), parseQuantityMilli(text, whole).error);
    };
    o.onChanged = [&form](const QString& text) {
        form.flow().update([text](ProductFormState& st) { st.initialStock = text; });
    };
    // Enter saves only while the expiry part is closed. When it is open the field offers the next
    // action instead, and saving is left to the expiry field's own submit.
    o.onSubmitted = [&form](const QString&) {
        if (!form.state().expiryOpen)
            form.flow().save();
    };
    ui::KTextField* qty = form.field(
        ProductField::initialStock, QStringLiteral("initialStock"), o, [&form] { return form.state().initialStock; },
        *box);
    if (choiceShown) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(qty, 1, Qt::AlignBottom);
        auto* choice = new ui::SegmentedChoice(
            { { QStringLiteral("no"), form.unitName(s.unit) }, { QStringLiteral("yes"), form.packNameText() } },
            inPack ? QStringLiteral("yes") : QStringLiteral("no"),
            [&form](const QString& key) {
                // The segmented control works with the keys \"yes\" and \"no\", and this turns
                // them into the flag inPackChoice. Any key other than \"yes\" means counting in
                // units.
                form.flow().update([key](ProductFormState& st) { st.inPackChoice = key == QStringLiteral("yes"); });
            },
            box);
        choice->setObjectName(QStringLiteral("stock-unit"));
        choice->setMinimumHeight(56);
        row->addWidget(choice, 1, Qt::AlignBottom);
        column->addLayout(row);
    } else {
        column->addWidget(qty);
    }

    ui::TextController* expiry = form.controller(QStringLiteral("expiry"), s.expiry);
    ui::TextController* lot = form.controller(QStringLiteral("lot"), s.lotNumber);
    stock::ExpiryFieldOptions e;
    e.expiry = expiry;
    e.lotNumber = lot;
    e.today = app_state::storeToday(form.container());
    e.withLotNumber = setup.lotsModule();
    // With the lots module the expiry part starts open every time; without it, it starts the way
    // the state last recorded it.
    e.startOpen = setup.lotsModule() || s.expiryOpen;
    // Date and lot share one callback, and both texts are written in a single update, so the state
    // never holds a new date next to an outdated lot number from these fields.
    e.onChanged = [&form, expiry, lot] {
        form.flow().update([&](ProductFormState& st) {
            st.expiry = expiry->text();
            st.lotNumber = lot->text();
        });
    };
    // The callback has to be in the options before the field exists, so it reaches the field
    // through this shared cell, which is filled right after construction. If the field reports
    // being open while it is still being constructed, the cell is empty: the state is recorded but
    // nothing scrolls.
    auto opened = std::make_shared<QPointer<QWidget>>();
    e.onOpened = [&form, opened](bool open) {
        form.flow().updateView([open](ProductFormState& st) { st.expiryOpen = open; });
        // The field opens below its button, which may sit at the bottom edge: the page moves
        // just enough to show it once it is laid out.
        if (open && *opened) {
            // The zero delay lets the event loop run first, so the position is taken after the
            // layout has caught up. The field is also the timer's context, so the call is dropped
            // if the field is deleted before then.
            QTimer::singleShot(0, opened->data(), [opened] {
                QWidget* field = opened->data();
                // Walks up the parents to the nearest scroll area and stops there, so outer scroll
                // areas are not moved. The field is kept 24 pixels clear of the top or bottom
                // edge; without a scroll area nothing happens.
                for (QWidget* up = field ? field->parentWidget() : nullptr; up; up = up->parentWidget()) {
                    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                        scroll->ensureWidgetVisible(field, 0, 24);
                        break;
                    }
                }
            });
        }
    };
    e.onSubmit = [&form] { form.flow().save(); };
    auto* expiryField = new stock::ExpiryField(e, box);
    *opened = expiryField;
    expiryField->setObjectName(QStringLiteral("expiry"));
    form.registerSlot(ProductField::expiry, expiryField);
    column->addWidget(expiryField);
    return box;
}

// Shows the chosen category in a header and below it either chips or one button, depending on how
// many categories there are. When no category row is found for the state's id, the header shows
// the text for no category and has no colour.
QWidget* categoryBlock(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const CatalogContext& ctx = form.setup().ctx;
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("category"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const std::optional<CategoryRow> chosen = ctx.category(s.categoryId);
    const QString chosenName = chosen ? pickI18n(chosen->nameI18n, form.setup().locale) : t.catalogFormNoCategory();
    column->addWidget(new ui::KChoiceHeader(t.catalogChipCategory(), chosenName, !chosen,
        chosen ? std::optional(categoryColor(chosen->colorCode)) : std::nullopt, box));

    // Up to 8 categories are shown as chips; from the ninth on a single button opens the picker
    // instead. This branch returns early, so neither the chips nor the pill for a new category are
    // built.
    if (ctx.categories.size() > 8) {
        auto* fieldButton = new QToolButton(box);
        fieldButton->setObjectName(QStringLiteral("category-field"));
        fieldButton->setText(chosenName + QStringLiteral("  ▾"));
        fieldButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        fieldButton->setMinimumHeight(48);
        fieldButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(fieldButton, &QToolButton::clicked, box, [&form] { form.pickCategory(false); });
        column->addWidget(fieldButton);
        return box;
    }
    auto* chips = new QWidget(box);
    auto* wrap = new ui::WrapLayout(chips, 8, 8, Qt::AlignLeading);
    for (const CategoryRow& category : ctx.categories) {
        // Tapping the selected chip clears the category, tapping another one sets it. The callback
        // keeps the id and the selected flag as they were when the chip was built, so the chips
        // have to be built again after a change for the next tap to toggle correctly.
        const bool selected = s.categoryId == category.id;
        const QString id = category.id;
        auto* pill = new ui::KChoicePill(ui::KChoicePillOptions { .selected = selected,
                                             .onTap =
                                                 [&form, id, selected] {
                                                     form.flow().update([&](ProductFormState& st) {
                                                         st.categoryId = selected ? std::nullopt : std::optional(id);
                                                     });
                                                 },
                                             .label = pickI18n(category.nameI18n, form.setup().locale),
                                             .leadingDot = categoryColor(category.colorCode),
                                             .exclusive = true },
            chips);
        pill->setObjectName(QStringLiteral("category-chip-") + category.id);
        wrap->addWidget(pill);
    }
    // The pill for adding a category appears only for users who may write.
    if (form.canWrite()) {
        auto* add = new ui::KAddPill(
            t.catalogCategoryNew(), U'+', [&form] { form.pickCategory(true); }, chips);
        add->setObjectName(QStringLiteral("category-new-chip"));
        wrap->addWidget(add);
    }
    column->addWidget(chips);
    return box;
}

// Call this only while the state holds a suggestion, as barcodeBlock does. The reference to it is
// used just while building; the buttons capture the form alone, so they do not depend on the
// suggestion staying in place after it is dismissed or applied.
QWidget* suggestionCard(ProductForm& form, QWidget& parent)
{
    const EditorSuggestion& sug = *form.state().suggestion;
    const AppLocalizations t = form.texts();
    auto* card = new QFrame(&parent);
    card->setObjectName(QStringLiteral("suggest-card"));
    paintMuted(*card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 8, 12);
    auto* head = new QHBoxLayout();
    auto* sparkles = new QLabel(ui::iconText(ui::icons::sparkles.codePoint), card);
    sparkles->setFont(ui::iconFont(18));
    head->addWidget(sparkles);
    head->addWidget(semiboldLabel(t.productSuggestTitle(), *card), 1);
    head->addWidget(iconButton(QStringLiteral("✕"), t.productSuggestDismiss(), QStringLiteral("suggest-dismiss"), *card,
        [&form] { form.flow().dismissSuggestion(); }));
    column->addLayout(head);
    // Either name may be absent or empty and is then skipped, so the card shows two, one or no
    // name lines.
    for (const auto& name : { sug.nameAr, sug.nameEn }) {
        if (name && !name->isEmpty())
            column->addWidget(plainLabel(*name, *card));
    }
    const QString lang = form.setup().locale;
    // The locales ar, ckb and kmr prefer the Arabic category and all others the English one. If
    // the preferred one is missing or empty, the other is used, so a category known in just one
    // language is still shown.
    const bool arabicScript
        = lang == QStringLiteral("ar") || lang == QStringLiteral("ckb") || lang == QStringLiteral("kmr");
    std::optional<QString> category = arabicScript ? sug.categoryAr : sug.categoryEn;
    if (!category || category->isEmpty())
        category = arabicScript ? sug.categoryEn : sug.categoryAr;
    // The unit is always part of the line, and the category goes in front when there is one. Under
    // ckb, with no Arabic category, the English category \"Drinks\" and a unit named \"piece\",
    // the line reads \"Drinks · piece\"; with neither category it is just \"piece\".
    QString hint = form.unitName(sug.unitKey);
    if (category && !category->isEmpty())
        hint = *category + QStringLiteral(" · ") + hint;
    column->addWidget(hintLabel(hint, *card));
    auto* use = new ui::AppButton(ui::AppButtonOptions { .label = t.productSuggestUse(),
                                      .onPressed = [&form] { form.flow().applySuggestion(); } },
        card);
    use->setObjectName(QStringLiteral("suggest-use"));
    column->addWidget(use, 0, Qt::AlignLeading);
    return card;
}

} // namespace tarlex::product_editor
