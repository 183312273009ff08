/*
 * Turns the state of the quick list into what a row displays, and then into the widgets that
 * display it. quickRowView copies the texts, base, issues, failure and counted difference of one
 * row out of the shared state into a plain value. The later steps work from that value and a
 * QuickRowsEnv alone and never go back to the state. The set of columns is fixed per mode for the
 * whole table, after which single cells can still be hidden row by row. Edits travel the other
 * way: a cell calls the environment's onEdit with the row key, the field and the new text.
 */
#include "features/quick_list/view/quick_rows.h"

#include "core/catalog/stock_text.h"
#include "features/quick_list/state/quick_env.h"
#include "features/quick_list/state/quick_list_controller.h"
#include "features/quick_list/view/quick_cells.h"
#include "l10n/catalog_texts.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"

#include <QStringList>

namespace tarlex::quick_list {

namespace {

using F = QuickField;

QuickColumn cellColumn(F field, int width, bool expands = false)
{
    return { ColumnKind::cell, field, width, expands };
}

// Keeps an absent pack distinct from an empty name, so each caller can choose its own fallback:
// the column header falls back to an empty caption, the label of a count cell to the counted
// caption.
std::optional<QString> packNameOf(const AppLocalizations& l, const std::optional<Pack>& pack)
{
    if (!pack)
        return std::nullopt;
    return packName(l, pack->nameKey, pack->label);
}

// A row without a base gets default Levels, so the cell code can read pack and mid without testing
// the base first.
Levels levelsOf(const QuickRowView& row)
{
    return row.base ? row.base->levels : Levels {};
}

} // namespace

// Reads through ui.quick and ui.collected unchecked, so both must be set before the call. The
// optional parts of the view stay empty when the state has nothing for the key.
QuickRowView quickRowView(const QuickListUi& ui, const QString& key, const std::optional<QuickEnv>& env, bool blink)
{
    const QuickState& quick = *ui.quick;
    QuickRowView view;
    view.key = key;
    view.texts = textsOf(quick, key);
    if (const QuickBase* base = baseOf(quick, key))
        view.base = *base;
    const QString unit = view.texts.value(QuickField::unit);
    // view.texts keeps the raw entry and only view.unit takes the default when that entry is
    // empty. The decimals check below and the unit beside the difference use view.unit, while the
    // unit cell itself still displays the raw text.
    view.unit = unit.isEmpty() ? quick.defaults.unit : unit;
    for (QuickField field : kAllFields) {
        if (isChanged(quick, key, field))
            view.changed.insert(field);
    }
    view.issues = ui.collected->issues.value(key);
    // Tested with contains first: value() on a missing key gives a default failure, which would
    // make the optional look set and mark a row that never failed.
    if (ui.failures.contains(key))
        view.failure = ui.failures.value(key);
    const std::optional<RowLevels> levels = rowLevels(quick, key);
    view.hasPack = levels.has_value();
    // A midQty of 0 means no mid level: the pack cell is then enabled while the mid cell stays
    // disabled.
    view.hasMid = levels && levels->midQty >= 1;
    // Without an environment the decimals argument is false, since the && stops before the lookup.
    const CountResult counted = countedMilli(view.texts, levels, env && env->decimalsFor(view.unit));
    // The difference stays empty when the count gives no amount. With a base it is counted minus
    // stock, so 12000 against 15000 gives -3000; without a base there is nothing to subtract and
    // 12000 stays 12000.
    if (counted.milli)
        view.diffMilli = view.base ? *counted.milli - view.base->stockMilli : *counted.milli;
    view.blink = blink;
    return view;
}

// Looks at the collected issues only. A failed save is held apart in failure, so quickCellFor
// checks both before it marks a cell.
bool QuickRowView::hasIssue(QuickField field) const
{
    return std::any_of(issues.begin(), issues.end(), [field](const RowIssue& issue) { return issue.field == field; });
}

// The flags are read per mode: showCost matters only outside inventory mode, hasLevels and
// hasNewRows only inside it. In both modes the name is the one column that expands.
std::vector<QuickColumn> quickColumns(bool showCost, bool hasLevels, bool hasNewRows, bool inventory)
{
    std::vector<QuickColumn> columns;
    if (inventory) {
        columns.push_back(cellColumn(F::name, 180, true));
        columns.push_back(cellColumn(F::barcode, 156));
        // Computed columns carry no field, because no cell edits them; quickHeaderLabel therefore
        // has to go by their kind.
        columns.push_back({ ColumnKind::stockNow, std::nullopt, 200, false });
        // One new row is enough to bring in the price column for the whole table; quickHiddenInRow
        // then hides its cell in the existing rows.
        if (hasNewRows)
            columns.push_back(cellColumn(F::sell, 110));
        if (hasLevels) {
            columns.push_back(cellColumn(F::countPack, 84));
            columns.push_back(cellColumn(F::countMid, 84));
        }
        columns.push_back(cellColumn(F::count, 96));
        columns.push_back({ ColumnKind::diff, std::nullopt, 130, false });
        return columns;
    }
    columns.push_back(cellColumn(F::name, 200, true));
    columns.push_back(cellColumn(F::barcode, 156));
    columns.push_back(cellColumn(F::unit, 112));
    columns.push_back(cellColumn(F::category, 140));
    columns.push_back(cellColumn(F::sell, 100));
    if (showCost)
        columns.push_back(cellColumn(F::cost, 100));
    columns.push_back(cellColumn(F::count, 100));
    return columns;
}

// For the six columns outside inventory mode without cost, the widths add up to 808; with 12, six
// gaps of 8 and 44 the result is 912.
double quickMinTableWidth(const std::vector<QuickColumn>& columns)
{
    double sum = 0;
    for (const QuickColumn& column : columns)
        sum += column.width;
    return sum + 12 + 8.0 * double(columns.size()) + 44;
}

QString quickHeaderLabel(const AppLocalizations& l, const QuickColumn& column, const Levels& levels)
{
    // Kinds without a field return here, so the second switch deals with cell columns only.
    switch (column.kind) {
    case ColumnKind::diff:
        return l.quickListColDiff();
    case ColumnKind::stockNow:
        return l.quickListColNow();
    case ColumnKind::cell:
        break;
    }
    // A cell column that carries no field is captioned as the name.
    switch (column.field.value_or(F::name)) {
    case F::name:
        return l.quickListColName();
    case F::barcode:
        return l.commonBarcode();
    case F::unit:
        return l.commonUnit();
    case F::category:
        return l.commonCategory();
    case F::sell:
        return l.commonPrice();
    case F::cost:
        return l.commonCost();
    case F::countPack:
        return packNameOf(l, levels.pack).value_or(QString());
    case F::countMid:
        return packNameOf(l, levels.mid).value_or(QString());
    case F::count:
        return l.quickListColCounted();
    }
    return {};
}

// The count fields share one caption here, because the pack and mid captions come from Levels and
// none are at hand. The other fields borrow the header's caption through a temporary column, whose
// width of 0 is never read.
QString quickPlainLabel(const AppLocalizations& l, QuickField field)
{
    switch (field) {
    case F::countPack:
    case F::countMid:
    case F::count:
        return l.quickListColCounted();
    default:
        return quickHeaderLabel(l, cellColumn(field, 0), {});
    }
}

QString quickIssueText(const AppLocalizations& l, RowIssueCode code)
{
    switch (code) {
    case RowIssueCode::nameRequired:
        return l.quickListErrNameRequired();
    case RowIssueCode::sellRequired:
        return l.quickListErrSellRequired();
    case RowIssueCode::sellInvalid:
        return l.quickListErrSellInvalid();
    case RowIssueCode::costInvalid:
        return l.quickListErrCostInvalid();
    case RowIssueCode::barcodeDuplicate:
        return l.quickListErrBarcodeDuplicate();
    case RowIssueCode::barcodeTooLong:
        return l.quickListErrBarcodeTooLong();
    case RowIssueCode::countInvalid:
        return l.quickListErrCountInvalid();
    case RowIssueCode::unitQtyWhole:
        return l.quickListErrUnitQtyWhole();
    case RowIssueCode::unitQtyPrecision:
        return l.quickListErrUnitQtyPrecision();
    }
    return {};
}

QString quickFailureText(const AppLocalizations& l, QuickSaveError error)
{
    switch (error) {
    case QuickSaveError::barcodeDuplicate:
        return l.quickListErrBarcodeDuplicate();
    case QuickSaveError::unitBlocked:
        return l.packLevelsBlocked();
    case QuickSaveError::changedElsewhere:
        return l.quickListErrChangedElsewhere();
    case QuickSaveError::failed:
        return l.quickListErrSaveFailed();
    case QuickSaveError::countNotBooked:
        return l.quickListErrCountNotBooked();
    }
    return {};
}

std::optional<QString> quickRowMessage(const AppLocalizations& l, const QuickRowView& row)
{
    QStringList parts;
    for (const RowIssue& issue : row.issues) {
        const QString text = quickIssueText(l, issue.code);
        if (!parts.contains(text))
            parts.append(text);
    }
    if (row.failure) {
        const QString text = quickFailureText(l, row.failure->error);
        // Repeats are found by text and not by code: a duplicate barcode can be both an issue and
        // a save failure, two different enums that give the same sentence, and it is then shown
        // once.
        if (!parts.contains(text))
            parts.append(text);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString quickStockNowText(const AppLocalizations& l, const QuickRowView& row, const QuickRowsEnv& env)
{
    if (!row.base)
        return QStringLiteral("—");
    if (!row.base->stockTracked)
        return l.quickListNotTracked();
    // The split by levels is tried first and may yield nothing, in which case the plain phrase in
    // the base unit is used. The two returns above must come first, since both forms read the base
    // and its stock.
    if (const std::optional<QString> split
        = levelStockText(l, env.language, row.base->levels, row.base->stockMilli, row.base->unit, env.unitTexts))
        return *split;
    return stockPhrase(l, env.language, env.unitTexts, row.base->unit, row.base->stockMilli);
}

// U+2066 and U+2069 isolate sign and digits as one left-to-right run, so the sign stays in front
// of the number inside right-to-left text. The unit name stands outside the pair and follows the
// direction of the surrounding text.
QString quickSignedDiff(const AppLocalizations& l, const QuickRowsEnv& env, const QuickRowView& row, int64_t milli)
{
    const QString unit = env.unitTexts.shortName(l, row.unit);
    // Zero gets no sign at all; without this branch it would come out as +0.
    if (milli == 0)
        return QChar(0x2066) + QStringLiteral("0") + QChar(0x2069) + QLatin1Char(' ') + unit;
    // The sign is written separately, as U+2212 for a minus, so the formatter must get the
    // magnitude: -3000 becomes the minus sign followed by the text for 3000.
    const QString sign = milli < 0 ? QString(QChar(0x2212)) : QStringLiteral("+");
    const int64_t magnitude = milli < 0 ? -milli : milli;
    return QChar(0x2066) + sign + formatStockMilli(env.language, env.unitTexts.def(row.unit), magnitude) + QChar(0x2069)
        + QLatin1Char(' ') + unit;
}

// Columns are chosen for the table as a whole, and this takes out the cells that do not apply to a
// row. In inventory mode a price is shown only for new rows, and pack and mid counts only for
// existing ones.
bool quickHiddenInRow(const QuickRowsEnv& env, const QuickRowView& row, QuickField field)
{
    if (!env.inventory)
        return false;
    if (field == F::sell)
        return !row.isNew();
    if (field == F::countPack || field == F::countMid)
        return row.isNew();
    return false;
}

// An existing widget is reused only if its class fits the field; otherwise a new cell is created
// under parent and the old one is left to the caller. A reused cell is given a new callback, text
// and options but not the key or field again, so existing must belong to the same row and field.
QWidget* quickCellFor(
    QWidget* parent, const QuickRowsEnv& env, const QuickRowView& row, QuickField field, QWidget* existing)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const bool changed = row.changed.count(field) > 0;
    const bool issue = row.hasIssue(field) || (row.failure && row.failure->field == field);
    const QString text = row.texts.value(field);
    // The callback and the key are captured by copy, because the cell keeps this function after
    // the references to env and row are gone.
    const auto edit = [onEdit = env.onEdit, key = row.key, field](const QString& value) {
        if (onEdit)
            onEdit(key, field, value);
    };
    if (field == F::unit || field == F::category) {
        QuickPickCell::Choices choices;
        if (field == F::unit) {
            for (const QString& key : env.unitKeys)
                choices.emplace_back(key, env.unitTexts.label(l, key));
            // A unit that is no longer among the offered keys is added at the end, so the current
            // value still has an entry in the choices.
            if (!text.isEmpty() && std::find(env.unitKeys.begin(), env.unitKeys.end(), text) == env.unitKeys.end())
                choices.emplace_back(text, env.unitTexts.label(l, text));
        } else {
            choices = env.categoryNames;
        }
        const PickCellOptions options { quickPlainLabel(l, field), changed, issue };
        if (auto* cell = qobject_cast<QuickPickCell*>(existing)) {
            cell->setPick(edit);
            cell->refresh(text, choices, options);
            return cell;
        }
        return new QuickPickCell(env.hub, row.key, field, text, choices, edit, options, parent);
    }
    const Levels levels = levelsOf(row);
    TextCellOptions options;
    options.changed = changed;
    options.issue = issue;
    switch (field) {
    case F::name:
        options.hint = row.isNew() ? l.quickListErrNameRequired() : QString();
        options.label = l.quickListColName();
        options.required = row.isNew();
        break;
    case F::barcode:
        options.label = l.commonBarcode();
        options.leftToRight = true;
        break;
    case F::sell:
        options.hint = row.isNew() ? l.quickListErrSellRequired() : QString();
        options.label = l.commonPrice();
        options.required = row.isNew();
        options.numeric = options.leftToRight = true;
        break;
    case F::cost:
        options.label = l.commonCost();
        options.numeric = options.leftToRight = true;
        break;
    case F::countPack:
    case F::countMid: {
        const std::optional<QString> name = packNameOf(l, field == F::countPack ? levels.pack : levels.mid);
        options.hint = name.value_or(QString());
        options.label = name.value_or(l.quickListColCounted());
        options.enabled = field == F::countPack ? row.hasPack : row.hasMid;
        options.numeric = options.leftToRight = options.centred = true;
        break;
    }
    case F::count:
        options.label = l.quickListColCounted();
        options.numeric = options.leftToRight = options.centred = true;
        // The order of these cases decides the hint. With a pack level the hint names the unit,
        // preferably that of the base. Only a tracked existing row outside inventory mode shows
        // its stock here, since that mode has no stock column; in the remaining cases the general
        // placeholder is used.
        if (row.hasPack)
            options.hint = env.unitTexts.shortName(l, row.base ? row.base->unit : row.unit);
        else if (env.inventory || row.isNew() || !row.base)
            options.hint = l.quickListCountPh();
        else if (row.base->stockTracked)
            options.hint = l.quickListStockNow(
                formatStockMilli(env.language, env.unitTexts.def(row.base->unit), row.base->stockMilli));
        else
            options.hint = l.quickListCountPh();
        break;
    default:
        break;
    }
    if (auto* cell = qobject_cast<QuickTextCell*>(existing)) {
        cell->setCommit(edit);
        cell->refresh(text, options);
        return cell;
    }
    return new QuickTextCell(env.hub, row.key, field, text, edit, options, parent);
}

} // namespace tarlex::quick_list
