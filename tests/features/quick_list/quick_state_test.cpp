/*
 * Checks the quick list's state functions on their own, with no window or database. The reducer
 * takes a state and an action and returns a shared, constant state; an action that changes nothing
 * gives back the same pointer, which several tests compare. Most tests start from loaded(), run
 * actions through apply() and then ask derived functions such as rowChange, collect or scanRoute
 * about the result. Counts are typed as text and compared in thousandths of a unit.
 */
#include "features/quick_list/state/quick_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarlex::quick_list {
namespace quick_state_test {
namespace {

using F = QuickField;
using C = RowIssueCode;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Makes a loaded product with a fixed cost of 500. Stock is in thousandths, so 4000 means four
// pieces; an empty or null barcode is left unset.
QuickBase base(const char* id, const char* name, const char* barcode, int64_t sell, int64_t stock = 0,
    bool tracked = true, std::optional<int64_t> pack = std::nullopt, std::optional<int64_t> mid = std::nullopt)
{
    QuickBase b;
    b.id = s(id);
    b.name = s(name);
    if (barcode && *barcode)
        b.barcode = s(barcode);
    b.unit = QStringLiteral("piece");
    b.currency = QStringLiteral("IQD");
    // No minor digits, so a price of 1500 is typed and shown as "1500".
    b.minorDigits = 0;
    b.sellMinor = sell;
    b.showCost = true;
    b.costMinor = 500;
    b.stockMilli = stock;
    b.stockTracked = tracked;
    b.packQty = pack;
    b.midQty = mid;
    return b;
}

// Supplies the rules that the checks need from outside: how money is read, and that only kg takes
// decimals. With showCost false the cost is left out of the checks.
CheckContext check(bool showCost = true)
{
    CheckContext c;
    c.readMoney = [](const QString& text, const QString& currency) { return readMoneyInput(text, currency); };
    c.unitAllowsDecimals = [](const QString& unit) { return unit == QLatin1String("kg"); };
    c.currency = QStringLiteral("IQD");
    c.showCost = showCost;
    return c;
}

// Sets just the fields listed. A field that is not named stays absent, which differs from one set
// to an empty text.
FieldTexts texts(std::initializer_list<std::pair<F, const char*>> entries)
{
    FieldTexts out;
    for (const auto& [field, text] : entries)
        out.set(field, s(text));
    return out;
}

// Runs the actions in order, each on the result of the one before. The caller's state is left as
// it was, so a test can branch from it.
QuickStatePtr apply(QuickStatePtr state, std::initializer_list<QuickAction> actions)
{
    for (const QuickAction& action : actions)
        state = quickReducer(state, action);
    return state;
}

// Three products that cover the stock cases: p1 tracked with 4 pieces, p2 untracked, and p3
// tracked with 27 pieces in packs of 12 and a middle level of 6.
QuickStatePtr loaded()
{
    return apply(emptyQuickState(QStringLiteral("piece")),
        { QuickLoad { { base("p1", "Tea", "111", 1500, 4000), base("p2", "Rice", "222", 2500, 0, false),
            base("p3", "Milk", "333", 1000, 27000, true, 12, 6) } } });
}

TEST(QuickStateTexts, MinorToTextAndStartingTexts)
{
    struct Case {
        std::optional<int64_t> minor;
        int digits;
        const char* text;
    };
    // Trailing zeros are dropped and leading ones filled in: with two digits 12550 becomes "125.5"
    // and 5 becomes "0.05". A missing amount gives an empty text, but an amount of 0 gives "0".
    const Case cases[] = { { 12500, 2, "125" }, { 12550, 2, "125.5" }, { 5, 2, "0.05" }, { -150, 2, "-1.5" },
        { 7, 0, "7" }, { std::nullopt, 2, "" }, { 1000, 3, "1" }, { 0, 2, "0" } };
    for (const Case& c : cases)
        EXPECT_EQ(minorToText(c.minor, c.digits), s(c.text)) << (c.minor ? *c.minor : -1);

    QuickBase b = base("p1", "Tea", "", 1500);
    b.costMinor = 0; // a zero cost shows as an empty cell
    const FieldTexts start = initialTexts(&b, {});
    EXPECT_EQ(start.value(F::barcode), QString());
    EXPECT_EQ(start.value(F::sell), QStringLiteral("1500"));
    EXPECT_EQ(start.value(F::cost), QString());
    b.showCost = false;
    b.costMinor = 900;
    // A user who may not see costs gets an empty cell, even though the product has a cost of 900.
    EXPECT_EQ(initialTexts(&b, {}).value(F::cost), QString());
    // A null base stands for a new row, whose unit comes from the defaults.
    EXPECT_EQ(initialTexts(nullptr, { QStringLiteral("kg") }).value(F::unit), QStringLiteral("kg"));
    // Every one of the nine fields gets an entry, empty or not.
    EXPECT_EQ(initialTexts(nullptr, {}).size(), 9);
}

TEST(QuickStateReducer, EditsRestOnStartingTexts)
{
    QuickStatePtr state = loaded();
    state = quickReducer(state, QuickEdit { s("p1"), F::name, s("Green tea") });
    EXPECT_TRUE(isChanged(*state, s("p1"), F::name));
    EXPECT_EQ(dirtyKeys(*state), QList<QString> { s("p1") });
    // The same text again changes nothing: the same value comes back.
    EXPECT_EQ(quickReducer(state, QuickEdit { s("p1"), F::name, s("Green tea") }), state);
    // Typing the starting text back drops the edit and the row is no longer dirty.
    state = quickReducer(state, QuickEdit { s("p1"), F::name, s("Tea") });
    EXPECT_FALSE(isChanged(*state, s("p1"), F::name));
    EXPECT_TRUE(dirtyKeys(*state).isEmpty());
    EXPECT_FALSE(hasUnsaved(*state));
    // The repeated "Green tea" added no step, but typing "Tea" back did, although it removed the
    // edit.
    EXPECT_EQ(state->history.size(), 2) << "both edits can be undone";

    // A reload whose fresh name equals a pending edit drops that edit; other edits survive.
    state = apply(state, { QuickEdit { s("p2"), F::name, s("Basmati") }, QuickEdit { s("p2"), F::sell, s("3000") } });
    // Only p2 is loaded again. Its stored name now equals the pending "Basmati", so that edit is
    // no longer a change, while the price of 3000 still differs from 2500.
    state = quickReducer(state, QuickLoad { { base("p2", "Basmati", "222", 2500, 0, false) } });
    EXPECT_FALSE(state->edits.value(s("p2")).contains(F::name));
    EXPECT_EQ(textOf(*state, s("p2"), F::sell), QStringLiteral("3000"));
    EXPECT_EQ(state->baseOrder.indexOf(s("p2")), 1) << "a fresh snapshot keeps its place";
}

TEST(QuickStateReducer, UndoChainsAndSequenceNumbers)
{
    QuickStatePtr state = loaded();
    // New rows get the keys new-1 and new-2 and go to the top, so the list reads new-2, new-1
    // before the removal. Five actions make five steps to undo.
    state = apply(state,
        { QuickAdd { texts({ { F::name, "A" } }) }, QuickAdd { texts({ { F::name, "B" } }) },
            QuickEdit { s("new-1"), F::sell, s("100") }, QuickEdit { s("p1"), F::sell, s("1750") },
            QuickRemove { s("new-1") } });
    EXPECT_EQ(state->newKeys, QList<QString> { s("new-2") });
    EXPECT_EQ(quickReducer(state, QuickRemove { s("p1") }), state) << "a product row is never removed";

    // Undo walks back in the opposite order: the removal first, back at its old place.
    state = quickReducer(state, QuickUndo {});
    EXPECT_EQ(state->newKeys, (QList<QString> { s("new-2"), s("new-1") }));
    // The removed row comes back with its edits, not just its key.
    EXPECT_EQ(textOf(*state, s("new-1"), F::sell), QStringLiteral("100"));
    state = quickReducer(state, QuickUndo {});
    EXPECT_EQ(textOf(*state, s("p1"), F::sell), QStringLiteral("1500"));
    // The whole entry goes, not only the field, so p1 no longer counts as edited.
    EXPECT_FALSE(state->edits.contains(s("p1")));
    state = quickReducer(state, QuickUndo {});
    EXPECT_EQ(textOf(*state, s("new-1"), F::sell), QString());
    state = quickReducer(state, QuickUndo {});
    // Undoing the second add takes away new-2 and leaves the older row.
    EXPECT_EQ(state->newKeys, QList<QString> { s("new-1") });
    state = quickReducer(state, QuickUndo {});
    EXPECT_TRUE(state->newKeys.isEmpty());
    EXPECT_TRUE(state->edits.isEmpty());
    EXPECT_EQ(quickReducer(state, QuickUndo {}), state) << "nothing left to undo";
    // Sequence numbers are never reused after an undo.
    state = quickReducer(state, QuickAdd {});
    // Two rows were added before, so the next number is 3 although the list is empty. A reused key
    // could be mistaken for the earlier row.
    EXPECT_EQ(state->newKeys.front(), QStringLiteral("new-3"));

    // A removal undone when fewer rows are left goes to the end.
    QuickStatePtr rows = apply(emptyQuickState(QStringLiteral("piece")),
        { QuickAdd {}, QuickAdd {}, QuickAdd {}, QuickRemove { s("new-1") }, QuickRemove { s("new-3") } });
    // The three adds are steps 0 to 2, so step 3 is the removal of new-1. The list was new-3,
    // new-2, new-1 at that point, hence index 2.
    EXPECT_EQ(std::get<QuickHistoryRemove>(rows->history.at(3)).index, 2);
    QuickState fewer = *rows; // only new-2 is left when the removal of new-1 is undone
    // Drops the later removal without bringing new-3 back. The removal of new-1 is now the last
    // step, and its index 2 lies beyond a list of one row.
    fewer.history.removeAt(4);
    rows = quickReducer(std::make_shared<const QuickState>(fewer), QuickUndo {});
    EXPECT_EQ(rows->newKeys, (QList<QString> { s("new-2"), s("new-1") }));
    // Removing the only row and undoing it puts the row back into an empty list.
    rows = quickReducer(apply(emptyQuickState(QStringLiteral("piece")), { QuickAdd {} }), QuickRemove { s("new-1") });
    EXPECT_EQ(quickReducer(rows, QuickUndo {})->newKeys, QList<QString> { s("new-1") });

    // Saving and discarding end the editing cycle.
    QuickStatePtr saved = quickReducer(state, QuickSaved { { s("new-3") }, {} });
    // The saved row leaves the list of new rows, and the history is cleared with it, so a saved
    // edit cannot be undone.
    EXPECT_TRUE(saved->newKeys.isEmpty());
    EXPECT_TRUE(saved->history.isEmpty());
    QuickStatePtr discarded = quickReducer(apply(state, { QuickEdit { s("p1"), F::name, s("x") } }), QuickDiscard {});
    EXPECT_TRUE(discarded->edits.isEmpty());
    // Discarding drops the edits but keeps the loaded products.
    EXPECT_EQ(discarded->bases.size(), 3);
    // The sequence survives as well, so the next row will be new-4.
    EXPECT_EQ(discarded->seq, 3);
}

TEST(QuickStateReducer, BlankNewRowsAreNotDirty)
{
    QuickStatePtr state = apply(loaded(),
        { QuickAdd { texts({ { F::unit, "kg" }, { F::category, "c1" } }) }, QuickAdd { texts({ { F::name, " " } }) } });
    EXPECT_EQ(state->newKeys.size(), 2);
    // A unit and a category do not make a row worth saving, and neither does a name made of blanks
    // only, as in new-2.
    EXPECT_TRUE(isBlankNew(*state, s("new-1")));
    EXPECT_TRUE(isBlankNew(*state, s("new-2")));
    EXPECT_FALSE(hasUnsaved(*state));
    // Blank rows are skipped altogether; otherwise both would be reported for a missing name.
    const QuickCollected collected = collect(*state, check());
    EXPECT_TRUE(collected.changes.empty());
    EXPECT_TRUE(collected.issues.isEmpty());
    EXPECT_FALSE(isChanged(*state, s("new-1"), F::unit)) << "a new row's unit is never marked";
}

TEST(QuickStateCount, CountedMilliTable)
{
    struct Case {
        const char* pack;
        const char* mid;
        const char* count;
        // None means a product without levels, for which only the count text is read.
        std::optional<RowLevels> levels;
        bool decimals;
        CountResult result;
    };
    // The second number is the size of the middle level, and 0 means there is none.
    const std::optional<RowLevels> packs12 = RowLevels { 12, 0 };
    const std::optional<RowLevels> packs12mid6 = RowLevels { 12, 6 };
    // A result carries either a total in thousandths or an issue with its field. With all texts
    // blank it carries neither, which means not counted.
    const auto total = [](int64_t milli) { return CountResult { milli, std::nullopt, std::nullopt }; };
    const auto issue = [](C code, F field) { return CountResult { std::nullopt, code, field }; };
    // Levels add up: 2 packs of 12, 1 of 6 and 3 pieces make 33, or 33000. Packs and middle units
    // must be whole. Three decimals are the limit, as a fourth does not fit into thousandths. The
    // size limit applies to the total: 99999999 passes, while 9000000 packs of 12 make 108000000
    // and are refused.
    const Case cases[] = {
        { "", "", "", packs12, false, {} },
        { "2", "", "3", packs12, false, total(27000) },
        { "2", "1", "3", packs12mid6, false, total(33000) },
        { "2", "9", "3", packs12, false, total(27000) }, // no middle level: its text is not read
        { "9", "", "4", std::nullopt, false, total(4000) }, // no levels: only the count is read
        { "2.5", "", "", packs12, false, issue(C::unitQtyWhole, F::countPack) },
        { "", "1.5", "", packs12mid6, false, issue(C::unitQtyWhole, F::countMid) },
        { "x", "", "1", packs12, false, issue(C::countInvalid, F::countPack) },
        { "", "", "0.5", std::nullopt, false, issue(C::unitQtyWhole, F::count) },
        { "", "", "0,5", std::nullopt, true, total(500) },
        { "", "", "1.2345", std::nullopt, true, issue(C::unitQtyPrecision, F::count) },
        { "", "", "1.234", std::nullopt, true, total(1234) },
        { "", "", "abc", std::nullopt, true, issue(C::countInvalid, F::count) },
        { "", "", "-3", std::nullopt, false, issue(C::countInvalid, F::count) },
        { "", "", "1.234,5", std::nullopt, true, issue(C::countInvalid, F::count) },
        { "", "", "99999999", std::nullopt, false, total(99'999'999'000) },
        { "", "", "100000000", std::nullopt, false, issue(C::countInvalid, F::count) },
        { "9000000", "", "", packs12, false, issue(C::countInvalid, F::count) },
        { "", "", "1 234", std::nullopt, false, total(1'234'000) },
        { "", "", "\u0661\u0662", std::nullopt, false, total(12000) },
        { "", "", "\u06F1\u066B\u06F5", std::nullopt, true, total(1500) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + "|" + c.mid + "|" + c.count);
        // Sets all three texts, even blank ones, so a row of the table can show that a text
        // without a level is ignored.
        const FieldTexts typed = texts({ { F::countPack, c.pack }, { F::countMid, c.mid }, { F::count, c.count } });
        EXPECT_EQ(countedMilli(typed, c.levels, c.decimals), c.result);
    }
    // So many digits that the value is no finite number: an issue on the cell, never a crash.
    const QString huge = QString(400, QLatin1Char('9'));
    // 400 nines exceed the largest double, about 1.8e308. Both settings are tried, since whole and
    // decimal counts must each refuse it.
    for (bool decimals : { false, true }) {
        FieldTexts typed;
        typed.set(F::count, huge);
        const CountResult result = countedMilli(typed, std::nullopt, decimals);
        EXPECT_TRUE(result.issue.has_value());
        EXPECT_EQ(result.field, F::count);
    }
    FieldTexts packs;
    packs.set(F::countPack, huge);
    // The issue belongs to the pack cell that holds the number, not to the count cell.
    EXPECT_EQ(countedMilli(packs, packs12, false).field, F::countPack);
}

TEST(QuickStateCount, ParseCountNumber)
{
    // Blank text gives no value, while unreadable text gives NaN, as the loop below checks.
    // Callers can so tell an untouched cell from a wrong one.
    EXPECT_FALSE(parseCountNumber(QString()).has_value());
    EXPECT_FALSE(parseCountNumber(s("  ")).has_value());
    EXPECT_DOUBLE_EQ(*parseCountNumber(s(" 12 ")), 12.0);
    // A comma and the Arabic decimal sign U+066B both count as the decimal point.
    EXPECT_DOUBLE_EQ(*parseCountNumber(s("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(*parseCountNumber(s("2\u066B5")), 2.5);
    // Digits are needed on both sides of the decimal sign, and there may be only one such sign.
    // Signs, exponents and hexadecimal are refused, though common number parsers accept them.
    for (const char* bad : { "+1", "-1", "1.2.3", ".5", "5.", "1e3", "0x10", "1,234.5" })
        EXPECT_TRUE(std::isnan(*parseCountNumber(s(bad)))) << bad;
}

TEST(QuickStateChanges, RowChangeAndIssues)
{
    QuickStatePtr state = loaded();
    // A count equal to a tracked product's stock is no change; for an untracked one it is.
    state = apply(state, { QuickEdit { s("p1"), F::count, s("4") }, QuickEdit { s("p2"), F::count, s("0") } });
    // Four pieces are 4000, just what p1 has in stock.
    EXPECT_FALSE(rowChange(*state, s("p1"), check()).has_value());
    const std::optional<RowChange> untracked = rowChange(*state, s("p2"), check());
    ASSERT_TRUE(untracked.has_value());
    // Zero is a real count for p2, as it has had no stock figure so far.
    EXPECT_EQ(untracked->count, QuickCount { 0 });
    // A count is kept apart from the changed fields, so this row has no field to write.
    EXPECT_TRUE(untracked->fields.isEmpty());

    // Packs and pieces of a product with levels.
    state = apply(state, { QuickEdit { s("p3"), F::countPack, s("2") }, QuickEdit { s("p3"), F::count, s("3") } });
    EXPECT_FALSE(rowChange(*state, s("p3"), check()).has_value()) << "2 × 12 + 3 equals the stock of 27";
    state = quickReducer(state, QuickEdit { s("p3"), F::countMid, s("1") });
    // 2 × 12 + 1 × 6 + 3 is 33 pieces, which now differs from the stock of 27.
    EXPECT_EQ(rowChange(*state, s("p3"), check())->count, QuickCount { 33000 });
    // A changed unit hides the levels: only the pieces count.
    state = quickReducer(state, QuickEdit { s("p3"), F::unit, s("kg") });
    EXPECT_FALSE(rowLevels(*state, s("p3")).has_value());
    const std::optional<RowChange> unitChange = rowChange(*state, s("p3"), check());
    ASSERT_TRUE(unitChange.has_value());
    // The typed 2 packs and 1 middle unit are no longer read, so only the 3 remains.
    EXPECT_EQ(unitChange->count, QuickCount { 3000 });
    // The starting text of the changed field is recorded next to the change.
    EXPECT_EQ(unitChange->before.value(F::unit), QStringLiteral("piece"));

    // The field checks: a price of 0, an invalid cost, an empty name, two barcodes that differ
    // only by blanks, a barcode too long.
    state = apply(state,
        { QuickAdd { texts({ { F::name, "Soap" }, { F::sell, "0" }, { F::barcode, " 444 " } }) },
            QuickAdd { texts({ { F::sell, "abc" }, { F::cost, "x" }, { F::barcode, "444" } }) },
            QuickAdd { texts({ { F::name, "Long" }, { F::sell, "10" }, { F::barcode, "" } }) } });
    // Set by an edit, because texts() takes plain character pointers and the 65 digits are built
    // at run time.
    state = quickReducer(state, QuickEdit { s("new-3"), F::barcode, QString(65, QLatin1Char('7')) });
    const QuickCollected collected = collect(*state, check());
    // " 444 " and "444" are the same code once trimmed, so both rows get the duplicate. A price of
    // 0 counts as missing, while "abc" in the next row counts as invalid.
    EXPECT_EQ(collected.issues.value(s("new-1")),
        (std::vector<RowIssue> { { F::sell, C::sellRequired }, { F::barcode, C::barcodeDuplicate } }));
    EXPECT_EQ(collected.issues.value(s("new-2")),
        (std::vector<RowIssue> { { F::name, C::nameRequired }, { F::sell, C::sellInvalid }, { F::cost, C::costInvalid },
            { F::barcode, C::barcodeDuplicate } }));
    EXPECT_EQ(collected.issues.value(s("new-3")), (std::vector<RowIssue> { { F::barcode, C::barcodeTooLong } }));
    // Rows with issues are listed from top to bottom, newest first.
    EXPECT_EQ(collected.issueKeys, (QList<QString> { s("new-3"), s("new-2"), s("new-1") }));
    EXPECT_FALSE(collected.issues.contains(s("p2"))) << "a count-only change is not checked for name or price";
    // Without the cost right the cost is neither checked nor written.
    EXPECT_EQ(rowIssues(*state, s("new-2"), check(false), barcodeOwners(*state)).size(), 3u);
    // The owners used by collect agree with the full walk.
    for (const QString& key : dirtyKeys(*state))
        EXPECT_EQ(rowIssues(*state, key, check(), barcodeOwners(*state)), collected.issues.value(key))
            << key.toStdString();
    // A new barcode that a loaded product already carries is a duplicate on both rows.
    state = quickReducer(state, QuickEdit { s("new-3"), F::barcode, s("111") });
    const QuickCollected again = collect(*state, check());
    // Replacing the 65 digits removed the length issue, so the clash with p1 is the only one left.
    EXPECT_EQ(again.issues.value(s("new-3")), (std::vector<RowIssue> { { F::barcode, C::barcodeDuplicate } }));
    // Three new rows, one changed product (the unit of p3) and two counts (p2 and p3). The count
    // of p1 equals its stock and is not included.
    EXPECT_EQ(again.summary, (QuickSummary { 3, 1, 2 })) << "the new rows, the unit change, two counts";
    EXPECT_EQ(again.summary.toString(), QStringLiteral("QuickSummary(3, 1, 2)"));
    EXPECT_EQ(RowIssue({ F::name, C::nameRequired }).toString(), QStringLiteral("RowIssue(name, nameRequired)"));
    EXPECT_EQ(toString(F::countMid), QStringLiteral("QuickField.countMid"));
    EXPECT_EQ(toString(ScanRouteKind::newRow), QStringLiteral("ScanRouteKind.newRow"));
}

TEST(QuickStateScan, RoutesAndJumpFields)
{
    // Both new-1 and p1 now carry barcode 111, which shows which of them a scan prefers.
    QuickStatePtr state = apply(loaded(), { QuickAdd { texts({ { F::name, "New tea" }, { F::barcode, "111" } }) } });
    const std::optional<FocusedCell> none;
    // asked tells whether the lookup has already been made, and serverId is its answer, if any.
    struct Case {
        const char* code;
        std::optional<FocusedCell> focused;
        bool inventory;
        bool asked;
        std::optional<QString> serverId;
        ScanRoute route;
    };
    // A blank in the cell still counts as empty, so the scanned code may be put there.
    const FocusedCell emptyBarcode { s("new-1"), F::barcode, s(" ") };
    const FocusedCell filledBarcode { s("new-1"), F::barcode, s("9") };
    // A code in the list jumps to its row: to the price normally, and in a stock count to the
    // packs if the product has levels, else to the count. An unknown code first asks for a lookup.
    // Once asked, a found id is jumped to; with no answer the code goes into a focused empty
    // barcode cell, or else into a new row. A barcode cell that already holds text is not
    // overwritten.
    const Case cases[] = {
        { " 111 ", none, false, false, std::nullopt, { ScanRouteKind::jump, s("new-1"), F::sell } },
        { "333", none, true, false, std::nullopt, { ScanRouteKind::jump, s("p3"), F::countPack } },
        { "222", none, true, false, std::nullopt, { ScanRouteKind::jump, s("p2"), F::count } },
        { "999", none, false, false, std::nullopt, { ScanRouteKind::lookup, QString(), F::name } },
        { "999", none, false, true, s("p2"), { ScanRouteKind::jump, s("p2"), F::sell } },
        { "999", emptyBarcode, false, true, std::nullopt, { ScanRouteKind::assign, s("new-1"), F::barcode } },
        { "999", filledBarcode, false, true, std::nullopt, { ScanRouteKind::newRow, QString(), F::name } },
        { "999", none, false, true, std::nullopt, { ScanRouteKind::newRow, QString(), F::name } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(scanRoute(*state, s(c.code), c.focused, c.inventory, c.asked, c.serverId), c.route);
    }
    const std::optional<DuplicateRow> dup = duplicateOf(*state, s("111"));
    ASSERT_TRUE(dup.has_value());
    EXPECT_TRUE(dup->isNew) << "a new row wins over a loaded product";
    EXPECT_EQ(dup->name, QStringLiteral("New tea"));
    // Blank text is not a code, so rows without a barcode never count as duplicates of each other.
    EXPECT_FALSE(duplicateOf(*state, s("  ")).has_value());

    EXPECT_EQ(visibleFields(true, true, false),
        (std::vector<F> { F::name, F::barcode, F::unit, F::category, F::sell, F::cost, F::count }));
    // Only the last argument differs from the next check: it puts the price in place of the pack
    // cells.
    EXPECT_EQ(visibleFields(false, true, true, true), (std::vector<F> { F::name, F::barcode, F::sell, F::count }));
    EXPECT_EQ(visibleFields(false, true, true),
        (std::vector<F> { F::name, F::barcode, F::countPack, F::countMid, F::count }));
    // Only the second argument differs from the check above: without it the pack and middle cells
    // go and the plain count stays.
    EXPECT_EQ(visibleFields(false, false, true), (std::vector<F> { F::name, F::barcode, F::count }));
}

} // namespace
} // namespace quick_state_test
} // namespace tarlex::quick_list
