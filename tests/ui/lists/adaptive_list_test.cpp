/*
 * Tests the paged list from its data up to its pixels. A small catalogue provider holds pages of
 * ten items, a model follows it and asks its notifier for more, and a view lays the rows out as
 * cards or rows through a delegate that can change item heights. Changes go in through the
 * notifier, and the tests drain the event loop before they read the model or the view again. The
 * layout rule, the grid's row arithmetic and the joining of row ranges are also tested alone,
 * without a view.
 */
#include "core/state/notifier_provider.h"
#include "core/state/provider_container.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/paged_list_model.h"
#include "ui/provider_subscriber.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace adaptive_list_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

struct Item {
    QString id;
    QString name;
    int price = 0;
    bool tall = false;
    friend bool operator==(const Item&, const Item&) = default;
};

// The row counts in the tests follow from this: 25 items arrive as 10, 20 and then 25 rows.
constexpr int kPage = 10;

// A catalogue of `total` items behind a search word, loaded a page at a time: the
// provider holds the pages loaded so far, each shared, as the till's product pages do.
struct Catalogue {
    QString word;
    int total = 0;
    SharedPages<Item> pages;
    // The pages are compared as shared pointers, not item by item, so a page that was made again
    // counts as a change even if its items are equal.
    bool operator==(const Catalogue& other) const
    {
        return word == other.word && total == other.total && pages.pages() == other.pages.pages();
    }
};

// The texts and prices follow from the index, so tests can work them out: item 13 of "rice" has
// the id "rice-13", the name "rice 13" and the price 113.
Item itemOf(const QString& word, int i)
{
    return { QStringLiteral("%1-%2").arg(word).arg(i), QStringLiteral("%1 %2").arg(word).arg(i), 100 + i, false };
}

SharedPages<Item>::Page pageOf(const QString& word, int page, int total)
{
    std::vector<Item> items;
    // The upper bound cuts the last page short: of 25 items, page 2 holds 20 to 24, and a page
    // past the end is empty.
    for (int i = page * kPage; i < std::min(total, (page + 1) * kPage); ++i)
        items.push_back(itemOf(word, i));
    return std::make_shared<const std::vector<Item>>(std::move(items));
}

class CatalogueNotifier final : public state::Notifier<Catalogue> {
public:
    Catalogue build(state::Ref&) override { return search(QStringLiteral("rice"), 25); }
    static Catalogue search(const QString& word, int total)
    {
        Catalogue c { word, total, {} };
        c.pages.append(pageOf(word, 0, total));
        return c;
    }
    // The number of pages held is also the index of the next one. The end is not checked here,
    // since the model only asks while hasMoreOf says there is more.
    void more()
    {
        Catalogue next = state();
        next.pages.append(pageOf(next.word, int(next.pages.pages().size()), next.total));
        setState(std::move(next));
    }
    void find(const QString& word, int total) { setState(search(word, total)); }
    // Item `row` gets another price: only its page is made again.
    void reprice(int row, int price)
    {
        Catalogue next { state().word, state().total, {} };
        for (size_t p = 0; p < state().pages.pages().size(); ++p) {
            const auto& page = state().pages.pages()[p];
            const int64_t start = state().pages.pageStart(p);
            // For row 13 the second page matches, with start 10, and its item 3 is changed in a
            // copy, because shared pages are const.
            if (row >= start && row < start + int64_t(page->size())) {
                std::vector<Item> copy = *page;
                copy[size_t(row - start)].price = price;
                next.pages.append(std::move(copy));
            } else {
                // The same pointer is passed on, so this page still compares equal to the one in
                // the old state.
                next.pages.append(page);
            }
        }
        setState(std::move(next));
    }
    void makeTall(int row)
    {
        Catalogue next { state().word, state().total, {} };
        for (size_t p = 0; p < state().pages.pages().size(); ++p) {
            std::vector<Item> copy = *state().pages.pages()[p];
            // Rows made tall earlier stay tall. Unlike reprice, this copies every page, so each
            // one is a new pointer although only one item differs.
            for (size_t i = 0; i < copy.size(); ++i)
                copy[i].tall = copy[i].tall || int64_t(i) + state().pages.pageStart(p) == row;
            next.pages.append(std::move(copy));
        }
        setState(std::move(next));
    }
};

const state::NotifierProvider<CatalogueNotifier> catalogueProvider(
    state::ProviderOptions { .name = "catalogueProvider" });

bool hasMoreOf(const Catalogue& c)
{
    return c.pages.size() < c.total;
}

// The model of the catalogue, as a screen makes it: it follows the provider and asks its
// notifier for the next page.
class CatalogueModel final : public PagedItemsModel<Item> {
public:
    explicit CatalogueModel(state::ProviderContainer& container)
        : m_container(container)
        , m_subscriber(container, [this] { refresh(); })
    {
        // Watching brings later changes to refresh. The direct call after it fills the model at
        // once, so a test can read ten rows right after construction.
        m_subscriber.watch(catalogueProvider);
        refresh();
    }

protected:
    QVariant itemData(const Item& item, int, int role) const override
    {
        if (role == Qt::DisplayRole)
            return item.name;
        // Differs from the display text by the price, which lets tests see a new price and tell
        // which of the two texts the screen reader gets.
        if (role == Qt::AccessibleTextRole)
            return item.name + QStringLiteral(", ") + QString::number(item.price);
        return {};
    }
    // Nothing is returned here: the page reaches the model through the provider's change, which
    // calls refresh.
    void requestMore() override { m_container.notifier(catalogueProvider).more(); }

private:
    void refresh()
    {
        const Catalogue c = m_container.read(catalogueProvider);
        // The search word goes along as the identity of the list: more pages under the same word
        // extend it, while another word resets the model.
        setRows(c.word, c.pages, hasMoreOf(c), false);
    }

    // Held by reference, so the container must outlive the model. The subscriber is declared after
    // it and is destroyed first.
    state::ProviderContainer& m_container;
    ProviderSubscriber m_subscriber;
};

// Tall items are twice as high.
class TallDelegate final : public ListItemDelegate {
public:
    using ListItemDelegate::ListItemDelegate;

protected:
    double itemHeight(ListForm form, const QModelIndex& index, double width) const override
    {
        // The cast is unchecked, so this delegate fits only a view whose model is a CatalogueModel
        // itself, with no proxy in between.
        const auto* model = static_cast<const CatalogueModel*>(index.model());
        const bool tall = model->itemAt(index.row())->tall;
        return ListItemDelegate::itemHeight(form, index, width) * (tall ? 2 : 1) * factor;
    }

public:
    // Changing this tells the view nothing. The test that sets it emits sizeHintChanged
    // afterwards.
    double factor = 1;
};

struct Fixture {
    explicit Fixture(const TarlexTheme& theme = TarlexTheme::light(), QSize size = { 400, 300 })
    {
        applyTheme(root, theme);
        root.resize(size);
        view = new AdaptiveListView(&root);
        view->setItemDelegate(new TallDelegate(view));
        view->setGeometry(root.rect());
        view->setModel(&model);
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // root takes the view and its delegate with it before the model goes, and the model goes
    // before the container it refers to.
    state::ProviderContainer container {};
    CatalogueModel model { container };
    QWidget root;
    AdaptiveListView* view = nullptr;
};

TEST(PagedListModel, FetchMoreAppendsAPageAndStopsAtTheEnd)
{
    state::ProviderContainer container;
    CatalogueModel model(container);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_EQ(model.rowCount(), 10);
    ASSERT_TRUE(model.canFetchMore({}));

    // Asked twice while the page is on its way: one request.
    model.fetchMore({});
    // While a request is open the model says it cannot fetch, and the second call below adds
    // nothing to the count.
    EXPECT_FALSE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.pageRequests(), 1);
    test::drainEvents();
    EXPECT_EQ(model.rowCount(), 20);
    ASSERT_EQ(inserted.size(), 1);
    // The signal's arguments are the parent, the first row and the last row, both ends included,
    // so the second page is 10 to 19.
    EXPECT_EQ(inserted[0][1].toInt(), 10);
    EXPECT_EQ(inserted[0][2].toInt(), 19);
    EXPECT_EQ(model.index(19).data().toString(), QStringLiteral("rice 19"));

    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    test::drainEvents();
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_FALSE(model.canFetchMore({}));
    model.fetchMore({});
    test::drainEvents();
    // Two requests cover the 25 items, because the provider starts with the first page loaded. The
    // call at the end of the list is not counted.
    EXPECT_EQ(model.pageRequests(), 2);
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_EQ(resets.size(), 0);
}

TEST(PagedListModel, KeepsTheModelRulesWhilePaging)
{
    state::ProviderContainer container;
    CatalogueModel model(container);
    // The tester asks for the next page itself, as a view does, and checks every change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    test::drainEvents();
    // The test has not fetched anything yet, so the rows beyond the first ten come from the
    // tester's own request.
    EXPECT_GT(model.rowCount(), 10);
    while (model.canFetchMore({})) {
        model.fetchMore({});
        test::drainEvents();
    }
    EXPECT_EQ(model.rowCount(), 25);
    container.notifier(catalogueProvider).reprice(3, 1);
    container.notifier(catalogueProvider).find(QStringLiteral("tea"), 5);
    test::drainEvents();
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(PagedListModel, AChangedRowIsReportedInPlaceAndANewSearchResets)
{
    state::ProviderContainer container;
    CatalogueModel model(container);
    model.fetchMore({});
    test::drainEvents();
    ASSERT_EQ(model.rowCount(), 20);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A model reset invalidates persistent indexes, so this one shows that row 15 lived through
    // the change of its neighbour.
    const QPersistentModelIndex kept = model.index(15);

    container.notifier(catalogueProvider).reprice(13, 999);
    test::drainEvents();
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size() + removed.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    // The whole page of rows 10 to 19 was made again, yet only row 13 may be reported, as both the
    // first and the last changed row.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 13);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 13);
    EXPECT_EQ(model.index(13).data(Qt::AccessibleTextRole).toString(), QStringLiteral("rice 13, 999"));
    EXPECT_TRUE(kept.isValid());

    // Another word is another list.
    container.notifier(catalogueProvider).find(QStringLiteral("tea"), 5);
    test::drainEvents();
    EXPECT_EQ(resets.size(), 1);
    // Still the one change from before: the new search is told by the reset alone.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("tea 0"));
}

TEST(PagedListModel, RowRangesJoinNeighbours)
{
    // The input is unsorted and has 4 twice. Ranges include both ends, so a single row such as 7
    // becomes { 7, 7 }.
    EXPECT_EQ(rowRangesOf({ 7, 3, 4, 5, 9, 4 }), (RowRanges { { 3, 5 }, { 7, 7 }, { 9, 9 } }));
    EXPECT_TRUE(rowRangesOf({}).empty());
}

TEST(ListLayoutRule, FormAndColumnsByWidth)
{
    const ListLayoutRule rule { .rowsFrom = 600, .minCardWidth = 160, .minRowWidth = 280 };
    struct Case {
        double width;
        ListForm form;
        int columns;
    };
    // The widths 599 and 600 lie on either side of rowsFrom, which itself already gives rows. At
    // 150 not even one card of 160 fits, but one column remains.
    for (const Case& c : { Case { 150, ListForm::cards, 1 }, Case { 400, ListForm::cards, 2 },
             Case { 599, ListForm::cards, 3 }, Case { 600, ListForm::rows, 2 }, Case { 1300, ListForm::rows, 4 } }) {
        SCOPED_TRACE(c.width);
        const ListLayout layout = rule.at(c.width);
        EXPECT_EQ(layout.form, c.form);
        EXPECT_EQ(layout.columns, c.columns);
        // The 24 comes off the width once and a gap of 8 between neighbours. At 400 with two
        // columns that leaves (400 - 24 - 8) / 2 = 184.
        EXPECT_DOUBLE_EQ(layout.cellWidth, (c.width - 24 - (c.columns - 1) * 8) / c.columns);
    }
    ListLayoutRule fixed = rule;
    // The fixed form wins over the width, which would give rows at 1300. Seven cards of 160 would
    // fit there, so the five columns come from the limit.
    fixed.fixedForm = ListForm::cards;
    fixed.maxColumns = 5;
    EXPECT_EQ(fixed.at(1300).form, ListForm::cards);
    EXPECT_EQ(fixed.at(1300).columns, 5);
}

// Three columns, rows of 50, 90 and 50 with gaps of 8.
TEST(GridRows, RowStartsAndLookups)
{
    GridRows rows;
    rows.reset(3, 8);
    rows.setItemCount(7);
    ASSERT_EQ(rows.rowCount(), 3);
    for (const auto& [row, height] : { std::pair { 0, 50.0 }, { 1, 90.0 }, { 2, 50.0 } })
        rows.setHeight(row, height);
    // Each start adds the height before it and a gap: 50 + 8 = 58, then 58 + 90 + 8 = 156. Row 3
    // is one past the last and may be asked too.
    struct StartCase {
        int64_t row;
        double start;
    } starts[] = { { 0, 0 }, { 1, 58 }, { 2, 156 }, { 3, 214 } };
    for (const StartCase& c : starts) {
        SCOPED_TRACE(c.row);
        EXPECT_DOUBLE_EQ(rows.start(c.row), c.start);
    }
    // A gap belongs to the row above it, so 53 is still row 0 and row 1 begins exactly at 58.
    // Offsets above the top count as the first row.
    struct RowCase {
        const char* name;
        double offset;
        int64_t row;
    } cases[] = {
        { "above the top", -5, 0 },
        { "inside the first row", 10, 0 },
        { "in the gap after the first row", 53, 0 },
        { "at the second row's start", 58, 1 },
        { "inside the tall row", 140, 1 },
        { "last row", 160, 2 },
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.rowAt(c.offset), c.row);
    }
    // No gap follows the last row, so this is 8 less than the start of row 3.
    EXPECT_DOUBLE_EQ(rows.extent(), 206) << "three rows: 156 + 50";

    // A row made taller moves the rows after it; one more item starts a row.
    rows.setHeight(0, 60);
    EXPECT_DOUBLE_EQ(rows.start(2), 166);
    // Ten items in three columns need a fourth row. It starts at 224, the former 214 plus the 10
    // that row 0 grew.
    rows.setItemCount(10);
    rows.setHeight(3, 40);
    EXPECT_DOUBLE_EQ(rows.extent(), 224 + 40);
    rows.setItemCount(0);
    // With no rows there is nothing to clamp to, so callers must expect -1.
    EXPECT_EQ(rows.rowAt(10), -1);
    EXPECT_DOUBLE_EQ(rows.extent(), 0);
}

TEST(ListLayoutRule, CellsFillTheWidthAndNeverGetANegativeWidth)
{
    const ListLayoutRule rule { .fixedForm = ListForm::cards, .minCardWidth = 100, .maxColumns = 4 };
    // An exact fit: 340 - 24 = 316 is three cards of 100 and two gaps of 8, so a pixel less would
    // lose a column.
    EXPECT_EQ(rule.at(340).columns, 3);
    EXPECT_DOUBLE_EQ(rule.at(340).cellWidth, 100);
    EXPECT_EQ(rule.at(5).columns, 1);
    // Here 5 - 24 is negative, and the cell width stops at 0.
    EXPECT_DOUBLE_EQ(rule.at(5).cellWidth, 0);
}

TEST(AdaptiveListView, SwitchesBetweenCardsAndRowsByWidthInBothDirections)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        Fixture f;
        f.root.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        f.view->setLayoutRule({ .rowsFrom = 600, .minCardWidth = 160 });
        f.root.show();
        QSignalSpy switched(f.view, &AdaptiveListView::listLayoutChanged);
        EXPECT_EQ(f.view->listLayout().form, ListForm::cards);
        ASSERT_EQ(f.view->listLayout().columns, 2);
        const QRect first = f.view->visualRect(f.model.index(0));
        const QRect second = f.view->visualRect(f.model.index(1));
        const QRect third = f.view->visualRect(f.model.index(2));
        EXPECT_EQ(first.top(), second.top());
        // One check for both directions: the second cell lies left of the first exactly when the
        // layout is right to left.
        EXPECT_EQ(rtl, second.right() < first.left());
        EXPECT_EQ(third.left(), first.left());
        EXPECT_GT(third.top(), first.bottom());
        EXPECT_EQ(f.view->indexAt(second.center()), f.model.index(1));

        f.root.resize(800, 300);
        f.view->setGeometry(f.root.rect());
        EXPECT_EQ(f.view->listLayout().form, ListForm::rows);
        EXPECT_EQ(f.view->listLayout().columns, 1);
        // The spy was made after the view was shown, so it counts just the switch from cards to
        // rows.
        EXPECT_EQ(switched.size(), 1);
        const QRect row0 = f.view->visualRect(f.model.index(0));
        const QRect row1 = f.view->visualRect(f.model.index(1));
        EXPECT_EQ(row0.left(), row1.left());
        // QRect::bottom() is the last pixel inside the rectangle, so 1 leads to the first pixel
        // below it and 8 is the gap.
        EXPECT_EQ(row1.top(), row0.bottom() + 1 + 8);
        EXPECT_EQ(row0.height(), ListItemDelegate::kMinRowHeight);
    }
}

TEST(AdaptiveListView, AGridRowIsAsTallAsItsTallestCellAndFollowsChanges)
{
    Fixture f;
    f.view->setLayoutRule({ .fixedForm = ListForm::cards, .minCardWidth = 160 });
    f.root.show();
    ASSERT_EQ(f.view->listLayout().columns, 2);
    const int plain = f.view->visualRect(f.model.index(2)).height();
    // With two columns, items 2 and 3 share a grid row. Item 2 is not tall itself but must grow
    // with its neighbour, and item 4 below must move down.
    f.container.notifier(catalogueProvider).makeTall(3);
    test::drainEvents();
    EXPECT_EQ(f.view->visualRect(f.model.index(2)).height(), 2 * plain);
    EXPECT_EQ(f.view->visualRect(f.model.index(3)).height(), 2 * plain);
    EXPECT_EQ(f.view->visualRect(f.model.index(4)).top(), f.view->visualRect(f.model.index(2)).bottom() + 1 + 8);
}

// Heights kept for a width must not outlive the rows they were measured from: a change of
// the rows and a delegate that says its sizes changed each measure again, at the view's own
// width and at any other the page asks about.
TEST(AdaptiveListView, KeptHeightsFollowTheRowsAndTheDelegate)
{
    Fixture f;
    f.view->setFitsRows(true);
    f.root.show();
    test::drainEvents();
    const int own = f.view->viewport()->width();
    // A width the view is not laid out at, so its height has to be measured apart from the visible
    // layout.
    const int other = own - 40;
    const int plain = f.view->visualRect(f.model.index(0)).height();
    ASSERT_GT(plain, 0);
    const int ownHeight = f.view->heightForWidth(f.view->width());
    const int otherHeight = f.view->heightForWidth(other);
    // Asked again, the same.
    EXPECT_EQ(f.view->heightForWidth(other), otherHeight);

    f.container.notifier(catalogueProvider).makeTall(3);
    test::drainEvents();
    EXPECT_EQ(f.view->visualRect(f.model.index(3)).height(), 2 * plain);
    // Item 3 went from plain to twice plain, so the total grows by exactly one plain height, here
    // and at the other width.
    EXPECT_EQ(f.view->heightForWidth(f.view->width()), ownHeight + plain);
    EXPECT_EQ(f.view->heightForWidth(other), otherHeight + plain);

    // The delegate's own measure changes: every row taller once it says so.
    auto* delegate = new TallDelegate(f.view);
    f.view->setItemDelegate(delegate);
    test::drainEvents();
    const int afterTall = f.view->heightForWidth(other);
    delegate->factor = 2;
    // An invalid index names no single row, so every kept height has to be measured again.
    Q_EMIT delegate->sizeHintChanged(QModelIndex());
    test::drainEvents();
    EXPECT_EQ(f.view->visualRect(f.model.index(0)).height(), 2 * plain);
    EXPECT_GT(f.view->heightForWidth(other), afterTall);
    // The left side of the comparison must exceed the height from before the delegate changed,
    // which already had item 3 doubled.
    EXPECT_GT(f.view->heightForWidth(f.view->width()), ownHeight + plain);
}

TEST(AdaptiveListView, PagesInAsItScrollsAndPaintsOnlyWhatIsInView)
{
    Fixture f;
    f.container.notifier(catalogueProvider).find(QStringLiteral("salt"), 1000);
    f.view->setLayoutRule({ .fixedForm = ListForm::rows });
    f.root.show();
    test::drainEvents();
    // Pages load until the end is more than one and a half viewports away.
    const int first = f.model.rowCount();
    EXPECT_GT(first, 10);
    EXPECT_LT(first, 40);
    const auto [from, count] = f.view->itemsInView();
    EXPECT_EQ(from, 0);
    // A row of 48 and its gap of 8 take 56, so 300 pixels hold five whole steps, and one more item
    // may be partly in view.
    EXPECT_LE(count, 300 / (48 + 8) + 1);

    QScrollBar* bar = f.view->verticalScrollBar();
    // Each new page moves the maximum further down, so every step jumps to the end again. The
    // limit on steps makes a list that stops loading fail instead of running forever.
    for (int step = 0; step < 2000 && f.model.rowCount() < 1000; ++step) {
        bar->setValue(bar->maximum());
        test::drainEvents();
    }
    EXPECT_EQ(f.model.rowCount(), 1000);
    EXPECT_FALSE(f.model.canFetchMore({}));
    bar->setValue(bar->maximum());
    EXPECT_EQ(f.view->itemsInView().first + f.view->itemsInView().second, 1000);
    // A thousand items are 100 pages, and the search itself brought the first.
    EXPECT_EQ(f.model.pageRequests(), 99);
}

TEST(AdaptiveListView, KeysMoveByCellsAndRowsMirroredInRightToLeft)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        Fixture f;
        f.root.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        f.view->setLayoutRule({ .fixedForm = ListForm::cards, .minCardWidth = 160 });
        f.root.show();
        f.view->setFocus();
        f.view->setCurrentIndex(f.model.index(0));
        QTest::keyClick(f.view, Qt::Key_Down);
        // Two columns make Down a step of two items, from 0 to 2. The sideways key then moves to
        // 3, and in right to left that is the left key.
        EXPECT_EQ(f.view->currentIndex().row(), 2);
        QTest::keyClick(f.view, rtl ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(f.view->currentIndex().row(), 3);
        QTest::keyClick(f.view, Qt::Key_End);
        EXPECT_EQ(f.view->currentIndex().row(), f.model.rowCount() - 1);
        QTest::keyClick(f.view, Qt::Key_Home);
        EXPECT_EQ(f.view->currentIndex().row(), 0);
    }
}

TEST(AdaptiveListView, TheScreenReaderFindsEveryItemWithItsName)
{
    Fixture f;
    f.view->setLayoutRule({ .fixedForm = ListForm::rows });
    f.root.show();
    test::drainEvents();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.view);
    ASSERT_NE(list, nullptr);
    // Every loaded row counts as a child, including those scrolled out of view.
    ASSERT_EQ(list->childCount(), f.model.rowCount());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr);
        // The price in the name shows that it comes from the accessible text role and not from the
        // display text.
        EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("rice %1, %2").arg(i).arg(100 + i)) << i;
    }
}

// The card surface, or the row's divider, in the theme's colours, at the item's side.
TEST(ListItemDelegate, PaintsTheThemesSurfaceInBothDirections)
{
    for (const bool dark : { false, true }) {
        for (const bool rtl : { false, true }) {
            SCOPED_TRACE(::testing::Message() << "dark " << dark << " rtl " << rtl);
            // The theme is told the direction as well as the widget, so both agree in each of the
            // four combinations.
            const TarlexTheme theme = TarlexTheme::build(dark ? TarlexSurface::dark : TarlexSurface::light, rtl);
            Fixture f(theme);
            f.root.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            f.view->setLayoutRule({ .rowsFrom = 600, .minCardWidth = 160 });
            f.root.show();
            const QImage cards = f.view->viewport()->grab().toImage();
            const QRect card = f.view->visualRect(f.model.index(0));
            // Inside the card below its text, and in the gap beside it.
            const QPoint start(rtl ? card.right() - 14 : card.left() + 14, card.bottom() - 6);
            EXPECT_EQ(cards.pixelColor(start), theme.palette().card);
            const QPoint outside(rtl ? card.right() + 4 : card.left() - 4, card.center().y());
            // The gap must differ from the card colour, otherwise the check inside the card would
            // also pass on a view painted in one colour.
            EXPECT_NE(cards.pixelColor(outside), theme.palette().card);

            f.root.resize(800, 300);
            f.view->setGeometry(f.root.rect());
            // The earlier picture shows the cards, so the viewport is grabbed again after the
            // resize has switched the view to rows.
            const QImage rows = f.view->viewport()->grab().toImage();
            const QRect row = f.view->visualRect(f.model.index(0));
            // The divider is the lowest pixel line inside the row's own rectangle, not part of the
            // gap below.
            EXPECT_EQ(rows.pixelColor(row.left() + 4, row.bottom()), theme.palette().border);
        }
    }
}

} // namespace

} // namespace adaptive_list_test
