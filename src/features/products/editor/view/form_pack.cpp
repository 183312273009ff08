// The unit chips and the pack row of the product form.

#include "features/products/editor/view/form_sections.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/catalog/catalog_input.h"
#include "core/catalog/measure.h"
#include "core/format/number.h"
#include "core/js_string.h"
#include "core/state/provider_container.h"
#include "data/providers/unit_providers.h"
#include "features/products/editor/view/form_widgets.h"
#include "features/products/editor/view/product_form.h"
#include "l10n/labels.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/money_text.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::product_editor {

namespace {

// Builds the two parts of the form that decide how a product is counted and sold: the unit chips
// and the pack row. unitChips narrows the offered units to a short row, disables changes the stock
// forbids and explains why. packRow shows a single button until a pack is switched on, then the
// size, prices, barcode and names of the pack. Both read the state once to choose which widgets to
// build, and their callbacks write through form.flow(). Only the quick size choice and the price
// hint are refreshed in place through form.live.
bool packBlank(const QString& text)
{
    return jsTrim(text).isEmpty();
}

// The units offered for this store, extended by the one in use. The result always contains the
// current unit, which unitChips relies on to show a selected chip.
std::vector<QString> unitList(ProductForm& form)
{
    const ProductFormSetup& setup = form.setup();
    // An existing product hands over the unit it was opened with; a new one has no such unit and
    // passes none.
    std::vector<QString> units = form.container().read(
        offeredUnitsProvider(setup.isNew() ? std::nullopt : std::optional(form.state().startUnit)));
    // The chosen unit may be missing from the offered ones. Appending it at the end keeps the
    // order of the rest.
    if (std::ranges::find(units, form.state().unit) == units.end())
        units.push_back(form.state().unit);
    return units;
}

// Maps the typed size to one of the four quick choices. 12 gives "12", while 10 or a text without
// a valid size gives "other".
QString quickSelection(const ProductFormState& s)
{
    const std::optional<int64_t> size = packQtyValue(s);
    // packOther wins over the number: someone who opened the free field and types 12 there stays
    // on "other", so the field does not vanish while typing.
    if (s.packOther || !size || (*size != 6 && *size != 12 && *size != 24))
        return QStringLiteral("other");
    return QString::number(*size);
}

// A frame tinted with the theme's muted colour, used as the background of the pack row.
QFrame* mutedSurface(QWidget& parent, const QString& key)
{
    auto* frame = new QFrame(&parent);
    frame->setObjectName(key);
    // A plain frame does not paint its palette's window colour by itself; without this the tint
    // set below would not be visible.
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    QColor muted = ui::paletteOf(&parent).muted;
    // Half transparent, so the surface takes on some of whatever colour lies behind it.
    muted.setAlphaF(0.5);
    p.setColor(QPalette::Window, muted);
    frame->setPalette(p);
    return frame;
}

} // namespace

// Shows the unit choice with its hint, then at most one line on why the unit cannot change, then
// the link to the unit settings. Tapping a chip goes to pickUnit in the flow; nothing is decided
// here beyond which chips can be tapped.
QWidget* unitChips(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    const AppLocalizations t = form.texts();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("unit-section"));
    // The unit has no text field of its own, so the whole box is registered as the place of this
    // form field.
    form.registerSlot(ProductField::unit, box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ui::KChoiceHeader(t.commonUnit(), form.unitName(s.unit), false, std::nullopt, box));

    const std::vector<QString> units = unitList(form);
    // Only a new product has a remembered unit that deserves a place in the short row.
    const std::optional<QString> remembered = setup.isNew() ? setup.startUnit : std::nullopt;
    std::vector<QString> shown;
    for (size_t i = 0; i < units.size(); ++i) {
        // The short row holds the first six units plus the selected and the remembered one
        // wherever they stand. With ten units and the eighth selected, seven chips are shown and
        // three stay hidden.
        if (s.allUnits || i < 6 || units[i] == s.unit || units[i] == remembered)
            shown.push_back(units[i]);
    }
    const bool stocked = hasStock(s, setup);
    auto* pills = new QWidget(box);
    auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
    // A decimal unit shows that it takes a half, written as the language writes numbers.
    const QString half = formatDecimal(0.5, t.localeName());
    for (const QString& key : shown) {
        const bool selected = key == s.unit;
        const UnitDef def = setup.unitDefOf(key);
        // Without stock every unit can be picked. With stock the choice narrows to the current
        // unit, the one the product started with and, if that start unit is a level unit, any unit
        // without decimals.
        const bool enabled = selected || !stocked || key == s.startUnit || (isLevelUnit(s.startUnit) && !def.decimal);
        std::function<void()> tap;
        // The selected chip gets a handler that does nothing, which keeps it apart from a disabled
        // chip, whose handler stays empty.
        if (selected)
            tap = [] {};
        else if (enabled)
            tap = [&form, key] { form.flow().pickUnit(key); };
        auto* pill = new ui::KChoicePill(ui::KChoicePillOptions { .selected = selected,
                                             .onTap = tap,
                                             .label = form.unitName(key),
                                             .trailing = def.decimal ? half : QString(),
                                             .exclusive = true },
            pills);
        pill->setObjectName(QStringLiteral("unit-") + key);
        // Puts into words for screen readers what the half on the chip shows only to the eye.
        if (def.decimal)
            pill->setAccessibleDescription(t.productEditorUnitDecimal());
        wrap->addWidget(pill);
    }
    // Zero once allUnits is set, and also when the short row already covers the whole list.
    const int hidden = int(units.size() - shown.size());
    if (hidden > 0) {
        auto* more = new ui::KChoicePill(
            ui::KChoicePillOptions {
                .onTap = [&form] { form.flow().updateView([](ProductFormState& st) { st.allUnits = true; }); },
                .label = t.catalogFormUnitsMore(hidden) + QStringLiteral(" ▾") },
            pills);
        more->setObjectName(QStringLiteral("unit-more"));
        // Added after the units, so the chip that unfolds the list comes last among them.
        wrap->addWidget(more);
    } else if (s.allUnits && units.size() > 6) {
        // Folding is offered only when the list is longer than six, since a shorter one would look
        // the same either way.
        auto* less = new ui::KChoicePill(
            ui::KChoicePillOptions {
                .onTap = [&form] { form.flow().updateView([](ProductFormState& st) { st.allUnits = false; }); },
                .label = t.catalogFormUnitsLess() + QStringLiteral(" ▴") },
            pills);
        less->setObjectName(QStringLiteral("unit-less"));
        wrap->addWidget(less);
    }
    if (form.canWrite()) {
        // While a save runs the pill is disabled and also has no handler, so no new unit can be
        // started from it.
        auto* add = new ui::KAddPill(t.productEditorNewUnit(), U'+',
            s.saving ? std::function<void()>() : std::function<void()>([&form] { form.newUnit(); }), pills);
        add->setObjectName(QStringLiteral("unit-new"));
        add->setEnabled(!s.saving);
        wrap->addWidget(add);
    }
    column->addWidget(pills);
    column->addWidget(hintLabel(t.catalogFormUnitHint(form.unitName(s.unit)), *box, QStringLiteral("unit-hint")));

    // Why the unit cannot change (or what the change still needs).
    std::optional<QString> lock;
    bool warn = false;
    const std::optional<UnitChangeDecision> decision = unitDecision(s, setup);
    // The lock is tested first and hides the decision below. With a single unit there is nothing
    // to change to, so no line is needed.
    if (unitLocked(s, setup) && units.size() > 1) {
        lock = QStringLiteral("🔒 ") + t.packLevelsBlocked();
    } else if (decision && decision->kind == UnitChangeDecisionKind::blocked) {
        // Here a different unit has been chosen but the stock stands against it, so the line is
        // coloured as a warning and not shown as a quiet note.
        warn = true;
        // If the start unit corresponds to a pack level, the line can say what that stock would
        // become; otherwise only the general text fits.
        const std::optional<QString> level = levelNameForUnit(s.startUnit, setup.pharmacyOn());
        if (!level) {
            lock = t.packLevelsBlocked();
        } else {
            // Stock is kept in thousandths, so 24000 is written as 24, in the number form of the
            // start unit and the language.
            const QString stockText
                = formatQuantityFor(setup.unitDefOf(s.startUnit), setup.locale, double(setup.stockMilli()) / 1000)
                + QLatin1Char(' ') + form.unitName(s.startUnit);
            lock = t.packLevelsConvertPending(stockText, packName(t, *level, std::nullopt), form.unitName(s.unit));
        }
    }
    if (lock) {
        // The warning starts from a plain label because its text colour is replaced just below;
        // the lock keeps the muted look.
        QLabel* line = warn ? plainLabel(*lock, *box) : mutedLabel(*lock, *box);
        if (warn) {
            QPalette p = line->palette();
            p.setColor(QPalette::WindowText, ui::statusColors(ui::paletteOf(box), ui::StatusTone::warn).foreground);
            line->setPalette(p);
        }
        line->setObjectName(QStringLiteral("unit-locked"));
        column->addWidget(line);
    }
    if (form.canWrite()) {
        column->addWidget(textButton(t.productUnitsManage(), QStringLiteral("unit-manage"), *box,
                              [&form] {
                                  // The form may have no router, in which case the tap does
                                  // nothing.
                                  if (app_state::Router* router = form.router())
                                      router->push(app_state::Routes::settingsUnits());
                              }),
            0, Qt::AlignLeading);
    }
    return box;
}

// Returns early with one button while the pack is off. Otherwise it builds the full row, where a
// pharmacy gets the size as a field, its own price row and no remove button, and other stores get
// quick sizes, a price hint and a way to remove the pack.
QWidget* packRow(ProductForm& form, QWidget& parent)
{
    const ProductFormState& s = form.state();
    const ProductFormSetup& setup = form.setup();
    const AppLocalizations t = form.texts();
    const bool pharmacy = setup.pharmacyOn();
    QFrame* surface = mutedSurface(parent, QStringLiteral("pack-section"));
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    // Everything below assumes a pack, so the row ends here with just the button that adds one.
    if (!s.packOn) {
        auto* toggle = new ui::AppButton(ui::AppButtonOptions { .label = t.catalogPackAdd(),
                                             .onPressed =
                                                 [&form] {
                                                     // changeLevels is given a function that takes the
                                                     // levels by value and returns the altered copy; a
                                                     // function that returned nothing changed would leave
                                                     // the pack off.
                                                     form.flow().changeLevels([](LevelsForm f) {
                                                         f.packOn = true;
                                                         return f;
                                                     });
                                                 },
                                             .variant = ui::AppButtonVariant::tertiary },
            surface);
        toggle->setObjectName(QStringLiteral("pack-toggle"));
        toggle->setMinimumHeight(56);
        column->addWidget(toggle);
        return surface;
    }

    const QString pack = form.packNameText();
    const QString unit = form.unitName(s.unit);
    if (!pharmacy)
        column->addWidget(semiboldLabel(t.packFormToggle(), *surface));
    // There is a notice only in some states; null means there is nothing to tell.
    if (QWidget* notice = movedNotice(form, *surface))
        column->addWidget(notice);

    // Prepared once and used by whichever size field is built below, pharmacy or free entry. In
    // some cases none is.
    ui::KTextFieldOptions size;
    size.label = pharmacy ? t.packLevelsPerLevel(pack, unit) : t.packQtyOther();
    size.keyboardType = ui::KeyboardType::number;
    size.maxLength = 5;
    size.ltr = true;
    size.validator = [&form](const QString& text) -> std::optional<QString> {
        const Parsed<int64_t> parsed = parseWholeNumber(text);
        // The text must parse as a whole number and also lie in the range validPackQty accepts.
        // Blank, malformed and out-of-range input all give the same message.
        if (!parsed.error && parsed.value && validPackQty(RawValue(*parsed.value)))
            return std::nullopt;
        return form.texts().packQtyInvalid();
    };
    size.onChanged = [&form](const QString& text) { form.flow().packQtyTyped(text); };
    // With a middle level switched on, neither the size field nor the quick choice is made at this
    // place.
    if (!s.midOn) {
        if (pharmacy) {
            column->addWidget(form.field(
                ProductField::packQty, QStringLiteral("pack-qty"), size, [&form] { return form.state().packQty; },
                *surface));
        } else {
            column->addWidget(semiboldLabel(t.packQtyLabel(pack), *surface));
            auto* quick = new ui::SegmentedChoice(
                { { QStringLiteral("6"), QStringLiteral("6") }, { QStringLiteral("12"), QStringLiteral("12") },
                    { QStringLiteral("24"), QStringLiteral("24") }, { QStringLiteral("other"), t.packQtyOther() } },
                quickSelection(s),
                [&form](const QString& key) {
                    // "other" only opens the free field and leaves the size alone, while a number
                    // is passed on as the new size. An empty key is ignored, since toInt would
                    // turn it into a size of 0.
                    if (key == QStringLiteral("other"))
                        form.flow().update([](ProductFormState& st) { st.packOther = true; });
                    else if (!key.isEmpty())
                        form.flow().packQuickChosen(key.toInt());
                },
                surface);
            quick->setObjectName(QStringLiteral("pack-quick"));
            quick->setMinimumHeight(56);
            QPointer<ui::SegmentedChoice> guard(quick);
            // Keeps the choice in step with the state when the size changes elsewhere. The guard
            // covers the time after this row has been replaced.
            form.live([&form, guard] {
                if (guard)
                    guard->setSelected(quickSelection(form.state()));
            });
            column->addWidget(quick);
            // The free field appears only after "other" was chosen. A stored size of 10 alone
            // marks "other" but does not open it.
            if (s.packOther) {
                // Made only for the field that takes it: a suffix no field takes has no owner.
                size.suffix = new ui::FieldSuffixText(form.unitShort(s.unit), false, nullptr);
                column->addWidget(form.field(
                    ProductField::packQty, QStringLiteral("pack-qty"), size, [&form] { return form.state().packQty; },
                    *surface));
            }
        }
    }
    column->addWidget(midLevelBlock(form, *surface));

    // The pack price with the hint of what the pieces would cost.
    const auto priceValidator = [&form](const QString& text) -> std::optional<QString> {
        // A blank price is valid; it means that no separate price was given. Spaces count as
        // blank.
        if (jsTrim(text).isEmpty())
            return std::nullopt;
        const Parsed<int64_t> parsed = parseMoneyMinor(text, form.state().currency);
        // Zero is refused along with text that does not parse: a price, once given, has to be at
        // least one minor unit.
        if (!parsed.error && parsed.value && *parsed.value > 0)
            return std::nullopt;
        return form.texts().packPriceInvalid();
    };
    ui::KTextFieldOptions price;
    price.label = t.packPriceLabel(pack);
    price.keyboardType = ui::KeyboardType::decimal;
    price.optional = !pharmacy;
    price.ltr = true;
    price.suffix = new ui::FieldSuffixText(s.currency, true, nullptr);
    // The same check serves the middle level's price further down, so both follow one rule and one
    // message.
    price.validator = priceValidator;
    ui::refuseNonAmountKeys(price, *surface);
    price.onChanged = [&form](const QString& text) { form.flow().packPriceTyped(text); };
    column->addWidget(form.field(
        ProductField::packPrice, QStringLiteral("pack-price"), price, [&form] { return form.state().packPrice; },
        *surface));
    if (!pharmacy) {
        // Starts empty; the function given to form.live fills it from the current size and prices.
        QLabel* hint = mutedLabel(QString(), *surface);
        hint->setObjectName(QStringLiteral("pack-price-hint"));
        column->addWidget(hint);
        QPointer<QLabel> guard(hint);
        form.live([&form, guard] {
            if (!guard)
                return;
            const ProductFormState& st = form.state();
            const AppLocalizations l = form.texts();
            const std::optional<int64_t> qty = packQtyValue(st);
            const Parsed<int64_t> sell = parseMoneyMinor(st.sell, st.currency);
            const Parsed<int64_t> packPrice = parseMoneyMinor(st.packPrice, st.currency);
            QString text;
            // Without a size or a piece price there is nothing to compare with, and the hint stays
            // hidden.
            if (qty && sell.value && *sell.value >= 1) {
                // What the pieces cost singly, in minor units: at 250 each, a pack of 12 comes to
                // 3000.
                const int64_t total = *sell.value * *qty;
                const auto money = [&](int64_t v) { return ui::defaultMoneyFormat(guard, v, st.currency); };
                // With no pack price typed, the hint shows that total and how it is reached. With
                // one, say 2700, it sets the total against the price per piece inside the pack. A
                // typed text that gives no price of at least 1 matches neither case and shows
                // nothing.
                if ((!packPrice.value || *packPrice.value < 1) && jsTrim(st.packPrice).isEmpty())
                    text = l.catalogPackCalcEmpty(money(total), money(*sell.value), QString::number(*qty));
                else if (packPrice.value && *packPrice.value >= 1)
                    text = l.packPriceHint(money(total), money(perPieceMinor(*packPrice.value, *qty)));
            }
            guard->setText(text);
            guard->setVisible(!text.isEmpty());
        });
    }
    // The middle level's price needs a middle level to belong to; its name in the label is the one
    // the form gives that level.
    if (s.midOn) {
        ui::KTextFieldOptions mid;
        mid.label = t.packPriceLabel(form.midNameText());
        mid.keyboardType = ui::KeyboardType::decimal;
        mid.optional = true;
        mid.ltr = true;
        mid.suffix = new ui::FieldSuffixText(s.currency, true, nullptr);
        mid.validator = priceValidator;
        ui::refuseNonAmountKeys(mid, *surface);
        mid.onChanged = [&form](const QString& text) { form.flow().midPriceTyped(text); };
        column->addWidget(form.field(
            ProductField::midPrice, QStringLiteral("mid-price"), mid, [&form] { return form.state().midPrice; },
            *surface));
    }
    // The price row belongs to the pharmacy form and requires a unit counted in whole pieces.
    if (pharmacy && s.packOn && wholeUnit(s, setup))
        column->addWidget(pricesRow(form, *surface));

    ui::KTextFieldOptions code;
    code.label = t.packBarcodeLabel(pack);
    code.optional = true;
    code.maxLength = 200;
    code.ltr = true;
    code.textInputAction = ui::TextInputAction::done;
    // The helper text invites a scan and is left out once a code is present, so it does not
    // compete with the entered value.
    if (pharmacy && packBlank(s.packBarcode))
        code.helperText = t.packLevelsBarcodeHere(pack);
    // Names who already uses this code. It comes from the state and is shown at once, while the
    // validator below covers only repeats within this form.
    if (s.packOwner)
        code.errorText = t.catalogFormBarcodeTaken(*s.packOwner);
    code.suffix = cameraButton(
        t.catalogScanCamera(), QStringLiteral("pack-barcode-camera"), [&form] { form.scanInto(ScanTarget::pack); });
    code.validator = [&form](const QString& text) -> std::optional<QString> {
        // The typed text is compared with the other codes in the current state, so a code just
        // entered elsewhere in the form counts too.
        if (packBarcodeTwice(form.state(), text))
            return form.texts().catalogFormBarcodeTwice();
        return std::nullopt;
    };
    code.onChanged = [&form](const QString& text) { form.flow().packBarcodeTyped(text); };
    column->addWidget(form.field(
        ProductField::packBarcode, QStringLiteral("pack-barcode"), code, [&form] { return form.state().packBarcode; },
        *surface));

    // What the pack is called and what the till sells first.
    auto* summaryRow = new QHBoxLayout();
    // Any sale unit other than pack or middle level is shown as the base unit, so the summary
    // always has a name to print.
    const QString first = s.saleUnit == kSaleUnitPack ? pack : s.saleUnit == kSaleUnitMid ? form.midNameText() : unit;
    QLabel* summary = mutedLabel(t.catalogPackSummary(pack, first), *surface);
    summary->setObjectName(QStringLiteral("pack-summary"));
    summaryRow->addWidget(summary, 1);
    // The closed arrow points the way the text runs, left in Arabic and right otherwise; the open
    // arrow points down in both.
    const bool rtl = surface->layoutDirection() == Qt::RightToLeft;
    summaryRow->addWidget(textButton(t.catalogPackChange()
            + (s.packNamesOpen ? QStringLiteral(" ▾")
                    : rtl      ? QStringLiteral(" ◂")
                               : QStringLiteral(" ▸")),
        QStringLiteral("pack-change"), *surface,
        [&form] { form.flow().updateView([](ProductFormState& st) { st.packNamesOpen = !st.packNamesOpen; }); }));
    column->addLayout(summaryRow);

    // Name and default sale unit are rarely changed, so they are built only after the row has been
    // opened.
    if (s.packNamesOpen) {
        column->addWidget(semiboldLabel(t.commonName(), *surface));
        auto* pills = new QWidget(surface);
        auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
        for (const QString& key : levelNameKeys()) {
            auto* pill = new ui::KChoicePill(
                ui::KChoicePillOptions { .selected = s.packNameKey == key,
                    .onTap =
                        [&form, key] {
                            // The name key is part of the levels, so it goes through changeLevels
                            // like switching the pack on, not through a plain update.
                            form.flow().changeLevels([key](LevelsForm f) {
                                f.packNameKey = key;
                                return f;
                            });
                        },
                    .label = key == QStringLiteral("custom") ? t.packNameCustom() : packName(t, key, std::nullopt),
                    .exclusive = true },
                pills);
            pill->setObjectName(QStringLiteral("pack-name-") + key);
            wrap->addWidget(pill);
        }
        column->addWidget(pills);
        // A free name is needed only for the "custom" key; the other keys bring their own
        // translated name.
        if (s.packNameKey == QStringLiteral("custom")) {
            ui::KTextFieldOptions label;
            label.label = t.packNameLabel();
            label.hint = t.packCustomPlaceholder();
            label.maxLength = 40;
            label.validator = [&form](const QString& text) -> std::optional<QString> {
                // The text is trimmed before the test, so a name of spaces is refused like an
                // empty one.
                if (jsTrim(text).isEmpty())
                    return form.texts().packLabelRequired();
                return std::nullopt;
            };
            label.onChanged = [&form](const QString& text) {
                form.flow().update([text](ProductFormState& st) { st.packLabel = text; });
            };
            column->addWidget(form.field(
                ProductField::packLabel, QStringLiteral("pack-label"), label,
                [&form] { return form.state().packLabel; }, *surface));
        }
        column->addWidget(semiboldLabel(t.packDefaultLabel(), *surface));
        std::vector<ui::SegmentedChoiceItem> levels { { kSaleUnitBase, unit } };
        // The middle level is offered as default only while it is switched on. The order runs from
        // the smallest unit to the largest: base, middle, pack.
        if (s.midOn)
            levels.push_back({ kSaleUnitMid, form.midNameText() });
        levels.push_back({ kSaleUnitPack, pack });
        auto* choice = new ui::SegmentedChoice(
            levels, s.saleUnit,
            [&form](const QString& key) { form.flow().update([key](ProductFormState& st) { st.saleUnit = key; }); },
            surface);
        choice->setObjectName(QStringLiteral("pack-default"));
        choice->setMinimumHeight(56);
        column->addWidget(choice);
    }
    // A pharmacy product gets no button to drop the pack; elsewhere the removal is left to the
    // flow.
    if (!pharmacy) {
        column->addWidget(textButton(
                              t.catalogPackRemove(), QStringLiteral("pack-remove"), *surface,
                              [&form] { form.flow().removePack(); }, true),
            0, Qt::AlignLeading);
    }
    return surface;
}

} // namespace tarlex::product_editor
