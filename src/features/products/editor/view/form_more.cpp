// The more section of the product form: the minimum stock, the switches, the own number,
// the brand, the tax rate, the kitchen station, attributes and further barcodes.

#include "features/products/editor/view/form_sections.h"

#include "core/catalog/catalog_input.h"
#include "core/catalog/pack.h"
#include "core/catalog/product_limits.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/state/provider_container.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/products/editor/view/form_widgets.h"
#include "features/products/editor/view/product_form.h"
#include "features/settings/face/station_picker.h"
#include "l10n/catalog_texts.h"
#include "ui/controls/app_button.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/labeled_dropdown.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::product_editor {

namespace {

// Builds the collapsible more section as a column of blocks that read form.state() and write back
// through form.flow(). Control enters at moreSection, which decides between a plugin panel and the
// plain one and has moreContent build the blocks only while moreOpen is set. Callbacks capture the
// form and small keys, not copies of the state, so they see the current values when they run.
// Labels that follow typing are refreshed by functions handed to form.live. moreSummaryInputOf
// reads the same state for a short summary and shares the tax test with moreContent, so the two
// agree on whether tax is shown.
bool showTax(const ProductForm& form)
{
    // With tax switched off in the store, a loaded product that carries a taxBp still gets the
    // block, so its rate stays visible. Without a loaded detail only the store switch counts; the
    // detail test must come first because it guards the access behind it.
    return form.setup().store().taxEnabled || (form.setup().detail && form.setup().detail->product.taxBp);
}

// The field stands alone when there is no usable pack. With one, a choice between base unit and
// pack stands beside it and a line below spells the typed amount out in packs.
QWidget* minStockBlock(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const AppLocalizations t = form.texts();
    const std::optional<Pack> pack = formLevels(levelsOf(s)).pack;
    // Both tests are needed: the pack has to be active for this form, and the levels as typed must
    // actually yield one.
    const bool hasPack = packActive(s, form.setup()) && pack.has_value();
    // The stored switch counts only while a pack exists. If the pack goes away the block falls
    // back to the base unit, even though minStockInPacks may still be true.
    const bool inPacks = s.minStockInPacks && hasPack;
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    ui::KTextFieldOptions o;
    o.label = t.catalogFormMinStock();
    o.helperText = t.catalogFormMinStockHint();
    // A minimum counted in packs is whole even when the base unit takes decimals, so either
    // condition asks for the plain number keyboard.
    o.keyboardType = wholeUnit(s, form.setup()) || inPacks ? ui::KeyboardType::number : ui::KeyboardType::decimal;
    o.ltr = true;
    // With a pack the choice beside the field already names the unit, so the suffix is created
    // only when that choice is absent.
    if (!hasPack)
        o.suffix = new ui::FieldSuffixText(form.unitShort(s.unit), false, nullptr);
    // The unit is read from the state when the check runs, while inPacks is the value from the
    // moment this block was built.
    o.validator = [&form, inPacks](const QString& text) {
        const bool whole = wholeUnit(form.state(), form.setup()) || inPacks;
        return inputErrorText(form.texts(), parseQuantityMilli(text, whole).error);
    };
    o.onChanged = [&form](const QString& text) { form.flow().minStockTyped(text); };
    ui::KTextField* field = form.field(
        ProductField::minStock, QStringLiteral("minStock"), o, [&form] { return form.state().minStock; }, *box);
    if (hasPack) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        auto* choice = new ui::SegmentedChoice(
            { { QStringLiteral("no"), form.unitName(s.unit) }, { QStringLiteral("yes"), form.packNameText() } },
            inPacks ? QStringLiteral("yes") : QStringLiteral("no"),
            [&form](const QString& key) {
                // Both members change in one update, so the new counting unit is not applied
                // without the mark that the minimum stock was edited.
                form.flow().update([key](ProductFormState& st) {
                    st.minStockInPacks = key == QStringLiteral("yes");
                    st.minStockEdited = true;
                });
            },
            box);
        choice->setObjectName(QStringLiteral("minstock-unit"));
        choice->setMinimumHeight(56);
        row->addWidget(choice, 1, Qt::AlignBottom);
        row->addWidget(field, 1, Qt::AlignBottom);
        column->addLayout(row);
        QLabel* split = mutedLabel(QString(), *box);
        split->setObjectName(QStringLiteral("minstock-split"));
        column->addWidget(split);
        // The function given to form.live may run after the label has been deleted. QPointer then
        // reads as null and the function returns early instead of touching freed memory.
        QPointer<QLabel> guard(split);
        form.live([&form, guard, inPacks] {
            if (!guard)
                return;
            const ProductFormState& st = form.state();
            const std::optional<Pack> p = formLevels(levelsOf(st)).pack;
            const std::optional<Pack> m = formLevels(levelsOf(st)).mid;
            // Parsed as a decimal whatever the unit, since this line only explains the amount;
            // judging the input is the validator's task.
            const Parsed<int64_t> value = parseQuantityMilli(st.minStock, false);
            QString text;
            // An amount already counted in packs needs no splitting, and a text without a value or
            // below one thousandth gives an empty line.
            if (!inPacks && p && value.value && *value.value >= 1) {
                const std::optional<StockSplit> parts
                    = levelStockSplit(*value.value, p->qty, m ? std::optional(m->qty) : std::nullopt);
                // An amount too small for even one pack or middle level would only repeat the
                // field, so it produces no text.
                if (parts && (parts->packs > 0 || parts->mids > 0)) {
                    QStringList pieces;
                    // Parts that are zero are left out. A split of 2 packs, 0 middle levels and a
                    // rest of 6000 milli gives two pieces, joined as "= 2 pack + 6 unit" with the
                    // form's own names.
                    if (parts->packs > 0)
                        pieces << QString::number(parts->packs) + QLatin1Char(' ') + form.packNameText();
                    if (parts->mids > 0)
                        pieces << QString::number(parts->mids) + QLatin1Char(' ') + form.midNameText();
                    if (parts->restMilli > 0)
                        pieces << milliToInput(parts->restMilli) + QLatin1Char(' ') + form.unitName(st.unit);
                    text = QStringLiteral("= ") + pieces.join(QStringLiteral(" + "));
                }
            }
            guard->setText(text);
            // A hidden label takes no room in the column, so the block closes up when there is
            // nothing to explain.
            guard->setVisible(!text.isEmpty());
        });
    } else {
        column->addWidget(field);
    }
    return box;
}

// The rate field, a row that tells whether the rate follows the store, and a hint. A product
// following the store gets a badge; one with its own rate gets a button back to the standard.
QWidget* taxBlock(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const StoreRow& store = form.setup().store();
    const AppLocalizations t = form.texts();
    // The store keeps its rate in basis points; the text is in percent, so 1500 becomes 15. It is
    // used for the button and the hint, not for the field.
    const QString standard = bpToPercentInput(store.defaultTaxBp);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    ui::KTextFieldOptions o;
    o.label = t.taxFormRate();
    o.keyboardType = ui::KeyboardType::decimal;
    o.ltr = true;
    o.suffix = new ui::FieldSuffixText(QStringLiteral("%"), true, nullptr);
    o.validator = [&form](const QString& text) -> std::optional<QString> {
        // While the product follows the store the text is not its own rate, so it must not raise
        // an error on this form.
        if (form.state().taxFollows)
            return std::nullopt;
        return inputErrorText(form.texts(), parsePercentBp(text).error);
    };
    o.onChanged = [&form](const QString& text) { form.flow().taxTyped(text); };
    column->addWidget(form.field(
        ProductField::tax, QStringLiteral("tax"), o, [&form] { return form.state().tax; }, *box));

    auto* badges = new QHBoxLayout();
    badges->setSpacing(8);
    if (s.taxFollows) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::pending, t.taxFormStandardBadge(), U'✓', box);
        badge->setObjectName(QStringLiteral("tax-standard"));
        badges->addWidget(badge);
    } else {
        // During a save the button gets an empty function, so a tap cannot change the rate under
        // the running save.
        QWidget* back = textButton(t.taxFormBackToStandard(standard), QStringLiteral("tax-back-to-standard"), *box,
            s.saving ? std::function<void()>() : std::function<void()>([&form] { form.flow().taxBackToStandard(); }));
        badges->addWidget(back);
    }
    auto* free = new ui::StatusBadge(ui::StatusTone::ok, t.catalogFormTaxExempt(), std::nullopt, box);
    free->setObjectName(QStringLiteral("tax-free"));
    badges->addWidget(free);
    QPointer<QWidget> guard(free);
    // The badge follows the typed rate: "0" parses to 0 and shows it, "15" gives 1500 and hides
    // it, and a text without a value hides it too. The zero may equally be the store's standard,
    // as taxFollows is not asked.
    form.live([&form, guard] {
        if (guard) {
            const Parsed<int64_t> bp = parsePercentBp(form.state().tax);
            guard->setVisible(bp.value && *bp.value == 0);
        }
    });
    badges->addStretch(1);
    column->addLayout(badges);
    // With tax on, the hint joins the standard rate with whether prices include tax. The other
    // text is reached when showTax let the block through only because of the product's own rate.
    const QString hint = store.taxEnabled ? t.taxFormHint(standard) + QLatin1Char(' ')
            + (store.taxInclusive ? t.taxFormModeInclusive() : t.taxFormModeExclusive())
                                          : t.catalogFormTaxOffHint();
    column->addWidget(hintLabel(hint, *box, QStringLiteral("tax-hint")));
    return box;
}

// One control for each entry of attrFields, in their order: a switch for flags, a text field for
// the rest. Values live in two maps, attrFlags and attrText, under the attribute's key.
QWidget* attributeGroup(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(semiboldLabel(t.catalogFormMoreDetails(), *box));
    for (const ProductAttributeField& attribute : form.state().attrFields) {
        const QString key = attribute.key;
        // Only the warranty key has a translated label here; any other attribute shows its raw
        // key.
        const QString label = key == QStringLiteral("warrantyMonths") ? t.catalogAttrWarrantyMonths() : key;
        if (attribute.kind == AttributeKind::flag) {
            // A flag without an entry in the map counts as off. The lookup uses find so that
            // drawing the form does not add entries.
            const auto it = form.state().attrFlags.find(key);
            // The inner function holds key and on by reference, so it is valid only while the
            // outer callback runs; update has to call it before returning, not store it.
            auto* row = new ui::SwitchRow(
                label, std::nullopt, it != form.state().attrFlags.end() && it->second,
                [&form, key](bool on) { form.flow().update([&](ProductFormState& st) { st.attrFlags[key] = on; }); },
                box);
            row->setObjectName(QStringLiteral("attr-") + key);
            column->addWidget(row);
            continue;
        }
        ui::KTextFieldOptions o;
        o.label = label;
        o.optional = true;
        const bool whole = attribute.kind == AttributeKind::wholeNumber;
        o.keyboardType = whole ? ui::KeyboardType::number : ui::KeyboardType::text;
        o.ltr = whole;
        // The length limit applies to free text. Whole numbers get a parser as validator instead,
        // which free text does without.
        if (!whole)
            o.maxLength = kProductAttributeMaxLength;
        if (whole) {
            o.validator
                = [&form](const QString& text) { return inputErrorText(form.texts(), parseWholeNumber(text).error); };
        }
        o.onChanged = [&form, key](const QString& text) {
            form.flow().update([&](ProductFormState& st) { st.attrText[key] = text; });
        };
        // Only whole-number attributes pass a ProductField id, as they alone can fail a check
        // here. Text attributes pass an empty id.
        column->addWidget(form.field(
            whole ? ProductField::attribute(key) : QString(), QStringLiteral("attr-") + key, o,
            [&form, key] {
                // An attribute not filled in yet has no entry and reads as empty text.
                const auto it = form.state().attrText.find(key);
                return it == form.state().attrText.end() ? QString() : it->second;
            },
            *box));
    }
    return box;
}

// One further barcode, either as fixed text or as an input field. The row's key identifies it in
// callbacks, while index only names the field for its present place in the list.
QWidget* extraRow(ProductForm& form, QWidget& parent, const ExtraRow& row, int index)
{
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("extra-row-") + QString::number(row.key));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Copied out because row refers into the state's list. Removing an earlier row shifts
    // positions, so a callback holding an index could reach the wrong row; the key stays with its
    // row.
    const int key = row.key;
    // A locked row offers no editing: it shows the code and how much of the base unit one scan
    // counts as. It can still be removed by the button below.
    if (row.locked) {
        auto* column = new QVBoxLayout();
        QLabel* code = plainLabel(row.barcode, *box);
        // Codes read left to right even when the form itself is laid out for Arabic.
        code->setLayoutDirection(Qt::LeftToRight);
        code->setObjectName(QStringLiteral("extra-locked-code"));
        column->addWidget(code);
        // Parsing and writing back gives the size in the form's usual notation with the unit. A
        // text that does not parse is shown as it is stored.
        const Parsed<int64_t> size = parseQuantityMilli(row.pack, false);
        const QString qty
            = size.value ? milliToInput(*size.value) + QLatin1Char(' ') + form.unitShort(form.state().unit) : row.pack;
        column->addWidget(hintLabel(t.catalogFormCountsAs(qty), *box, QStringLiteral("extra-counts-as")));
        layout->addLayout(column, 1);
    } else {
        ui::KTextFieldOptions o;
        o.label = t.commonBarcode();
        o.maxLength = 200;
        o.ltr = true;
        o.textInputAction = ui::TextInputAction::done;
        // A set owner names who already has this code. It is shown as a standing error from the
        // moment the field is built, apart from what the validator reports.
        if (row.owner)
            o.errorText = t.catalogFormBarcodeTaken(*row.owner);
        // The scan carries the row's key, so the result can be assigned to this row even if the
        // list has changed by then.
        o.suffix = cameraButton(t.catalogScanCamera(), QStringLiteral("extra-camera"),
            [&form, key] { form.scanInto(ScanTarget::extra, key); });
        o.validator = [&form, key](const QString& text) -> std::optional<QString> {
            const auto& rows = form.state().extras;
            // The key is turned back into the row's current position, which twiceInForm needs
            // beside the text. If the row is gone the loop finds nothing and no error is reported.
            for (int i = 0; i < int(rows.size()); ++i) {
                if (rows[size_t(i)].key == key && twiceInForm(form.state(), form.setup(), text, i))
                    return form.texts().catalogFormBarcodeTwice();
            }
            return std::nullopt;
        };
        o.onChanged = [&form, key](const QString& text) { form.flow().extraBarcodeTyped(key, text); };
        layout->addWidget(form.field(
                              ProductField::extraBarcode(index), QStringLiteral("extra-barcode"), o,
                              [&form, key] {
                                  // Looks the row up anew at each call; a row removed in the
                                  // meantime yields empty text.
                                  for (const ExtraRow& r : form.state().extras) {
                                      if (r.key == key)
                                          return r.barcode;
                                  }
                                  return QString();
                              },
                              *box),
            1);
    }
    layout->addWidget(iconButton(QStringLiteral("✕"), t.catalogFormRemoveBarcode(), QStringLiteral("extra-remove"),
                          *box, [&form, key] { form.flow().removeExtraRow(key); }),
        0, Qt::AlignTop);
    return box;
}

// Heading, hint, one row per entry of extras and a button that asks the flow for another. With no
// extras the block still stands, so the first one can be added.
QWidget* extraBarcodes(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("extra-barcodes"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(semiboldLabel(t.catalogFormExtraBarcodes(), *box));
    column->addWidget(hintLabel(t.catalogFormExtraBarcodesHint(), *box));
    const auto& rows = form.state().extras;
    for (int i = 0; i < int(rows.size()); ++i)
        column->addWidget(extraRow(form, *box, rows[size_t(i)], i));
    column->addWidget(textButton(QStringLiteral("+ ") + t.catalogFormAddBarcode(), QStringLiteral("extra-add"), *box,
                          [&form] { form.flow().addExtraRow(); }),
        0, Qt::AlignLeading);
    return box;
}

// The order of the calls is the order on screen. Blocks that depend on the store, the product type
// or the available lists are skipped entirely, leaving no gap in the column.
QWidget* moreContent(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("more-content"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // With the gastronomy flag the main barcode belongs to this section, and so does the opening
    // stock, though only for a product being created.
    if (setup.gastro()) {
        column->addWidget(barcodeBlock(form, *box));
        if (setup.isNew())
            column->addWidget(stockBlock(form, *box));
    }
    // Meant for a pharmacy product in a store that is not a pharmacy. The plugin may be unset or
    // may return null, and both simply leave the part out.
    if (s.pharmacy && !setup.isPharmacyStore() && form.plugins().pharmacySection) {
        if (QWidget* pharmacy = form.plugins().pharmacySection(form, *box))
            column->addWidget(pharmacy);
    }
    // Without this test the group's heading would stand alone above nothing.
    if (!s.attrFields.empty())
        column->addWidget(attributeGroup(form, *box));
    column->addWidget(minStockBlock(form, *box));
    auto* pos = new ui::SwitchRow(
        t.catalogFormShowInPos(), std::nullopt, s.active,
        [&form](bool on) { form.flow().update([on](ProductFormState& st) { st.active = on; }); }, box);
    pos->setObjectName(QStringLiteral("show-in-pos"));
    column->addWidget(pos);
    auto* discount = new ui::SwitchRow(
        t.catalogFormDiscountAllowed(), std::nullopt, s.discount,
        [&form](bool on) { form.flow().update([on](ProductFormState& st) { st.discount = on; }); }, box);
    discount->setObjectName(QStringLiteral("discount"));
    column->addWidget(discount);

    ui::KTextFieldOptions sku;
    sku.label = t.catalogFormSku();
    sku.optional = true;
    sku.maxLength = 200;
    sku.ltr = true;
    sku.onChanged
        = [&form](const QString& text) { form.flow().update([text](ProductFormState& st) { st.sku = text; }); };
    // The number is optional and has no validator here, so the field passes an empty id.
    column->addWidget(form.field(
        QString(), QStringLiteral("sku"), sku, [&form] { return form.state().sku; }, *box));

    // A store without brands gets no dropdown at all. Otherwise the first choice carries no id and
    // is the way to clear a brand already set.
    if (!setup.ctx.brands.empty()) {
        std::vector<ui::DropdownChoice> choices { { std::nullopt, t.catalogFormNoBrand() } };
        for (const BrandRow& brand : setup.ctx.brands)
            choices.push_back({ brand.id, pickI18n(brand.nameI18n, setup.locale) });
        auto* brand = new ui::LabeledDropdown(
            ui::LabeledDropdownOptions { .caption = t.catalogFormBrand() + QLatin1Char(' ') + t.commonOptional(),
                .selected = s.brandId,
                .choices = choices,
                .onChanged =
                    [&form](const std::optional<QString>& id) {
                        form.flow().update([id](ProductFormState& st) { st.brandId = id; });
                    } },
            box);
        brand->setObjectName(QStringLiteral("brand"));
        column->addWidget(brand);
    }
    if (showTax(form)) {
        QWidget* tax = taxBlock(form, *box);
        column->addWidget(tax);
    }
    // Read once while the contents are built, so the stations offered are those known at that
    // moment.
    const pos::KitchenSetup kitchen = form.container().read(pos::kitchenSetupProvider);
    if (kitchen.enabled) {
        column->addWidget(store_settings::makeStationDropdown(
            store_settings::StationPickKind::product, kitchen.stations, s.printStationId,
            [&form](const store_settings::StationChoice& choice) {
                // The mark is set with the choice, because a station left empty on purpose and one
                // not touched hold the same value.
                form.flow().update([choice](ProductFormState& st) {
                    st.printStationId = choice;
                    st.printStationChanged = true;
                });
            },
            box));
    }
    column->addWidget(extraBarcodes(form, *box));
    return box;
}

} // namespace

// Collects what the summary of this section needs without building a widget, so it also works
// while the section is closed. Texts are passed on as typed; only the tax rate is parsed.
MoreSummaryInput moreSummaryInputOf(ProductForm& form)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    MoreSummaryInput in;
    // With the gastronomy flag the barcode stands in this section, so it is summarised here.
    if (setup.gastro())
        in.barcode = s.barcode;
    if (s.brandId) {
        // The state holds only the id. If the brand is not in the loaded list, brandName keeps its
        // default and the summary has no name to show.
        for (const BrandRow& brand : setup.ctx.brands) {
            if (brand.id == *s.brandId)
                in.brandName = pickI18n(brand.nameI18n, setup.locale);
        }
    }
    in.discountAllowed = s.discount;
    in.extraBarcodeRows = static_cast<int>(s.extras.size());
    in.active = s.active;
    in.minStockText = s.minStock;
    in.skuText = s.sku;
    if (s.printStationId) {
        const pos::KitchenSetup kitchen = form.container().read(pos::kitchenSetupProvider);
        // Resolved like the brand: an id that matches no station leaves stationName at its
        // default.
        for (const PrintStation& station : kitchen.stations) {
            if (station.id == *s.printStationId)
                in.stationName = station.name;
        }
    }
    in.taxFollowsStore = s.taxFollows;
    const Parsed<int64_t> bp = parsePercentBp(s.tax);
    // A blank or invalid rate has no value and is not taken for zero; only a text such as "0" sets
    // this.
    in.ownTaxRateZero = bp.value && *bp.value == 0;
    in.taxText = s.tax;
    in.taxShown = showTax(form);
    in.unitKey = s.unit;
    return in;
}

// The contents are built only while the section is open, so a closed section has none of its
// fields.
QWidget* moreSection(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    const bool open = form.state().moreOpen;
    if (form.plugins().moreDetailsPanel) {
        // The plugin receives null as contents when the section is closed. If it returns no panel,
        // the plain one below is built.
        QWidget* panel = form.plugins().moreDetailsPanel(form, parent, open ? moreContent(form, parent) : nullptr);
        if (panel) {
            panel->setObjectName(QStringLiteral("more-section"));
            return panel;
        }
    }
    // The plain panel: a header that opens and closes it, and the contents while open.
    auto* panel = new QFrame(&parent);
    // Same object name as on the plugin's panel, so the section is found by one name in both
    // cases.
    panel->setObjectName(QStringLiteral("more-section"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(12);
    // Opening and closing goes through updateView, as it alters only how the form is shown and
    // none of the product's data.
    column->addWidget(
        textButton(t.catalogFormMoreSection() + (open ? QStringLiteral(" ▴") : QStringLiteral(" ▾")),
            QStringLiteral("more-toggle"), *panel,
            [&form] { form.flow().updateView([](ProductFormState& st) { st.moreOpen = !st.moreOpen; }); }),
        0, Qt::AlignLeading);
    if (open)
        column->addWidget(moreContent(form, *panel));
    return panel;
}

} // namespace tarlex::product_editor
