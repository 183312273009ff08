/*
 * Keeps the quick list's state as immutable snapshots and computes from them what the screen
 * shows, checks and saves. An action goes through `quickReducer`, which copies the snapshot,
 * changes the copy and shares it. Stored products sit in `bases` and typed texts in `edits`, so
 * `textOf` looks up the edit first and the stored text second. `collect` then turns the dirty rows
 * into issues, changes and a summary. `baseOrder`, `editOrder` and `baseBarcodes` repeat what the
 * maps hold, so entries must go in and out through `putBase`, `putEdits` and `dropEdits` to stay
 * in step.
 */
#include "features/quick_list/state/quick_state.h"

#include "core/js_string.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tarlex::quick_list {

namespace {

// The prefix alone tells a row not yet stored from a product row, whose key is its product id, so
// a product id must not begin with it.
const QString kNewPrefix = QStringLiteral("new-");

// The reducer works on this private copy because holders of the old pointer must keep seeing the
// old state.
QuickState copyOf(const QuickStatePtr& state)
{
    return *state;
}

// From here on the state is const; a further change needs a new copy.
QuickStatePtr share(QuickState&& state)
{
    return std::make_shared<const QuickState>(std::move(state));
}

QString trimmedBarcodeOf(const std::optional<QString>& barcode)
{
    return barcode ? jsTrim(*barcode) : QString();
}

// The owners index of the stored barcodes follows every snapshot put into `bases`.
void putBase(QuickState& state, const QuickBase& base)
{
    // The old snapshot has to be read before the insert below replaces it, since its barcode says
    // which index entry to clear.
    const auto old = state.bases.constFind(base.id);
    if (old == state.bases.constEnd()) {
        // Only a first-time id is appended, so a product loaded again keeps its place in the
        // order.
        state.baseOrder.append(base.id);
    } else {
        const QString before = trimmedBarcodeOf(old->barcode);
        if (!before.isEmpty()) {
            auto owners = state.baseBarcodes.find(before);
            if (owners != state.baseBarcodes.end()) {
                // Without this step, a product whose barcode went from 111 to 222 would stay
                // listed under 111 as well.
                owners->removeAll(base.id);
                if (owners->isEmpty())
                    state.baseBarcodes.erase(owners);
            }
        }
    }
    state.bases.insert(base.id, base);
    // Blank barcodes are not indexed, so products without a code do not count as sharing one.
    const QString code = trimmedBarcodeOf(base.barcode);
    if (!code.isEmpty())
        state.baseBarcodes[code].append(base.id);
}

void putEdits(QuickState& state, const QString& key, const FieldTexts& texts)
{
    // Empty texts remove the row altogether. `hasUnsaved` relies on this: it takes the mere
    // presence of a product key in `editOrder` as unsaved work.
    if (texts.isEmpty()) {
        if (state.edits.remove(key) > 0)
            state.editOrder.removeOne(key);
        return;
    }
    // The key joins the order only once, so further typing in a row does not move it.
    if (!state.edits.contains(key))
        state.editOrder.append(key);
    state.edits.insert(key, texts);
}

void dropEdits(QuickState& state, const QString& key)
{
    if (state.edits.remove(key) > 0)
        state.editOrder.removeOne(key);
}

// Stores the text when it differs from the field's starting text (always for a new row) and
// drops the field otherwise; a row without edits leaves `edits`.
void setText(QuickState& state, const QString& key, QuickField field, const QString& text)
{
    // Works on a copy of the row's texts and writes the result back through `putEdits`, which also
    // handles the case where the last edit has just gone.
    FieldTexts row = state.edits.value(key);
    if (isNewKey(key) || text != originalText(state, key, field))
        row.set(field, text);
    else
        row.remove(field);
    putEdits(state, key, row);
}

// False for NaN and infinity too, so a caller that wants a separate message for NaN has to test
// for it first.
bool isWhole(double value)
{
    return std::isfinite(value) && value == std::floor(value);
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double value)
{
    return std::round(value);
}

// What is read of a money text for a check.
MoneyRead readWith(const CheckContext& check, const QString& text, const QString& currency)
{
    // A reader supplied in the context takes precedence; `readMoneyInput` is the fallback.
    return check.readMoney ? check.readMoney(text, currency) : readMoneyInput(text, currency);
}

bool allowsDecimals(const CheckContext& check, const QString& unit)
{
    // With no callback set, every unit counts as whole-only, so 1.5 is refused.
    return check.unitAllowsDecimals ? check.unitAllowsDecimals(unit) : false;
}

QString rowUnit(const QuickState& state, const QString& key)
{
    const QString unit = textOf(state, key, QuickField::unit);
    // A cleared unit cell falls back to the default unit, so the decimals rule still has a unit to
    // ask about.
    return unit.isEmpty() ? state.defaults.unit : unit;
}

// The rows that carry the trimmed barcode now, without walking every product: the stored
// owners whose barcode is not edited away, and the edited rows that carry it.
// The edited barcodes by trimmed code, the row keys in edit order; read once per collect, so
// that looking up the owners of many codes stays linear.
QHash<QString, QList<QString>> editedBarcodes(const QuickState& state)
{
    // Blank edits land under the empty code, which `collect` does not look up.
    QHash<QString, QList<QString>> out;
    for (const QString& key : state.editOrder) {
        const auto it = state.edits.constFind(key);
        // A key in the order without edits is skipped instead of being dereferenced.
        if (it == state.edits.cend())
            continue;
        if (const QString* edited = it->find(QuickField::barcode))
            out[jsTrim(*edited)].append(key);
    }
    return out;
}

QList<QString> currentOwners(const QuickState& state, const QString& code, const QHash<QString, QList<QString>>& edited)
{
    QList<QString> owners;
    // The index knows stored barcodes only, so each owner is checked against its current text. If
    // product A is stored with 123 but edited to 456, and new-1 carries 123, the owners of 123 are
    // just new-1.
    for (const QString& id : state.baseBarcodes.value(code)) {
        if (jsTrim(textOf(state, id, QuickField::barcode)) == code)
            owners.append(id);
    }
    for (const QString& key : edited.value(code)) {
        // A row can come from both sources, for example when 123 is stored and the edit merely
        // adds a space around it; it must be listed once.
        if (!owners.contains(key))
            owners.append(key);
    }
    return owners;
}

} // namespace

QString fieldName(QuickField field)
{
    switch (field) {
    case QuickField::name:
        return QStringLiteral("name");
    case QuickField::barcode:
        return QStringLiteral("barcode");
    case QuickField::unit:
        return QStringLiteral("unit");
    case QuickField::category:
        return QStringLiteral("category");
    case QuickField::sell:
        return QStringLiteral("sell");
    case QuickField::cost:
        return QStringLiteral("cost");
    case QuickField::countPack:
        return QStringLiteral("countPack");
    case QuickField::countMid:
        return QStringLiteral("countMid");
    case QuickField::count:
        return QStringLiteral("count");
    }
    return {};
}

QString toString(QuickField field)
{
    return QStringLiteral("QuickField.") + fieldName(field);
}

// Returns null when the field has no entry, which is different from an entry holding an empty
// text. The pointer leads into the list, so it must not be kept across `set` or `remove`.
const QString* FieldTexts::find(QuickField field) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == field)
            return &entry.second;
    }
    return nullptr;
}

// Absent and empty look the same here; use `find` where the difference matters, as `textOf` does
// for a cell the user has cleared.
QString FieldTexts::value(QuickField field) const
{
    const QString* text = find(field);
    return text ? *text : QString();
}

// Replaces in place, so a field occurs at most once and keeps its position among the entries.
void FieldTexts::set(QuickField field, const QString& text)
{
    for (auto& entry : m_entries) {
        if (entry.first == field) {
            entry.second = text;
            return;
        }
    }
    m_entries.append({ field, text });
}

void FieldTexts::remove(QuickField field)
{
    m_entries.removeIf([field](const auto& entry) { return entry.first == field; });
}

QString codeName(RowIssueCode code)
{
    switch (code) {
    case RowIssueCode::nameRequired:
        return QStringLiteral("nameRequired");
    case RowIssueCode::sellRequired:
        return QStringLiteral("sellRequired");
    case RowIssueCode::sellInvalid:
        return QStringLiteral("sellInvalid");
    case RowIssueCode::costInvalid:
        return QStringLiteral("costInvalid");
    case RowIssueCode::barcodeDuplicate:
        return QStringLiteral("barcodeDuplicate");
    case RowIssueCode::barcodeTooLong:
        return QStringLiteral("barcodeTooLong");
    case RowIssueCode::countInvalid:
        return QStringLiteral("countInvalid");
    case RowIssueCode::unitQtyWhole:
        return QStringLiteral("unitQtyWhole");
    case RowIssueCode::unitQtyPrecision:
        return QStringLiteral("unitQtyPrecision");
    }
    return {};
}

QString toString(RowIssueCode code)
{
    return QStringLiteral("RowIssueCode.") + codeName(code);
}

QString RowIssue::toString() const
{
    return QStringLiteral("RowIssue(") + fieldName(field) + QStringLiteral(", ") + codeName(code) + QStringLiteral(")");
}

QString QuickSummary::toString() const
{
    return QStringLiteral("QuickSummary(%1, %2, %3)").arg(created).arg(changed).arg(counted);
}

QString toString(ScanRouteKind kind)
{
    switch (kind) {
    case ScanRouteKind::jump:
        return QStringLiteral("ScanRouteKind.jump");
    case ScanRouteKind::lookup:
        return QStringLiteral("ScanRouteKind.lookup");
    case ScanRouteKind::assign:
        return QStringLiteral("ScanRouteKind.assign");
    case ScanRouteKind::newRow:
        return QStringLiteral("ScanRouteKind.newRow");
    }
    return {};
}

QuickStatePtr emptyQuickState(const QString& unit)
{
    QuickState state;
    state.defaults.unit = unit;
    return share(std::move(state));
}

// ---- Row texts --------------------------------------------------------------------------

bool isNewKey(const QString& key)
{
    // Looks at the key's text only and does not check that the row still exists.
    return key.startsWith(kNewPrefix);
}

// Null for new rows and for products that are not loaded. The pointer leads into `state`, so it is
// valid only while that state lives and its `bases` stay unchanged.
const QuickBase* baseOf(const QuickState& state, const QString& key)
{
    if (isNewKey(key))
        return nullptr;
    const auto it = state.bases.constFind(key);
    return it == state.bases.constEnd() ? nullptr : &*it;
}

// Writes an amount in minor units as a plain decimal without trailing zeros. With two digits, 1250
// gives 12.5, 1200 gives 12 and -5 gives -0.05; no amount gives an empty text.
QString minorToText(std::optional<int64_t> minor, int digits)
{
    if (!minor)
        return {};
    if (digits < 1)
        return QString::number(*minor);
    const bool negative = *minor < 0;
    // Negating in unsigned arithmetic also works for the smallest int64 value, whose positive
    // counterpart does not fit in an int64.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(*minor) : uint64_t(*minor);
    // The power of ten fits in 64 bits up to 19 digits, which bounds `digits`.
    uint64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    // Padding on the left keeps the place value: a remainder of 5 with two digits must become 05,
    // or 12.05 would read as 12.5.
    QString rest = QString::number(magnitude % scale).rightJustified(digits, QLatin1Char('0'));
    while (rest.endsWith(QLatin1Char('0')))
        rest.chop(1);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / scale);
    if (!rest.isEmpty())
        out += QLatin1Char('.') + rest;
    return out;
}

// Gives a row's starting texts, against which `setText` and `rowChange` decide what counts as an
// edit. A null base means a new row, where only the unit is filled in.
FieldTexts initialTexts(const QuickBase* base, const QuickDefaults& defaults)
{
    FieldTexts texts;
    if (!base) {
        for (QuickField field : kAllFields)
            texts.set(field, field == QuickField::unit ? defaults.unit : QString());
        return texts;
    }
    texts.set(QuickField::name, base->name);
    texts.set(QuickField::barcode, base->barcode.value_or(QString()));
    texts.set(QuickField::unit, base->unit);
    texts.set(QuickField::category, base->categoryId.value_or(QString()));
    texts.set(QuickField::sell, minorToText(base->sellMinor, base->minorDigits));
    // A cost of zero shows as an empty cell, just like a missing or hidden one.
    const bool costShown = base->showCost && base->costMinor && *base->costMinor >= 1;
    texts.set(QuickField::cost, costShown ? minorToText(base->costMinor, base->minorDigits) : QString());
    // Count cells start empty instead of showing the stock, so any text in them was typed.
    texts.set(QuickField::countPack, QString());
    texts.set(QuickField::countMid, QString());
    texts.set(QuickField::count, QString());
    return texts;
}

QString originalText(const QuickState& state, const QString& key, QuickField field)
{
    const QuickBase* base = baseOf(state, key);
    if (!base)
        return field == QuickField::unit ? state.defaults.unit : QString();
    return initialTexts(base, state.defaults).value(field);
}

// An edit wins even when it is empty; that is how a cleared cell stays cleared instead of falling
// back to the stored text.
QString textOf(const QuickState& state, const QString& key, QuickField field)
{
    const auto row = state.edits.constFind(key);
    if (row != state.edits.constEnd()) {
        if (const QString* text = row->find(field))
            return *text;
    }
    return originalText(state, key, field);
}

// The whole-row form of `textOf`: starting texts first, then the edits laid over them.
FieldTexts textsOf(const QuickState& state, const QString& key)
{
    FieldTexts texts = initialTexts(baseOf(state, key), state.defaults);
    const auto row = state.edits.constFind(key);
    if (row != state.edits.constEnd()) {
        for (const auto& [field, text] : row->entries())
            texts.set(field, text);
    }
    return texts;
}

bool isChanged(const QuickState& state, const QString& key, QuickField field)
{
    const auto row = state.edits.constFind(key);
    if (row == state.edits.constEnd())
        return false;
    const QString* text = row->find(field);
    if (!text)
        return false;
    // A new row stores texts for all its fields, so an entry alone proves nothing there; only
    // filled cells count, and the unit is left out because it comes prefilled.
    if (isNewKey(key))
        return !text->isEmpty() && field != QuickField::unit;
    // For a product, the entry itself is the proof, since `setText` drops texts equal to the
    // stored ones.
    return true;
}

std::optional<RowLevels> rowLevels(const QuickState& state, const QString& key)
{
    const QuickBase* base = baseOf(state, key);
    if (!base || !base->packQty || *base->packQty == 0)
        return std::nullopt;
    // The pack sizes belong to the stored unit. Once the unit is edited the levels are gone, and
    // `countedMilli` then ignores texts in the pack and mid cells.
    if (state.edits.value(key).contains(QuickField::unit))
        return std::nullopt;
    // A mid quantity of 0 means there is no middle level; `countedMilli` skips that cell.
    return RowLevels { *base->packQty, base->midQty.value_or(0) };
}

std::vector<QuickField> visibleFields(bool showCost, bool hasLevels, bool inventory, bool isNew)
{
    using F = QuickField;
    if (!inventory) {
        std::vector<F> fields { F::name, F::barcode, F::unit, F::category, F::sell };
        if (showCost)
            fields.push_back(F::cost);
        fields.push_back(F::count);
        return fields;
    }
    // The sell price stays visible for new rows even while counting, because `rowIssues` demands
    // one for them.
    if (isNew)
        return { F::name, F::barcode, F::sell, F::count };
    std::vector<F> fields { F::name, F::barcode };
    if (hasLevels) {
        fields.push_back(F::countPack);
        fields.push_back(F::countMid);
    }
    fields.push_back(F::count);
    return fields;
}

// ---- The reducer ------------------------------------------------------------------------

QuickStatePtr quickReducer(const QuickStatePtr& state, const QuickAction& action)
{
    if (const auto* load = std::get_if<QuickLoad>(&action)) {
        QuickState next = copyOf(state);
        for (const QuickBase& base : load->bases)
            putBase(next, base);
        // Pending edits rest on the fresh snapshots: an edit that now equals the stored text goes.
        for (const QuickBase& base : load->bases) {
            const auto row = next.edits.constFind(base.id);
            if (row == next.edits.constEnd())
                continue;
            // A copy is needed because `setText` writes to `next.edits`, which can invalidate
            // `row` and the entries being walked.
            const FieldTexts pending = *row;
            for (const auto& [field, text] : pending.entries())
                setText(next, base.id, field, text);
        }
        return share(std::move(next));
    }
    if (const auto* add = std::get_if<QuickAdd>(&action)) {
        QuickState next = copyOf(state);
        // The counter only goes up; undo, save and discard leave it alone. A key such as new-3 is
        // therefore not given out twice, and an old key cannot point to a later row.
        next.seq += 1;
        const QString key = kNewPrefix + QString::number(next.seq);
        FieldTexts texts = initialTexts(nullptr, next.defaults);
        // Given texts are laid over the defaults, so a row added with just a barcode still has its
        // default unit.
        for (const auto& [field, text] : add->texts.entries())
            texts.set(field, text);
        // The newest row goes on top; `dirtyKeys` and `duplicateOf` follow this order.
        next.newKeys.prepend(key);
        putEdits(next, key, texts);
        next.history.append(QuickHistoryAdd { key });
        return share(std::move(next));
    }
    if (const auto* edit = std::get_if<QuickEdit>(&action)) {
        // The text before the edit is read from the old state and kept in the history, which is
        // all that undo needs.
        const QString previous = textOf(*state, edit->key, edit->field);
        if (previous == edit->text)
            return state;
        QuickState next = copyOf(state);
        setText(next, edit->key, edit->field, edit->text);
        next.history.append(QuickHistoryEdit { edit->key, edit->field, previous });
        return share(std::move(next));
    }
    if (const auto* remove = std::get_if<QuickRemove>(&action)) {
        // Only new rows can be removed; a product key is not in `newKeys` and leaves the state as
        // it is.
        const qsizetype index = state->newKeys.indexOf(remove->key);
        if (index < 0)
            return state;
        QuickState next = copyOf(state);
        // The texts and the position must be taken before the row goes, since undo rebuilds it
        // from them.
        const FieldTexts texts = next.edits.value(remove->key);
        dropEdits(next, remove->key);
        next.newKeys.removeAt(index);
        next.history.append(QuickHistoryRemove { remove->key, index, texts });
        return share(std::move(next));
    }
    if (std::holds_alternative<QuickUndo>(action)) {
        if (state->history.isEmpty())
            return state;
        QuickState next = copyOf(state);
        const QuickHistory last = next.history.takeLast();
        if (const auto* edit = std::get_if<QuickHistoryEdit>(&last)) {
            // Going through `setText` means that undoing back to the stored text also takes the
            // field out of `edits`, so the row stops being dirty. No history is added, so there is
            // no redo.
            setText(next, edit->key, edit->field, edit->previous);
        } else if (const auto* add = std::get_if<QuickHistoryAdd>(&last)) {
            dropEdits(next, add->key);
            next.newKeys.removeAll(add->key);
        } else if (const auto* removed = std::get_if<QuickHistoryRemove>(&last)) {
            // The stored position is capped at the list's present length, because inserting past
            // the end is not allowed.
            next.newKeys.insert(std::min(removed->index, next.newKeys.size()), removed->key);
            if (!removed->texts.isEmpty())
                putEdits(next, removed->key, removed->texts);
        }
        return share(std::move(next));
    }
    if (const auto* saved = std::get_if<QuickSaved>(&action)) {
        QuickState next = copyOf(state);
        // Saved rows lose their edits first, then the fresh snapshots go in, so their cells show
        // the stored texts. Rows not named here keep their edits, which leaves failed rows open
        // for another try.
        for (const QString& key : saved->savedKeys) {
            dropEdits(next, key);
            next.newKeys.removeAll(key);
        }
        for (const QuickBase& base : saved->bases)
            putBase(next, base);
        // Earlier steps may name rows that have just left the list or texts the save has replaced,
        // so undo does not reach back past a save.
        next.history.clear();
        return share(std::move(next));
    }
    if (std::holds_alternative<QuickDiscard>(action)) {
        // Loaded products, their barcode index, the defaults and the key counter all stay; only
        // the user's work goes.
        QuickState next = copyOf(state);
        next.edits.clear();
        next.editOrder.clear();
        next.newKeys.clear();
        next.history.clear();
        return share(std::move(next));
    }
    return state;
}

// ---- Dirty rows and checks --------------------------------------------------------------

bool isBlankNew(const QuickState& state, const QString& key)
{
    // Product rows are not blank in this sense, even with all their texts cleared.
    if (!isNewKey(key))
        return false;
    for (QuickField field : kAllFields) {
        // Unit and category do not count as content: a new row with only these set is ignored by
        // the checks, the save and the unsaved warning.
        if (field == QuickField::unit || field == QuickField::category)
            continue;
        if (!jsTrim(textOf(state, key, field)).isEmpty())
            return false;
    }
    return true;
}

// New rows come first, newest on top, then products in the order they were first edited; `collect`
// keeps this order for issues and changes.
QList<QString> dirtyKeys(const QuickState& state)
{
    QList<QString> keys;
    for (const QString& key : state.newKeys) {
        if (!isBlankNew(state, key))
            keys.append(key);
    }
    for (const QString& key : state.editOrder) {
        if (!isNewKey(key) && !state.edits.value(key).isEmpty())
            keys.append(key);
    }
    return keys;
}

// Answers the same question as a non-empty `dirtyKeys`, but stops at the first hit and builds no
// list.
bool hasUnsaved(const QuickState& state)
{
    for (const QString& key : state.newKeys) {
        if (!isBlankNew(state, key))
            return true;
    }
    for (const QString& key : state.editOrder) {
        if (!isNewKey(key))
            return true;
    }
    return false;
}

// Builds what has to be written for one row, or nothing for a blank new row, an unloaded product
// or a row whose edits come to no difference. It does not validate; `rowIssues` does that
// separately, so a row can have both a change and issues.
std::optional<RowChange> rowChange(const QuickState& state, const QString& key, const CheckContext& check)
{
    if (isBlankNew(state, key))
        return std::nullopt;
    const bool isNew = isNewKey(key);
    const QuickBase* base = baseOf(state, key);
    if (!isNew && !base)
        return std::nullopt;
    RowChange change;
    change.key = key;
    if (!isNew)
        change.productId = key;
    for (QuickField field : kProductFields) {
        // With costs hidden, a cost text is neither sent nor compared.
        if (field == QuickField::cost && !check.showCost)
            continue;
        const QString text = textOf(state, key, field);
        if (isNew) {
            // Empty cells of a new row are left out, but unit and category are passed on even when
            // empty.
            if (text.isEmpty() && field != QuickField::unit && field != QuickField::category)
                continue;
            change.fields.set(field, text);
        } else {
            const QString start = originalText(state, key, field);
            if (text == start)
                continue;
            change.fields.set(field, text);
            // The starting text travels with the new one, so whoever gets the change can tell what
            // the edit was based on.
            change.before.set(field, start);
        }
    }
    const CountResult counted
        = countedMilli(textsOf(state, key), rowLevels(state, key), allowsDecimals(check, rowUnit(state, key)));
    if (counted.milli) {
        // A count equal to the stock is no change: stock 5000 and a typed 5 give nothing. If the
        // product's stock is not tracked yet, the same count is still recorded.
        if (isNew || *counted.milli != base->stockMilli || !base->stockTracked)
            change.count = QuickCount { *counted.milli };
    }
    if (isNew || !change.fields.isEmpty() || change.count)
        return change;
    return std::nullopt;
}

// Walks all loaded products and new rows, so its cost grows with the list; `collect` builds a
// smaller map for just the codes it needs.
BarcodeOwners barcodeOwners(const QuickState& state)
{
    BarcodeOwners owners;
    const auto add = [&](const QString& key) {
        const QString code = jsTrim(textOf(state, key, QuickField::barcode));
        if (!code.isEmpty())
            owners[code].append(key);
    };
    for (const QString& id : state.baseOrder)
        add(id);
    for (const QString& key : state.newKeys)
        add(key);
    return owners;
}

// Lists what is wrong with one row. `owners` must hold the carriers of this row's barcode in the
// same state, since duplicates are found only through it.
std::vector<RowIssue> rowIssues(
    const QuickState& state, const QString& key, const CheckContext& check, const BarcodeOwners& owners)
{
    std::vector<RowIssue> issues;
    if (isBlankNew(state, key))
        return issues;
    const bool isNew = isNewKey(key);
    const QuickBase* base = baseOf(state, key);
    bool fieldChecks = isNew;
    if (!isNew) {
        const std::optional<RowChange> change = rowChange(state, key, check);
        // A product with only a count typed is not held up by its name or prices; those are
        // checked once one of its product fields changes.
        fieldChecks = change && !change->fields.isEmpty();
    }
    if (fieldChecks) {
        if (jsTrim(textOf(state, key, QuickField::name)).isEmpty())
            issues.push_back({ QuickField::name, RowIssueCode::nameRequired });
        // A stored product is read in its own currency; a new row takes the one from the context.
        const QString currency = base ? base->currency : check.currency;
        const MoneyRead sell = readWith(check, textOf(state, key, QuickField::sell), currency);
        // A readable price below one minor unit, such as 0, is reported as missing, not as
        // invalid.
        if (sell.kind == MoneyReadKind::empty || (sell.kind == MoneyReadKind::ok && sell.minor < 1))
            issues.push_back({ QuickField::sell, RowIssueCode::sellRequired });
        else if (sell.kind == MoneyReadKind::invalid)
            issues.push_back({ QuickField::sell, RowIssueCode::sellInvalid });
        if (check.showCost) {
            const MoneyRead cost = readWith(check, textOf(state, key, QuickField::cost), currency);
            // Only an unreadable cost is an issue; an empty one passes.
            if (cost.kind == MoneyReadKind::invalid)
                issues.push_back({ QuickField::cost, RowIssueCode::costInvalid });
        }
    }
    const QString code = jsTrim(textOf(state, key, QuickField::barcode));
    if (!code.isEmpty()) {
        // The length is counted in UTF-16 units after trimming: 64 passes, 65 does not. `collect`
        // uses the same bound when it gathers owners, so the two must change together.
        if (code.size() > 64) {
            issues.push_back({ QuickField::barcode, RowIssueCode::barcodeTooLong });
        } else {
            const QList<QString> carriers = owners.value(code);
            // The row itself is normally among the carriers, so only a different key makes a
            // duplicate.
            if (std::any_of(carriers.begin(), carriers.end(), [&](const QString& other) { return other != key; }))
                issues.push_back({ QuickField::barcode, RowIssueCode::barcodeDuplicate });
        }
    }
    const CountResult counted
        = countedMilli(textsOf(state, key), rowLevels(state, key), allowsDecimals(check, rowUnit(state, key)));
    if (counted.issue)
        issues.push_back({ counted.field.value_or(QuickField::count), *counted.issue });
    return issues;
}

// Has several outcomes: nothing for a blank text, NaN for one that is not a number, infinity for
// one out of a double's range, and otherwise the value. Callers must test for NaN explicitly,
// because comparisons with it are false.
std::optional<double> parseCountNumber(const QString& text)
{
    QString normal = jsTrim(normalizeDigits(text));
    // A comma is a decimal mark here, not a thousands mark: 1,5 is 1.5 and 1,234 is 1.234. A text
    // with both, such as 1,234.5, ends up with two points and is refused below.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    normal.replace(QChar(0x066B), QLatin1Char('.'));
    QString compact;
    compact.reserve(normal.size());
    // Spaces inside the number are dropped as well, so 1 000 reads as 1000.
    for (QChar c : normal) {
        if (!c.isSpace() && !jsTrim(QString(c)).isEmpty())
            compact.append(c);
    }
    if (compact.isEmpty())
        return std::nullopt;
    // The whole text must match, which rules out signs, exponents and a point without digits on
    // both sides, such as .5 or 5.
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?")));
    if (!plain.match(compact).hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    const std::string ascii = compact.toStdString();
    double value = 0;
    // `from_chars` ignores the locale, so the point is read as the decimal mark on every system.
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

// Adds the pack, mid and single counts into thousandths of the unit, or returns the first problem
// with its field. With 12 in a pack and 6 in a mid, 2 packs, 1 mid and 3 singles give 24000 + 6000
// + 3000 = 33000.
CountResult countedMilli(const FieldTexts& texts, const std::optional<RowLevels>& levels, bool allowsDecimals)
{
    const int64_t packQty = levels ? levels->packQty : 0;
    const int64_t midQty = levels ? levels->midQty : 0;
    const std::optional<double> pack
        = packQty != 0 ? parseCountNumber(texts.value(QuickField::countPack)) : std::nullopt;
    const std::optional<double> mid
        = packQty != 0 && midQty != 0 ? parseCountNumber(texts.value(QuickField::countMid)) : std::nullopt;
    const std::optional<double> count = parseCountNumber(texts.value(QuickField::count));
    // No count typed gives neither an amount nor an issue. A typed 0 does give an amount, so stock
    // can be counted down to zero.
    if (!pack && !mid && !count)
        return {};
    const auto issue = [](RowIssueCode code, QuickField field) { return CountResult { std::nullopt, code, field }; };
    const std::pair<const std::optional<double>*, QuickField> levelParts[]
        = { { &pack, QuickField::countPack }, { &mid, QuickField::countMid } };
    // Packs and mids must be whole whatever the unit allows; half a pack has to be entered as
    // singles.
    for (const auto& [value, field] : levelParts) {
        if (!*value)
            continue;
        // Tested before `isWhole`, which would otherwise report unreadable text as a fraction.
        if (std::isnan(**value))
            return issue(RowIssueCode::countInvalid, field);
        if (!isWhole(**value))
            return issue(RowIssueCode::unitQtyWhole, field);
    }
    if (count) {
        if (std::isnan(*count))
            return issue(RowIssueCode::countInvalid, QuickField::count);
        if (!allowsDecimals && !isWhole(*count))
            return issue(RowIssueCode::unitQtyWhole, QuickField::count);
        // A count too long to be a finite number cannot be booked.
        if (!std::isfinite(*count))
            return issue(RowIssueCode::countInvalid, QuickField::count);
        const double scaled = *count * 1000.0;
        // At most three decimals are accepted. 1.2345 scales to 1234.5, which is 0.5 from a whole
        // number and refused; the small tolerance lets through values like 1.234 whose product is
        // off only by binary rounding.
        if (std::fabs(scaled - std::round(scaled)) > 1e-6)
            return issue(RowIssueCode::unitQtyPrecision, QuickField::count);
    }
    const double limit = double(kMaxCountMilli);
    const double parts[] = { pack ? *pack * double(packQty) * 1000.0 : 0.0, mid ? *mid * double(midQty) * 1000.0 : 0.0,
        count ? *count * 1000.0 : 0.0 };
    int64_t total = 0;
    for (double part : parts) {
        // Checked before converting: a double beyond the integer range has no integer value.
        if (!(part <= limit))
            return issue(RowIssueCode::countInvalid, QuickField::count);
        total += int64_t(roundHalfAway(part));
    }
    // Each part may be within the limit while their sum is not.
    if (total > kMaxCountMilli)
        return issue(RowIssueCode::countInvalid, QuickField::count);
    return CountResult { total, std::nullopt, std::nullopt };
}

QuickSummary summarize(const std::vector<RowChange>& changes)
{
    QuickSummary summary;
    for (const RowChange& change : changes) {
        // No product id marks a new row. It counts as created only, even with a count, while a
        // product with both edits and a count raises `changed` and `counted`.
        if (!change.productId) {
            ++summary.created;
            continue;
        }
        if (!change.fields.isEmpty())
            ++summary.changed;
        if (change.count)
            ++summary.counted;
    }
    return summary;
}

QuickCollected collect(const QuickState& state, const CheckContext& check)
{
    QuickCollected out;
    const QList<QString> keys = dirtyKeys(state);
    // Only the barcodes of the dirty rows are looked up, so a keystroke costs the rows touched.
    BarcodeOwners owners;
    // Built once for all the dirty rows, because `currentOwners` would otherwise have to go
    // through the edits again for each code.
    const QHash<QString, QList<QString>> edited = editedBarcodes(state);
    for (const QString& key : keys) {
        const QString code = jsTrim(textOf(state, key, QuickField::barcode));
        // A code shared by several dirty rows is looked up once, and codes that are too long are
        // skipped since `rowIssues` does not ask for their owners.
        if (!code.isEmpty() && code.size() <= 64 && !owners.contains(code))
            owners.insert(code, currentOwners(state, code, edited));
    }
    for (const QString& key : keys) {
        std::vector<RowIssue> issues = rowIssues(state, key, check, owners);
        // Only rows with issues get an entry, so an empty `issueKeys` means that no dirty row has
        // a problem.
        if (!issues.empty()) {
            out.issueKeys.append(key);
            out.issues.insert(key, std::move(issues));
        }
        if (std::optional<RowChange> change = rowChange(state, key, check))
            out.changes.push_back(std::move(*change));
    }
    out.summary = summarize(out.changes);
    return out;
}

// ---- Scanning ---------------------------------------------------------------------------

std::optional<DuplicateRow> duplicateOf(const QuickState& state, const QString& code)
{
    const QString wanted = jsTrim(code);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString& key : state.newKeys) {
        if (jsTrim(textOf(state, key, QuickField::barcode)) == wanted)
            return DuplicateRow { true, key, textOf(state, key, QuickField::name) };
    }
    for (const QString& id : state.baseOrder) {
        if (jsTrim(textOf(state, id, QuickField::barcode)) == wanted)
            return DuplicateRow { false, id, textOf(state, id, QuickField::name) };
    }
    return std::nullopt;
}

std::optional<QString> rowForBarcode(const QuickState& state, const QString& code)
{
    if (std::optional<DuplicateRow> row = duplicateOf(state, code))
        return row->key;
    return std::nullopt;
}

// Picks the cell to land on after a scan: the price in the normal view, the largest count level in
// inventory. A product that is not loaded has no known levels and gets the plain count cell.
QuickField jumpField(const QuickState& state, const QString& key, bool inventory)
{
    if (!inventory)
        return QuickField::sell;
    if (!isNewKey(key) && rowLevels(state, key))
        return QuickField::countPack;
    return QuickField::count;
}

// Decides one scan in up to two calls. The first runs with `serverAsked` false; if it answers
// `lookup`, the caller asks the server and calls again with `serverAsked` true and the id found,
// if there was one.
ScanRoute scanRoute(const QuickState& state, const QString& code, const std::optional<FocusedCell>& focused,
    bool inventory, bool serverAsked, const std::optional<QString>& serverId)
{
    // Local rows come first, so unsaved barcodes are found and a known code needs no server
    // lookup.
    if (std::optional<QString> key = rowForBarcode(state, code))
        return { ScanRouteKind::jump, *key, jumpField(state, *key, inventory) };
    if (!serverAsked)
        return { ScanRouteKind::lookup, QString(), QuickField::name };
    if (serverId)
        return { ScanRouteKind::jump, *serverId, jumpField(state, *serverId, inventory) };
    // An unknown code fills the focused barcode cell only when that cell is blank, so a scan does
    // not overwrite a typed code; otherwise it leads to a new row.
    if (focused && focused->field == QuickField::barcode && jsTrim(focused->text).isEmpty())
        return { ScanRouteKind::assign, focused->key, QuickField::barcode };
    return { ScanRouteKind::newRow, QString(), QuickField::name };
}

} // namespace tarlex::quick_list
