// Every model of the list kit under Qt's model tester: rows put in, taken out, moved,
// changed in place, reset, and pages fetched, each change checked by the tester as it
// happens and its signals by the test.

#include "ui/lists/list_model.h"
#include "ui/lists/paged_list_model.h"

#include "support/event_loop.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace list_models_test {

namespace {

using namespace tarlex::ui;

// Equality covers both fields: the model uses it to tell whether a kept row changed, and the tests
// use it to compare whole lists. A type without it behaves differently, as the Loose rows further
// down show.
struct Row {
    QString id;
    int value = 0;
    friend bool operator==(const Row&, const Row&) = default;
};

// Display text joins both fields, so b worth 7 reads "b=7" and a changed value can be seen through
// data(). The user role gives the bare id. Every other role gets an invalid QVariant.
QVariant rowRoles(const Row& row, int role)
{
    if (role == Qt::DisplayRole)
        return QStringLiteral("%1=%2").arg(row.id).arg(row.value);
    if (role == Qt::UserRole)
        return row.id;
    return {};
}

// Rows named by the letters of `ids`, each worth `value`.
std::vector<Row> rowsOf(const QString& ids, int value = 0)
{
    // A letter that occurs twice makes two rows with the same id, which is how the repeated keys
    // case is built. An empty string gives an empty list.
    std::vector<Row> rows;
    for (const QChar id : ids)
        rows.push_back({ QString(id), value });
    return rows;
}

// Reads through rowCount(), index() and data() as a view would, so it checks what the model shows
// and not just what rows() holds.
QString idsOf(const QAbstractItemModel& model)
{
    QString ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids += model.index(row, 0).data(Qt::UserRole).toString();
    return ids;
}

// Counts start when this is constructed. A test that builds it after the first setRows() leaves
// that first filling out, and one that builds it before counts it. Each spy counts signals, not
// rows: three neighbouring rows put in by one rowsInserted count as one.
struct Signals {
    explicit Signals(QAbstractItemModel& model)
        : resets(&model, &QAbstractItemModel::modelReset)
        , inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , moved(&model, &QAbstractItemModel::rowsMoved)
        , changed(&model, &QAbstractItemModel::dataChanged)
    {
    }
    QSignalSpy resets;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy changed;
};

struct SetCase {
    const char* name;
    QString before;
    QString after;
    // The value of the rows named here changes.
    QString revalued;
    // The expected numbers are signals from the second setRows() alone, one for each run of
    // neighbouring rows.
    int resets;
    int inserted;
    int removed;
    int moved;
    int changed;
};

// Take abcdef to xfbdy with b revalued. Rows a, c and e go from three separate places, giving 3
// removals; x and y come in at both ends, giving 2 insertions. The kept b, d, f become f, b, d by
// moving f alone, giving 1 move, and b gives 1 change. In abcdef to bcf the neighbours d and e
// leave in one signal, so with a there are 2 removals.
const SetCase kSetCases[] = {
    { "same rows", "abcd", "abcd", "", 0, 0, 0, 0, 0 },
    { "one value", "abcd", "abcd", "c", 0, 0, 0, 0, 1 },
    { "neighbouring values", "abcd", "abcd", "bc", 0, 0, 0, 0, 1 },
    { "rows put in together", "abcd", "abxycd", "", 0, 1, 0, 0, 0 },
    { "rows put in apart", "abcd", "xabcdy", "", 0, 2, 0, 0, 0 },
    { "rows taken out together", "abcdef", "abef", "", 0, 0, 1, 0, 0 },
    { "rows taken out apart", "abcdef", "bcf", "", 0, 0, 2, 0, 0 },
    { "a row moved", "abcd", "dabc", "", 0, 0, 0, 1, 0 },
    { "a row moved and changed", "abcd", "bcad", "a", 0, 0, 0, 1, 1 },
    { "in, out, moved and changed", "abcdef", "xfbdy", "b", 0, 2, 3, 1, 1 },
    { "all new", "abc", "xyz", "", 0, 1, 1, 0, 0 },
    { "from nothing", "", "abc", "", 0, 1, 0, 0, 0 },
    { "to nothing", "abc", "", "", 0, 0, 1, 0, 0 },
    // Rows that cannot be told apart are a new list.
    { "repeated keys", "abc", "abca", "", 1, 0, 0, 0, 0 },
};

TEST(ListModel, ASetOfRowsIsTheSmallestChange)
{
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.name);
        // The second function gives each row its key. Keys let the model match old rows with new
        // ones; without them a different list can only be a reset.
        ListModel<Row> model(rowRoles, [](const Row& row) { return row.id; });
        // Attached while the model is still empty, so it follows the first filling too. In Fatal
        // mode a broken model rule ends the program at the change that broke it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(c.before));
        // A row that stays keeps its index, wherever it goes.
        const int keptRow = model.rowOf(QStringLiteral("d"));
        // Qt moves a persistent index along with its row when the model reports its changes
        // properly. Lists without d, such as abc, give rowOf() -1 and leave this index invalid.
        const QPersistentModelIndex kept(keptRow >= 0 ? model.index(keptRow) : QModelIndex());
        const int generation = model.generation();
        Signals spy(model);

        std::vector<Row> after = rowsOf(c.after);
        // Rows start worth 0, so only those named in revalued differ from their old selves. Rows
        // that are merely moved must not be reported as changed.
        for (Row& row : after)
            row.value = c.revalued.contains(row.id) ? 1 : 0;
        model.setRows(after);

        EXPECT_EQ(spy.resets.size(), c.resets);
        EXPECT_EQ(spy.inserted.size(), c.inserted);
        EXPECT_EQ(spy.removed.size(), c.removed);
        EXPECT_EQ(spy.moved.size(), c.moved);
        EXPECT_EQ(spy.changed.size(), c.changed);
        EXPECT_EQ(idsOf(model), c.after);
        EXPECT_EQ(model.rows(), after);
        // The generation must stay put when nothing changed and differ after any other set, a
        // change of values included. Among the cases only "same rows" expects it to stay.
        const bool same = c.before == c.after && c.revalued.isEmpty();
        EXPECT_EQ(model.generation() == generation, same);
        // In abcd to dabc the index starts at row 3 and must still read d at row 0. A reset would
        // invalidate it, so such cases are left out.
        if (kept.isValid() && c.after.contains(u'd') && c.resets == 0) {
            EXPECT_EQ(kept.data(Qt::UserRole).toString(), QStringLiteral("d"));
        }
    }
}

// With no key function rows cannot be matched, so the model can only compare the whole list: equal
// means silence, different means a reset.
TEST(ListModel, WithoutAKeyAnotherSetResetsAndTheSameSetChangesNothing)
{
    ListModel<Row> model(rowRoles);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Signals spy(model);
    model.setRows(rowsOf(QStringLiteral("abc")));
    model.setRows(rowsOf(QStringLiteral("abc")));
    // The first filling made this one reset; the second, equal list added none.
    EXPECT_EQ(spy.resets.size(), 1);
    model.setRows(rowsOf(QStringLiteral("abc"), 7));
    EXPECT_EQ(spy.resets.size(), 2);
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("b=7"));
    // rowOf() looks rows up by key and finds nothing when the model has no key function.
    // rowWhere() tests the rows themselves, so it works without one.
    EXPECT_EQ(model.rowOf(QStringLiteral("b")), -1);
    EXPECT_EQ(model.rowWhere([](const Row& row) { return row.id == u"b"; }), 1);
    EXPECT_EQ(spy.inserted.size() + spy.removed.size() + spy.moved.size() + spy.changed.size(), 0);
}

TEST(ListModel, AViewWithoutMotionForMovesGetsAResetForKeptRowsInAnotherOrder)
{
    ListModel<Row> model(rowRoles, [](const Row& row) { return row.id; });
    // Set before the first rows. It affects only sets in which kept rows change their order among
    // themselves.
    model.setResetsOnReorder(true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(QStringLiteral("abcd")));
    Signals spy(model);
    // Rows in and out around kept rows in their order are still the smallest change.
    model.setRows(rowsOf(QStringLiteral("xbdy")));
    // From abcd to xbdy, b and d stay in order. Rows a and c leave separately, and x and y enter
    // separately.
    EXPECT_EQ(spy.resets.size(), 0);
    EXPECT_EQ(spy.inserted.size(), 2);
    EXPECT_EQ(spy.removed.size(), 2);
    // Here all four rows stay but b and d swap places, so one reset stands in for the move.
    model.setRows(rowsOf(QStringLiteral("xdby")));
    EXPECT_EQ(spy.resets.size(), 1);
    EXPECT_EQ(spy.moved.size(), 0);
    EXPECT_EQ(idsOf(model), QStringLiteral("xdby"));
}

TEST(ListModel, ANewListResetsAndAChangedLookIsReportedForEveryRow)
{
    ListModel<Row> model(rowRoles, [](const Row& row) { return row.id; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(QStringLiteral("abc")));
    Signals spy(model);
    // The rows equal those already there, for which setRows() would stay silent; resetRows()
    // resets regardless.
    model.resetRows(rowsOf(QStringLiteral("abc")));
    EXPECT_EQ(spy.resets.size(), 1);
    model.announceAll({ Qt::DisplayRole });
    ASSERT_EQ(spy.changed.size(), 1);
    EXPECT_EQ(spy.changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(spy.changed[0][1].toModelIndex().row(), 2);
    // Adds two signals to the one before: row 2 by itself, as 0 does not follow it, then 0 and 1
    // as one run. Row 7 is past the end and is dropped.
    model.announceRows({ 2, 0, 1, 7 });
    // Rows out of order are announced as they come; rows not there are not.
    EXPECT_EQ(spy.changed.size(), 3);
    EXPECT_FALSE(model.index(3).isValid());
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole), QVariant());
}

TEST(ListModel, ValuesWithoutEqualityUseTheGivenComparison)
{
    // Has no operator==, so the model cannot compare two of these until setSame() gives it a way.
    struct Loose {
        QString id;
        QString text;
    };
    ListModel<Loose> model([](const Loose& row, int role) { return role == Qt::DisplayRole ? row.text : QVariant(); },
        [](const Loose& row) { return row.id; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({ { QStringLiteral("a"), QStringLiteral("one") }, { QStringLiteral("b"), QStringLiteral("two") } });
    Signals spy(model);
    // Without a comparison every kept row counts as changed.
    model.setRows({ { QStringLiteral("a"), QStringLiteral("one") }, { QStringLiteral("b"), QStringLiteral("two") } });
    // Both rows count as changed, but being neighbours they share one signal.
    EXPECT_EQ(spy.changed.size(), 1);
    // From here a kept row is changed only if its text differs, so the next set reports row 1
    // alone.
    model.setSame([](const Loose& a, const Loose& b) { return a.text == b.text; });
    model.setRows({ { QStringLiteral("a"), QStringLiteral("one") }, { QStringLiteral("b"), QStringLiteral("2") } });
    ASSERT_EQ(spy.changed.size(), 2);
    EXPECT_EQ(spy.changed[1][0].toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("2"));
}

// Pages of ten rows of one list, named by `list`, handed out as a provider would.
struct Pages {
    QString list;
    int total = 0;
    SharedPages<Row> rows;
    // Counts pages asked for by the model; the first page, which the test loads itself, is not
    // among them.
    int requests = 0;
    // Numbering goes on from the rows already held, and the last page is cut at total: 25 rows
    // come as 10, 10 and 5.
    void more()
    {
        std::vector<Row> page;
        for (int i = int(rows.size()); i < std::min<int>(total, int(rows.size()) + 10); ++i)
            page.push_back({ QStringLiteral("%1%2").arg(list).arg(i), 0 });
        rows.append(std::move(page));
    }
};

TEST(PagedItemsModel, PagesFetchedChangedAndResetKeepTheModelRules)
{
    auto pages = std::make_shared<Pages>(Pages { QStringLiteral("r"), 25, {}, 0 });
    // The fetch callback needs the model, yet is handed to the model's own constructor. This
    // pointer breaks the circle and must be filled in before the first publish().
    PagedItemsModel<Row>* model = nullptr;
    // The list's name tells the model whether these are the same rows grown or changed, or another
    // list that needs a reset. More pages remain while fewer rows are held than total.
    const auto publish = [&] { model->setRows(pages->list, pages->rows, pages->rows.size() < pages->total, false); };
    PagedItemsModel<Row> paged([](const Row& row, int, int role) { return rowRoles(row, role); },
        [&] {
            // Loads and publishes at once, inserting rows before it returns. It must therefore run
            // outside any change the model is still reporting.
            ++pages->requests;
            pages->more();
            publish();
        });
    model = &paged;
    QAbstractItemModelTester tester(&paged, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Signals spy(paged);
    pages->more();
    publish();
    EXPECT_EQ(spy.resets.size(), 1);
    ASSERT_EQ(paged.rowCount(), 10);

    // The tester asks for a page inside the reset, as a view may: the page comes once the
    // reset is over, never inside it.
    while (paged.canFetchMore({}) || paged.loadingMore()) {
        paged.fetchMore({});
        tarlex::test::drainEvents();
    }
    EXPECT_EQ(paged.rowCount(), 25);
    // Rows 10 to 19 and 20 to 24, each page arriving as one insertion.
    EXPECT_EQ(pages->requests, 2);
    EXPECT_EQ(spy.inserted.size(), 2);
    EXPECT_EQ(paged.index(24).data(Qt::UserRole).toString(), QStringLiteral("r24"));

    // One row of the second page changes: only that page is compared, one row reported.
    SharedPages<Row> changed;
    // The first and third pages are passed on as the same shared pages; only the second is copied
    // and edited, so only it is a new page to the model.
    changed.append(pages->rows.pages()[0]);
    std::vector<Row> second = *pages->rows.pages()[1];
    second[3].value = 9;
    changed.append(std::move(second));
    changed.append(pages->rows.pages()[2]);
    pages->rows = changed;
    publish();
    ASSERT_EQ(spy.changed.size(), 1);
    // Ten rows of the first page plus position 3 in the second.
    EXPECT_EQ(spy.changed[0][0].toModelIndex().row(), 13);

    // The list shrinks to its first page, then another list replaces it.
    SharedPages<Row> first;
    first.append(pages->rows.pages()[0]);
    pages->rows = first;
    publish();
    // The list keeps its name, so rows 10 to 24 leave in one removal instead of a reset.
    EXPECT_EQ(spy.removed.size(), 1);
    EXPECT_EQ(paged.rowCount(), 10);
    *pages = Pages { QStringLiteral("t"), 4, {}, 0 };
    pages->more();
    publish();
    EXPECT_EQ(spy.resets.size(), 2);
    EXPECT_EQ(idsOf(paged), QStringLiteral("t0t1t2t3"));
    // All 4 of 4 rows are held, so publish() reported no further page.
    EXPECT_FALSE(paged.canFetchMore({}));
}

} // namespace

} // namespace list_models_test
