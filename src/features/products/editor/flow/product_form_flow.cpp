/*
 * Keeps the state of one product form and turns each user action into a state change followed by
 * the changed hook. Plain fields are written through update(), while fields tied to units, packs
 * and prices go through changeLevels(), which works on a separate LevelsForm and writes it back
 * together with the values that depend on it. Ports reach the stored data and hooks reach the
 * view. A save runs from the owner lookups and checks in save() to the write in writeAndFinish()
 * and ends in finishSave(), which leaves the form or prepares it for the next product. Answers
 * that may come late carry an alive token and are dropped once the flow is destroyed.
 */
#include "features/products/editor/flow/product_form_flow.h"

#include "app_state/router/routes.h"
#include "core/catalog/catalog_input.h"
#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "core/stock/stock_op.h"
#include "features/products/editor/state/product_suggestions.h"

#include <algorithm>

namespace tarlex::product_editor {

namespace {

bool flowBlank(const QString& text)
{
    return jsTrim(text).isEmpty();
}

// Adds a field name once, keeping the order of first mention.
void addField(std::vector<QString>& fields, const QString& field)
{
    if (std::ranges::find(fields, field) == fields.end())
        fields.push_back(field);
}

} // namespace

// The state is built from the member m_setup, because the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so m_setup must stay declared ahead
// of m_state.
ProductFormFlow::ProductFormFlow(ProductFormSetup setup, ProductFormPorts ports)
    : m_setup(std::move(setup))
    , m_ports(std::move(ports))
    , m_state(initialFormState(m_setup))
{
    // generateBarcode() dereferences this port without a check, so it must never stay null.
    if (!m_ports.random)
        m_ports.random = std::make_shared<SecureRandomBytes>();
}

ProductFormFlow::~ProductFormFlow() = default;

void ProductFormFlow::notify()
{
    if (m_hooks.changed)
        m_hooks.changed();
}

void ProductFormFlow::notice(FormNotice notice, NoticeTone tone)
{
    if (m_hooks.notice)
        m_hooks.notice(notice, tone);
}

void ProductFormFlow::start()
{
    applyNamePrefill(m_state, m_setup);
    // The detail is read only for a product that is not new; isNew() has to be tested first.
    if (!m_setup.isNew() && m_ports.hasDatedLots) {
        try {
            if (m_ports.hasDatedLots(m_setup.detail->product.id))
                m_state.hasDatedLots = true;
        } catch (...) {
            // A failed lookup leaves the flag off; the save still checks the unit change.
        }
    }
    notify();
    // A barcode that is already in the form has caused no typing event, so its suggestion lookup
    // is started here.
    if (!flowBlank(m_state.barcode))
        refreshSuggestion();
}

// ---- Changes ---------------------------------------------------------------------------------

void ProductFormFlow::update(const std::function<void(ProductFormState&)>& change)
{
    // The dirty flag is set after the change and before the hook, so the view sees both together,
    // and a change function cannot leave the form clean.
    change(m_state);
    m_state.dirty = true;
    notify();
}

// For changes that should not by themselves count as edits, such as recording a move after
// changeLevels() has already marked the form.
void ProductFormFlow::updateView(const std::function<void(ProductFormState&)>& change)
{
    change(m_state);
    notify();
}

void ProductFormFlow::markDirty()
{
    // An already dirty form causes no further notification, so repeated calls cost nothing.
    if (m_state.dirty)
        return;
    m_state.dirty = true;
    notify();
}

void ProductFormFlow::setName(const QString& language, const QString& text)
{
    m_state.names[language] = text;
    m_state.dirty = true;
    notify();
}

void ProductFormFlow::mainBarcodeTyped(const QString& text)
{
    // The known owner belonged to the old text. It is cleared before changeLevels(), whose
    // notification then shows the new code without it.
    m_state.barcodeOwner.reset();
    changeLevels(
        [&](LevelsForm f) {
            f.barcode = text;
            return f;
        },
        false, true);
    refreshSuggestion();
}

void ProductFormFlow::sellTyped(const QString& text)
{
    changeLevels(
        [&](LevelsForm f) {
            f.sell = text;
            // Marks the price as typed by hand; changeLevels() reads the flag to decide whether a
            // changed price ends the offer to undo a move.
            f.sellTouched = true;
            return f;
        },
        false, true);
}

void ProductFormFlow::costTyped(const QString& text)
{
    update([&](ProductFormState& s) {
        s.cost = text;
        // A cost typed here replaces one given for the pack. If packCost stayed, the next level
        // change would compute the cost from it again and overwrite this text.
        s.packCost.clear();
    });
}

void ProductFormFlow::packQtyTyped(const QString& text)
{
    // With suggest set, prices are worked out anew even if the quantity text is the same as
    // before.
    changeLevels(
        [&](LevelsForm f) {
            f.packQty = text;
            return f;
        },
        true);
}

void ProductFormFlow::packQuickChosen(int qty)
{
    // Set directly, without its own notification, because changeLevels() notifies right after; the
    // view then gets both changes at once.
    m_state.packOther = false;
    changeLevels(
        [&](LevelsForm f) {
            f.packQty = QString::number(qty);
            return f;
        },
        true);
}

void ProductFormFlow::packPriceTyped(const QString& text)
{
    changeLevels(
        [&](LevelsForm f) {
            f.packSell = text;
            return f;
        },
        true, true);
}

void ProductFormFlow::midPriceTyped(const QString& text)
{
    changeLevels([&](LevelsForm f) {
        f.midSell = text;
        // removeMidLevel() clears this mark again, so a middle level added later does not start
        // with a price counted as typed.
        f.midSellTouched = true;
        return f;
    });
}

void ProductFormFlow::midQtyTyped(const QString& text)
{
    changeLevels(
        [&](LevelsForm f) {
            f.midQty = text;
            // Runs inside the change, so the per-pack figure is settled before changeLevels()
            // works out prices from the same form.
            return withDerivedPerPack(f);
        },
        true);
}

void ProductFormFlow::midPerPackTyped(const QString& text)
{
    changeLevels(
        [&](LevelsForm f) {
            f.midPerPack = text;
            return withDerivedPerPack(f);
        },
        true);
}

void ProductFormFlow::packBarcodeTyped(const QString& text)
{
    // As with the main barcode, the old owner no longer applies. No suggestion is looked up for a
    // pack code.
    m_state.packOwner.reset();
    changeLevels(
        [&](LevelsForm f) {
            f.packBarcode = text;
            return f;
        },
        false, true);
}

void ProductFormFlow::taxTyped(const QString& text)
{
    // Written first without a notification; onTaxChanged() then updates the follow flag, marks the
    // form dirty and notifies once for both.
    m_state.tax = text;
    onTaxChanged(text);
}

void ProductFormFlow::minStockTyped(const QString& text)
{
    update([&](ProductFormState& s) {
        s.minStock = text;
        s.minStockEdited = true;
    });
}

void ProductFormFlow::extraBarcodeTyped(int key, const QString& text)
{
    // Rows are found by key and not by position, since removing a row shifts the ones after it. A
    // key that matches no row changes no barcode.
    for (ExtraRow& row : m_state.extras) {
        if (row.key == key) {
            row.barcode = text;
            row.owner.reset();
        }
    }
    m_state.dirty = true;
    notify();
}

void ProductFormFlow::addExtraRow()
{
    update([](ProductFormState& s) {
        ExtraRow row;
        // The counter only moves up when a row is added, and removal does not lower it. If rows 3
        // and 4 exist and 4 is removed, the next row gets 5, so a late call for 4 cannot hit the
        // new row.
        row.key = s.nextExtraKey++;
        s.extras.push_back(row);
    });
}

void ProductFormFlow::removeExtraRow(int key)
{
    update([key](ProductFormState& s) { std::erase_if(s.extras, [key](const ExtraRow& r) { return r.key == key; }); });
}

// ---- Levels ----------------------------------------------------------------------------------

void ProductFormFlow::changeLevels(const std::function<LevelsForm(LevelsForm)>& change, bool suggest, bool userEdit)
{
    // The change function gets its own copy, so before remains as it was and can be compared with
    // the outcome below.
    const LevelsForm before = levelsOf(m_state);
    LevelsForm after = change(before);
    // Any change to the pack or middle level sizes, to the pack price or to whether a level is on
    // leads to new suggested prices, even when the caller did not ask for them.
    if (suggest || after.packSell != before.packSell || after.packQty != before.packQty || after.midQty != before.midQty
        || after.midPerPack != before.midPerPack || after.midOn != before.midOn || after.packOn != before.packOn) {
        const StoreRow& store = m_setup.store();
        after = withSuggestedPrices(after, m_state.currency, m_setup.ctx.minorUnitsOf(m_state.currency),
            priceStep(m_state.currency, store.primaryCurrencyCode, store.cashRoundingStep));
    }
    // An undo offer holds the form from before a move, so it ends once the user edits or a moved
    // field changes. The comparison uses the form after price suggestions. A changed base price
    // counts only when it is marked as typed; one that was merely suggested leaves the offer
    // standing.
    const bool dropMove = m_state.moved
        && (userEdit || after.barcode != before.barcode || after.packBarcode != before.packBarcode
            || after.packSell != before.packSell || (after.sell != before.sell && after.sellTouched));
    update([&](ProductFormState& s) {
        writeLevels(s, after);
        // While a pack cost is kept, the base cost is derived from it, so it follows each new pack
        // size.
        if (!s.packCost.isEmpty())
            s.cost = baseCostOfPack(after, s.packCost, s.currency, m_setup.ctx.minorUnitsOf(s.currency));
        if (dropMove)
            s.moved.reset();
        // Comes last because it works on the state, which must already hold the new levels.
        syncMinStock(s, m_setup);
    });
}

// Handles two side effects of a new unit: stock counted in the old unit may need a pack level to
// keep its meaning, and in a pharmacy the barcode may have to move to the pack.
void ProductFormFlow::pickUnit(const QString& unitKey)
{
    const LevelsForm before = levelsOf(m_state);
    LevelsForm next = before;
    next.unitKey = unitKey;
    const bool pharmacy = m_setup.pharmacyOn();
    const std::optional<QString> levelName = levelNameForUnit(m_state.startUnit, pharmacy);
    bool showOther = false;
    // Applies when there is stock, the unit really differs from the starting one, no pack is on,
    // the starting unit has a level name and the new unit is not decimal. The old unit then
    // becomes the pack of the new one. Its quantity is left empty, because how many new units it
    // holds is not known here.
    if (hasStock(m_state, m_setup) && unitKey != m_state.startUnit && !next.packOn && levelName
        && !m_setup.unitDefOf(unitKey).decimal) {
        next.packOn = true;
        next.packNameKey = *levelName;
        next.packLabel.clear();
        next.packQty.clear();
        if (pharmacy)
            next.saleUnit = kSaleUnitPack;
        showOther = true;
    }
    std::optional<MovedToPack> move;
    if (pharmacy && packBarcodeMoveDue(next, before.unitKey)) {
        // Keeps the form from before the unit was picked, not the one with the pack already
        // switched on, so an undo has the original levels to go back to.
        move = MovedToPack { true, false, before };
        next = movePackBarcode(next);
    }
    if (showOther)
        m_state.packOther = true;
    changeLevels([&](LevelsForm) { return next; });
    // Must follow changeLevels(): moving the barcode changes the barcode fields, and that would
    // drop an undo offer recorded earlier.
    if (move)
        updateView([&](ProductFormState& s) { s.moved = move; });
}

void ProductFormFlow::pickTemplate(LevelTemplate level)
{
    const AppliedTemplate applied
        = applyLevelTemplate(levelsOf(m_state), level, boxOnlyUnit(m_state.startUnit, hasStock(m_state, m_setup)));
    // The cost was typed for what the price was for: when the price moves to the pack, so does
    // the cost, or a strip would keep the box's cost.
    if (applied.moved && applied.moved->priceMoved && m_state.packCost.isEmpty() && !m_state.cost.trimmed().isEmpty())
        m_state.packCost = m_state.cost.trimmed();
    // A pack cost filled in just above takes effect here, where the base cost is computed from it.
    changeLevels([&](LevelsForm) { return applied.form; });
    // Recorded after the level change for the same reason as in pickUnit(). A template that moved
    // nothing leaves this empty, which also clears an older offer.
    updateView([&](ProductFormState& s) { s.moved = applied.moved; });
}

// Writes the old levels straight back instead of using changeLevels(), so no suggested prices can
// replace the restored ones.
void ProductFormFlow::undoMove()
{
    if (!m_state.moved)
        return;
    update([&](ProductFormState& s) {
        writeLevels(s, undoMoveToPack(levelsOf(s), *s.moved));
        // Reverses the cost move made in pickTemplate(): a cost of 30 was kept as pack cost and
        // the base cost derived from it, and now 30 becomes the base cost again. If the user typed
        // a new cost meanwhile, packCost is empty and the typed cost stays.
        if (s.moved->priceMoved && !s.packCost.isEmpty()) {
            s.cost = s.packCost;
            s.packCost.clear();
        }
        s.moved.reset();
        syncMinStock(s, m_setup);
    });
}

void ProductFormFlow::moveBarcodeToPack()
{
    // Counts as a user edit, so an earlier undo offer is dropped, and this move records none of
    // its own.
    changeLevels([](LevelsForm f) { return movePackBarcode(f); }, false, true);
}

void ProductFormFlow::addMidLevel()
{
    changeLevels([](LevelsForm f) {
        f.midOn = true;
        // The sizes start empty and have to be typed. Turning the level on is itself enough for
        // changeLevels() to suggest prices again.
        f.midQty.clear();
        f.midPerPack.clear();
        return f;
    });
}

void ProductFormFlow::removeMidLevel()
{
    changeLevels([](LevelsForm f) {
        f.midOn = false;
        f.midSell.clear();
        f.midSellTouched = false;
        // Selling by the middle level is impossible once it is gone, so the sale unit goes up to
        // the pack; other choices stay as they are.
        if (f.saleUnit == kSaleUnitMid)
            f.saleUnit = kSaleUnitPack;
        return f;
    });
}

void ProductFormFlow::removePack()
{
    // Shared by the direct path and the confirmed one. It writes all fields in one update, so the
    // view sees no half removed pack.
    const auto apply = [this] {
        update([](ProductFormState& s) {
            s.packOn = false;
            s.packOther = false;
            s.packNamesOpen = false;
            // Quantity and name go back to a carton of 12 and not to blank, which is what the form
            // holds if the pack is switched on again.
            s.packQty = QStringLiteral("12");
            s.packNameKey = QStringLiteral("carton");
            s.packLabel.clear();
            s.packPrice.clear();
            s.midOn = false;
            s.midQty.clear();
            s.midPerPack.clear();
            s.midPrice.clear();
            s.midPriceTouched = false;
            s.moved.reset();
            // Only the pack cost goes; the base cost last derived from it remains in the cost
            // field.
            s.packCost.clear();
            s.saleUnit = kSaleUnitBase;
            s.inPackChoice.reset();
            s.minStockInPacks = false;
            // A barcode the product already had for its pack stays, and the save keeps it
            // as a further barcode of that size.
            if (!s.packBarcodeSize)
                s.packBarcode.clear();
        });
    };
    // The question is asked only when a pack barcode is filled in and the view can ask it;
    // otherwise the pack goes at once.
    if (flowBlank(m_state.packBarcode) || !m_hooks.confirmRemovePack) {
        apply();
        return;
    }
    // apply uses this, so the token must be checked before calling it.
    m_hooks.confirmRemovePack([alive = aliveToken(), apply](bool confirmed) {
        if (confirmed && !alive.expired())
            apply();
    });
}

std::optional<ConvertFigures> ProductFormFlow::convertFigures() const
{
    if (!converts(m_state, m_setup))
        return std::nullopt;
    // Dereferenced without a check: converts() has to be true only when a decision exists.
    const UnitChangeDecision d = *unitDecision(m_state, m_setup);
    // Stock before and after the change: 5000 with a factor of 12 becomes 60000, both in
    // thousandths of a unit.
    return ConvertFigures { m_setup.stockMilli(), m_setup.stockMilli() * d.factor, d.level };
}

// ---- Tax -------------------------------------------------------------------------------------

void ProductFormFlow::onTaxChanged(const QString& text)
{
    // Judged from the text on each change, so typing can switch following the store's rate on as
    // well as off.
    update([&](ProductFormState& s) { s.taxFollows = taxFollowsFor(text, m_setup.store()); });
}

void ProductFormFlow::taxBackToStandard()
{
    update([&](ProductFormState& s) {
        s.tax = bpToPercentInput(m_setup.store().defaultTaxBp);
        s.taxFollows = true;
    });
}

// ---- Barcodes --------------------------------------------------------------------------------

std::optional<QString> ProductFormFlow::ownerName(const QString& code) const
{
    // A blank code has no owner, and neither has any code when the port is absent. The lookup may
    // throw, and callers catch that.
    const QString trimmed = jsTrim(code);
    if (trimmed.isEmpty() || !m_ports.ownerName)
        return std::nullopt;
    // The id of the edited product goes along, so the lookup can tell its own barcodes from those
    // of another product.
    return m_ports.ownerName(trimmed, m_setup.detail ? std::optional(m_setup.detail->product.id) : std::nullopt);
}

void ProductFormFlow::checkMainBarcode()
{
    std::optional<QString> owner;
    try {
        owner = ownerName(m_state.barcode);
    } catch (...) {
        // A failed lookup says nothing about the code, so the owner shown before is kept and the
        // view is not notified.
        return;
    }
    m_state.barcodeOwner = owner;
    notify();
}

void ProductFormFlow::generateBarcode()
{
    // Codes in the extra rows may not be stored yet, so the catalog lookup could miss them; they
    // are compared separately.
    std::vector<QString> taken;
    for (const ExtraRow& row : m_state.extras)
        taken.push_back(jsTrim(row.barcode));
    QString code;
    try {
        code = barcode_generator::generateUniqueBarcode(*m_ports.random, [&](const QString& c) {
            return std::ranges::find(taken, c) != taken.end() || (m_ports.productFound && m_ports.productFound(c));
        });
    } catch (...) {
        return; // no free code after all tries: the field stays as it is
    }
    update([&](ProductFormState& s) {
        s.barcode = code;
        // The code was picked as a free one, so an owner found for the previous text no longer
        // applies.
        s.barcodeOwner.reset();
    });
    refreshSuggestion();
}

void ProductFormFlow::scanned(ScanTarget target, const QString& code, int extraKey)
{
    // An empty scan must not wipe what the field already holds.
    if (code.isEmpty())
        return;
    const QString latin = latinizeBarcodeDigits(code);
    update([&](ProductFormState& s) {
        switch (target) {
        case ScanTarget::main:
            s.barcode = latin;
            break;
        case ScanTarget::pack:
            s.packBarcode = latin;
            break;
        case ScanTarget::extra:
            for (ExtraRow& row : s.extras) {
                if (row.key == extraKey) {
                    row.barcode = latin;
                    row.owner.reset();
                }
            }
            break;
        }
    });
    // Only the main barcode is looked up straight after a scan. Owners of pack and extra codes are
    // looked up in save().
    if (target == ScanTarget::main) {
        refreshSuggestion();
        checkMainBarcode();
    }
}

void ProductFormFlow::refreshSuggestion()
{
    // Each call takes a new number, even one that returns early below, so answers to older lookups
    // no longer match. If lookup 4 is still running when the next key makes it 5, the answer to 4
    // is dropped.
    const int n = ++m_state.suggestSeq;
    // The shown suggestion belonged to the previous code, so it goes at once and does not wait for
    // the new answer.
    if (m_state.suggestion) {
        m_state.suggestion.reset();
        notify();
    }
    const QString code = jsTrim(m_state.barcode);
    const std::optional<QString> key = suggestKey(code);
    const QString type = m_setup.store().businessTypeKey;
    // Suggestions are meant for new products, in business types that have them, and for codes that
    // yield a key.
    if (!m_setup.isNew() || !suggestionsFor(type) || !key || !m_ports.findSuggestion)
        return;
    try {
        for (const QString& candidate : suggestionCandidates(code, *key)) {
            if (m_ports.barcodeInUse && m_ports.barcodeInUse(candidate))
                return; // the catalog knows this code already
        }
        m_ports.findSuggestion(type, code, [this, alive = aliveToken(), n](std::optional<EditorSuggestion> found) {
            // The token is tested first because the other two conditions read through this.
            if (alive.expired() || m_state.suggestSeq != n || !found)
                return;
            m_state.suggestion = std::move(found);
            notify();
        });
    } catch (...) {
        // Suggestions never report failures.
    }
}

void ProductFormFlow::applySuggestion()
{
    if (!m_state.suggestion)
        return;
    // A copy, because the update below resets the stored suggestion while its fields are still
    // needed, the unit key even after that.
    const EditorSuggestion s = *m_state.suggestion;
    // Makes a lookup that is still running outdated, so its answer cannot bring a suggestion back
    // after this one was applied.
    ++m_state.suggestSeq;
    // A category the user has already chosen wins over the suggested one.
    const std::optional<QString> category = m_state.categoryId ? std::nullopt : suggestedCategoryId(s, m_setup.ctx);
    bool switchUnit = false;
    // The unit is switched only while the user has not shaped it: no pack, no middle level, still
    // the starting unit. The suggested unit must also be among those offered for that starting
    // unit.
    if (!s.unitKey.isEmpty() && s.unitKey != m_state.unit && !m_state.packOn && !m_state.midOn
        && m_state.unit == m_state.startUnit && m_ports.offeredUnits) {
        const std::vector<QString> offered = m_ports.offeredUnits(m_state.startUnit);
        switchUnit = std::ranges::find(offered, s.unitKey) != offered.end();
    }
    update([&](ProductFormState& st) {
        // Names fill blank fields only, so typed text is never replaced.
        if (flowBlank(st.names[QStringLiteral("ar")]) && s.nameAr && !s.nameAr->isEmpty())
            st.names[QStringLiteral("ar")] = *s.nameAr;
        if (flowBlank(st.names[QStringLiteral("en")]) && s.nameEn && !s.nameEn->isEmpty())
            st.names[QStringLiteral("en")] = *s.nameEn;
        if (category)
            st.categoryId = category;
        st.suggestion.reset();
    });
    // Called after the names and category are written, since it runs its own level change with its
    // own notifications.
    if (switchUnit)
        pickUnit(s.unitKey);
}

void ProductFormFlow::dismissSuggestion()
{
    // Without the new number a running lookup could show a suggestion right after it was
    // dismissed. The form is not marked dirty, as no field changed.
    ++m_state.suggestSeq;
    m_state.suggestion.reset();
    notify();
}

// ---- Picture ---------------------------------------------------------------------------------

void ProductFormFlow::imagePicked(const PickedProductImage& image)
{
    update([&](ProductFormState& s) {
        s.picked = image;
        // A picked picture and a pending removal exclude each other; this and clearImage() keep at
        // most one of them set.
        s.imageRemoved = false;
    });
}

void ProductFormFlow::clearImage()
{
    const bool stored
        = m_setup.detail && m_setup.detail->product.imagePath && !flowBlank(*m_setup.detail->product.imagePath);
    update([&](ProductFormState& s) {
        s.picked.reset();
        // A removal is noted only when a stored picture exists. Clearing a fresh pick on a product
        // with a stored picture removes the stored one too; on a product without one it simply
        // returns to no change.
        s.imageRemoved = stored;
    });
}

// Gives the stored picture only. A newly picked one is held in the state and has to be asked for
// separately, as hasImage() does.
std::optional<QString> ProductFormFlow::shownImagePath() const
{
    if (m_state.imageRemoved || !m_setup.detail)
        return std::nullopt;
    return m_setup.detail->product.imagePath;
}

bool ProductFormFlow::hasImage() const
{
    const auto path = shownImagePath();
    return m_state.picked.has_value() || (path && !flowBlank(*path));
}

// ---- Leaving ---------------------------------------------------------------------------------

void ProductFormFlow::requestLeave()
{
    if (!m_state.dirty) {
        if (m_hooks.leave)
            m_hooks.leave(LeaveRequest {});
        return;
    }
    // With unsaved changes and nobody to ask, the form stays open and nothing is discarded.
    if (!m_hooks.confirmDiscard)
        return;
    m_hooks.confirmDiscard([this, alive = aliveToken()](bool confirmed) {
        if (confirmed && !alive.expired())
            leaveClean();
    });
}

void ProductFormFlow::leaveClean(const std::optional<QString>& result)
{
    // The form is made clean and the view told before the leave hook runs, so the hook does not
    // meet a form that still counts as edited.
    m_state.dirty = false;
    notify();
    LeaveRequest request;
    request.result = result;
    // A product page to fall back on exists only for a stored product, and it is not needed when a
    // result is handed back.
    if (!result && m_setup.detail)
        request.fallback = app_state::Routes::product(m_setup.detail->product.id).toString();
    if (m_hooks.leave)
        m_hooks.leave(request);
}

// ---- Saving ----------------------------------------------------------------------------------

void ProductFormFlow::save()
{
    // One save at a time, from the first owner lookup on: a second tap while the checks or
    // the past-expiry question run does nothing.
    if (m_busy || m_state.saving)
        return;
    // Each way out from here has to clear this flag, or no later save would start. While the
    // past-expiry question is open it stays set, and writeAndFinish() takes over the duty on its
    // paths.
    m_busy = true;

    std::optional<QString> mainOwner;
    std::optional<QString> packOwner;
    std::vector<std::optional<QString>> rowOwners;
    // All owners are looked up afresh, as those in the state may be old or missing. They are
    // collected in locals first, so a failed lookup leaves the state untouched.
    try {
        mainOwner = ownerName(m_state.barcode);
        for (const ExtraRow& row : m_state.extras)
            rowOwners.push_back(ownerName(row.barcode));
        // A pack barcode counts only while the pack is in use; otherwise its owner stays empty.
        if (packActive(m_state, m_setup))
            packOwner = ownerName(m_state.packBarcode);
    } catch (...) {
        m_busy = false;
        notice(FormNotice::genericError, NoticeTone::error);
        return;
    }
    for (size_t i = 0; i < m_state.extras.size() && i < rowOwners.size(); ++i)
        m_state.extras[i].owner = rowOwners[i];

    const ProductFormResult result = buildProductDrafts(formInput(m_state, m_setup));

    // Fields are added once each, so the count means fields and not messages: a main barcode that
    // has a draft error and also belongs to another product counts as one.
    std::vector<QString> errors;
    for (const auto& [field, error] : result.errors)
        addField(errors, field);
    if (mainOwner)
        addField(errors, ProductField::barcode);
    if (packOwner)
        addField(errors, ProductField::packBarcode);
    for (size_t i = 0; i < rowOwners.size(); ++i) {
        if (rowOwners[i])
            addField(errors, ProductField::extraBarcode(int(i)));
    }
    // An active product needs a currency the store works with, and the error is placed on the
    // selling price. An inactive product may keep another currency.
    if (m_state.active) {
        const std::vector<QString> codes = m_setup.ctx.currencyCodes();
        if (std::ranges::find(codes, m_state.currency) == codes.end())
            addField(errors, ProductField::sell);
    }
    if (const auto d = unitDecision(m_state, m_setup); d && d->kind == UnitChangeDecisionKind::blocked)
        addField(errors, ProductField::unit);
    QString today;
    if (m_ports.storeToday)
        today = m_ports.storeToday();
    // An expiry typed in the form is judged only for a new product, and a blank one is allowed.
    if (m_setup.isNew() && !flowBlank(m_state.expiry)
        && expiryStepOf(m_state.expiry, today).step == ExpiryStep::invalid)
        addField(errors, ProductField::expiry);

    // Sections are opened and the view notified before fields are validated and one of them
    // revealed, so a field with an error is not left in a closed section.
    openSectionsFor(m_state, m_setup, errors);
    m_state.barcodeOwner = mainOwner;
    m_state.packOwner = packOwner;
    m_state.errorCount = int(errors.size());
    notify();

    const bool valid = m_hooks.validateFields ? m_hooks.validateFields() : true;
    if (!valid || !errors.empty() || !result.drafts) {
        // The set is for membership only; which field comes first is decided by firstErrorField(),
        // not by the order in which errors were found.
        std::set<QString> set(errors.begin(), errors.end());
        if (const auto first = firstErrorField(set, m_setup.gastro()); first && m_hooks.revealField)
            m_hooks.revealField(*first);
        // The stop came from the view's own validation or from missing drafts, with no field
        // listed. A count of 1 keeps the form from reporting zero errors after a refused save.
        if (errors.empty()) {
            m_state.errorCount = 1;
            notify();
        }
        m_busy = false;
        return;
    }

    if (m_state.errorCount != 0) {
        m_state.errorCount = 0;
        notify();
    }
    // Copied, because the callbacks below can run after this method and its result are gone.
    const ProductDrafts drafts = *result.drafts;
    std::optional<QString> day;
    // An expiry day goes with opening stock. With none, day stays empty and the typed date is not
    // passed to the save.
    if (drafts.initialStockMilli >= 1) {
        const ExpiryStepOf step = expiryStepOf(m_state.expiry, today);
        day = step.day;
        if (step.step == ExpiryStep::askPast) {
            // A past date needs a confirmation; if nobody can give it, the save ends here with the
            // form unlocked.
            if (!m_hooks.confirmPastExpiry) {
                m_busy = false;
                return;
            }
            m_hooks.confirmPastExpiry([this, alive = aliveToken(), drafts, day](bool confirmed) {
                if (alive.expired())
                    return;
                // A refusal frees the form for another try with all its fields kept.
                if (!confirmed) {
                    m_busy = false;
                    return;
                }
                writeAndFinish(drafts, day);
            });
            return;
        }
    }
    writeAndFinish(drafts, day);
}

// Expects checked drafts and m_busy already set by save(). The product is written first and its
// picture after that, because the picture needs the product's id.
void ProductFormFlow::writeAndFinish(const ProductDrafts& drafts, const std::optional<QString>& expiryDay)
{
    m_state.saving = true;
    notify();

    ProductSave save;
    save.prices = drafts.prices;
    save.barcodes = drafts.barcodes;
    save.initialStockMilli = drafts.initialStockMilli;
    save.userId = m_ports.userId ? m_ports.userId() : std::nullopt;
    save.initialExpiryDate = expiryDay;
    // A lot number is stored only together with an expiry day and when the lots module is on.
    if (expiryDay && m_setup.lotsModule())
        save.initialLotNumber = lotNumberOrNull(m_state.lotNumber);

    QString productId;
    try {
        // Asked again at the time of writing: a unit change on existing stock has to go through
        // the port that converts the stock along with the product.
        if (converts(m_state, m_setup))
            productId = m_ports.changeUnitWithConversion(drafts.product, save);
        else
            productId = m_ports.saveProduct(drafts.product, save);
    } catch (const UnitChangeBlockedException&) {
        // The write can refuse a unit change that save() let through. The flags are cleared so
        // that the user can correct the form and save again.
        m_state.saving = false;
        m_state.errorCount = 1;
        m_state.moreOpen = true;
        m_busy = false;
        notify();
        return;
    } catch (const DuplicateBarcodeException& e) {
        m_state.saving = false;
        // The exception carries the product that holds the code; its name, in the form's language,
        // is shown as the owner just as after a lookup.
        m_state.barcodeOwner = pickI18n(e.existing().nameI18n, m_setup.locale);
        m_state.errorCount = 1;
        m_busy = false;
        notify();
        if (m_hooks.revealField)
            m_hooks.revealField(ProductField::barcode);
        return;
    } catch (...) {
        m_state.saving = false;
        m_busy = false;
        notify();
        notice(FormNotice::genericError, NoticeTone::error);
        return;
    }

    // The product is stored from here on, so trouble with the picture can no longer fail the save;
    // it becomes a warning in finishSave().
    if (!m_state.picked && !m_state.imageRemoved) {
        finishSave(drafts, productId, std::nullopt);
        return;
    }
    if (!m_ports.applyImage) {
        finishSave(drafts, productId, FormNotice::imageFailed);
        return;
    }
    // Reached only with a pick or a removal pending, so without a pick it must be a removal.
    const ProductImageEdit edit = m_state.picked ? ProductImageEdit { m_state.picked } : ProductImageEdit::removal();
    m_ports.applyImage(edit, productId, [this, alive = aliveToken(), drafts, productId](ProductImageOutcome o) {
        if (alive.expired())
            return;
        // Stays empty when the picture was saved or removed, which finishSave() takes as full
        // success.
        std::optional<FormNotice> message;
        switch (o) {
        case ProductImageOutcome::saved:
        case ProductImageOutcome::removed:
            break;
        case ProductImageOutcome::needsInternet:
            message = FormNotice::imageNeedsInternet;
            break;
        case ProductImageOutcome::tooBig:
            message = FormNotice::imageTooBig;
            break;
        case ProductImageOutcome::wrongType:
            message = FormNotice::imageWrongType;
            break;
        case ProductImageOutcome::failed:
            message = FormNotice::imageFailed;
            break;
        }
        finishSave(drafts, productId, message);
    });
}

void ProductFormFlow::finishSave(
    const ProductDrafts& drafts, const QString& productId, const std::optional<FormNotice>& message)
{
    // Both flags are cleared before any hook runs, so a hook that starts another save is not
    // turned away.
    m_state.saving = false;
    m_busy = false;
    notify();
    // A new product gets no success notice here, only a warning if its picture failed.
    if (m_setup.isNew()) {
        if (message)
            notice(*message, NoticeTone::warning);
        // Has to come before afterCreate(), which resets the state these two values are read from.
        if (m_ports.remember)
            m_ports.remember(m_state.categoryId, m_state.unit);
        // A form opened from the point of sale hands the new id back and closes; otherwise it
        // stays open, reset for the next product.
        if (m_setup.fromPos)
            leaveClean(productId);
        else
            afterCreate(productId, pickI18n(drafts.product.nameI18n, m_setup.locale));
        return;
    }
    // One notice at most: a picture warning takes the place of the success message.
    if (message)
        notice(*message, NoticeTone::warning);
    else
        notice(FormNotice::saved, NoticeTone::success);
    // Without a result, so the leave request carries the product's page as its fallback.
    leaveClean();
}

void ProductFormFlow::afterCreate(const QString& productId, const QString& name)
{
    // The reset and the notification come before the focus, so the cursor lands in a form that is
    // already cleared.
    resetAfterCreate(m_state, m_setup, productId, name);
    notify();
    if (m_hooks.focusFirst)
        m_hooks.focusFirst();
}

} // namespace tarlex::product_editor
