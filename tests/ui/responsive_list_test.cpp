/*
 * Tests the product list in its two forms, the view that makeResponsiveList builds as a whole and
 * the segments of responsiveSliverList, which build their rows lazily once the list is long
 * enough. Both switch from cards to a table at a width of 600. The rows come from products(),
 * whose texts follow from the index, so the expected values can be worked out. The pager is tested
 * alone and as the end of a list, and LazyPage puts a long list into a scrolling page with
 * keyboard control.
 */
#include "l10n/app_locale.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/lazy_list.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/sliver_page.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace responsive_list_test {

namespace {

using namespace tarlex::ui;

struct Product {
    QString name;
    QString price;
    QString stock;
    QString sold;
};

// The label belongs to the parent it is given. Plain text keeps a value with markup characters in
// it from being read as rich text.
QWidget* text(QWidget& parent, const QString& value)
{
    auto* label = new QLabel(value, &parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each column has a title, a function that builds its cell, a share of the width and whether it is
// numeric. Price is the first numeric one, so the cards show it beside the name.
std::vector<ListColumn<Product>> productColumns()
{
    return {
        { QStringLiteral("Name"), [](QWidget& p, const Product& item) { return text(p, item.name); }, 5, false },
        { QStringLiteral("Price"), [](QWidget& p, const Product& item) { return text(p, item.price); }, 2, true },
        { QStringLiteral("Stock"), [](QWidget& p, const Product& item) { return text(p, item.stock); }, 2, true },
        { QStringLiteral("Sold"), [](QWidget& p, const Product& item) { return text(p, item.sold); }, 2, true },
    };
}

// Index 0 gives "Rice 1 kg", "2,250", 40 and 0, and index 1 gives "Rice 2 kg", "3,250", 39 and 3.
// The names are unique, which LazyPage needs to tell the rows apart. The stock drops below zero
// from index 41 on, which does no harm as it is only shown as text.
std::vector<Product> products(int count)
{
    std::vector<Product> list;
    for (int i = 0; i < count; ++i) {
        list.push_back({ QStringLiteral("Rice %1 kg").arg(i + 1), QStringLiteral("%1,250").arg(i + 2),
            QString::number(40 - i), QString::number(i * 3) });
    }
    return list;
}

std::unique_ptr<QWidget> themedRoot(const TarlexTheme& theme = TarlexTheme::light())
{
    auto root = std::make_unique<QWidget>();
    applyTheme(*root, theme);
    return root;
}

// Pages count from 1, and a number outside is pulled to the nearest end. The page count rounds up,
// so 51 items at 50 a page take 2, and an empty list still has one page.
TEST(Pager, Arithmetic)
{
    EXPECT_EQ(clampPage(0, 5), 1);
    EXPECT_EQ(clampPage(7, 5), 5);
    EXPECT_EQ(clampPage(3, 5), 3);
    EXPECT_EQ(pageCountOf(0, 50), 1);
    EXPECT_EQ(pageCountOf(50, 50), 1);
    EXPECT_EQ(pageCountOf(51, 50), 2);
}

TEST(Pager, ButtonsByPageAndDirection)
{
    auto root = themedRoot();
    // The pagers are on the stack with the root as their parent. Being declared after it they are
    // destroyed first and leave its list of children. In the other order the root would try to
    // delete them.
    Pager single(1, 1, {}, root.get());
    // With a single page there is nothing to turn, so the pager makes no buttons and takes up no
    // height.
    EXPECT_EQ(single.previousButton(), nullptr);
    EXPECT_EQ(single.height(), 0);

    // The callback gets the page to go to, not the one shown: next on page 1 asks for 2, and so
    // does previous on page 3.
    int asked = 0;
    Pager first(
        1, 3, [&](int page) { asked = page; }, root.get());
    EXPECT_FALSE(first.previousButton()->isEnabled());
    EXPECT_TRUE(first.nextButton()->isEnabled());
    EXPECT_EQ(first.positionLabel()->text(), QStringLiteral("Page 1 of 3"));
    first.nextButton()->click();
    EXPECT_EQ(asked, 2);
    Pager last(
        3, 3, [&](int page) { asked = page; }, root.get());
    EXPECT_FALSE(last.nextButton()->isEnabled());
    last.previousButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(last.nextButton()->text().startsWith(QStringLiteral("Next")));

    // In Arabic the arrows swap so that each still points the way the reading goes. startsWith and
    // endsWith look at the order of the characters in the string, which is the same in both
    // directions, and not at their place on the screen.
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        auto themed
            = themedRoot(TarlexTheme::forLocale(TarlexSurface::light, tarlex::AppLocale::fromTag(rtl ? u"ar" : u"en")));
        Pager pager(2, 3, {}, themed.get());
        const QString start = iconText(rtl ? icons::chevronRight.codePoint : icons::chevronLeft.codePoint);
        const QString end = iconText(rtl ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint);
        EXPECT_TRUE(pager.previousButton()->text().startsWith(start));
        EXPECT_TRUE(pager.nextButton()->text().endsWith(end));
    }
}

// The first column is the headline and the first numeric one stands beside it. The others become
// detail rows in their order, so A, B, C, D with B numeric gives 1 and { 2, 3 }. Without a numeric
// column the value is -1 and all but the first are details.
TEST(ResponsiveList, CardPlanTakesTheFirstNumericColumnIntoTheHeadline)
{
    const CardPlan withNumbers = cardPlan({ { QStringLiteral("A"), 5, false }, { QStringLiteral("B"), 2, true },
        { QStringLiteral("C"), 2, true }, { QStringLiteral("D"), 2, true } });
    EXPECT_EQ(withNumbers.headlineValue, 1);
    EXPECT_EQ(withNumbers.detailRows, (std::vector<int> { 2, 3 }));
    const CardPlan plain = cardPlan(
        { { QStringLiteral("A"), 5, false }, { QStringLiteral("B"), 2, false }, { QStringLiteral("C"), 2, false } });
    EXPECT_EQ(plain.headlineValue, -1);
    EXPECT_EQ(plain.detailRows, (std::vector<int> { 1, 2 }));
}

TEST(ResponsiveList, CardsBelow600AndATableFrom600)
{
    // The two widths on either side of the switch.
    for (const int width : { 599, 600 }) {
        SCOPED_TRACE(width);
        auto root = themedRoot();
        ResponsiveListView* list = makeResponsiveList(products(3), productColumns(), nullptr, {}, root.get());
        list->setGeometry(0, 0, width, 600);
        root->resize(width, 600);
        root->show();
        EXPECT_EQ(list->showsCards(), width < 600);
        if (list->showsCards()) {
            const QWidget* card = list->findChild<QWidget*>(QStringLiteral("list-card-0"));
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("card-headline"))->text(), QStringLiteral("Rice 1 kg"));
            EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("card-headline-value"))->text(), QStringLiteral("2,250"));
            QStringList labels;
            for (const QLabel* label : card->findChildren<QLabel*>(QStringLiteral("card-label"))) {
                labels << label->text();
            }
            // Name and Price are already in the headline, so they must not come again among the
            // labelled rows.
            EXPECT_EQ(labels, (QStringList { QStringLiteral("Stock"), QStringLiteral("Sold") }));
        } else {
            const QWidget* header = list->findChild<QWidget*>(QStringLiteral("list-header"));
            ASSERT_NE(header, nullptr);
            // These are lower limits, not exact heights, since the font may make a line taller.
            EXPECT_GE(header->height(), 44);
            const QWidget* row = list->findChild<QWidget*>(QStringLiteral("list-row-0"));
            EXPECT_GE(row->height(), 48);
        }
        tarlex::testing::saveScreenGrab(*root, QStringLiteral("list-%1").arg(width));
    }
}

// A column starts at the same place in the header and in every row, whatever its cells hold:
// a long two-line name and a short badge do not push the next columns along.
TEST(ResponsiveList, ColumnsLineUpWithTheirHeadersWhateverTheCellsHold)
{
    // Lining up has to hold in both directions, because right to left places the columns from the
    // other edge.
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        auto root = themedRoot();
        root->setLayoutDirection(direction);
        // A fresh copy for each direction, whose first and last cells are replaced below by
        // contents of very different sizes.
        std::vector<ListColumn<Product>> columns = productColumns();
        columns[0].cell = [](QWidget& p, const Product& item) {
            auto* box = new QWidget(&p);
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->addWidget(text(*box, item.name + QStringLiteral(" · 08:00–16:30, a long day")));
            lines->addWidget(text(*box, QStringLiteral("Sam · Till 1")));
            return box;
        };
        columns[3].cell = [](QWidget& p, const Product&) {
            auto* badge = new QPushButton(QStringLiteral("Running"), &p);
            return badge;
        };
        ResponsiveListView* list = makeResponsiveList(products(2), columns, nullptr, {}, root.get());
        list->setGeometry(0, 0, 900, 400);
        root->resize(900, 400);
        root->show();
        // The positions are compared next, so the layout has to be finished by then.
        tarlex::test::drainEvents();
        const QWidget* header = list->findChild<QWidget*>(QStringLiteral("list-header"));
        const QWidget* row = list->findChild<QWidget*>(QStringLiteral("list-row-1"));
        ASSERT_NE(header, nullptr);
        ASSERT_NE(row, nullptr);
        // The lines' direct children are their columns, in order.
        const QList<QWidget*> heads = header->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        const QList<QWidget*> cells = row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(heads.size(), 4);
        ASSERT_EQ(cells.size(), 4);
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            // The header and the row have different parents, so their own x values cannot be
            // compared. Mapping both to the root puts them into one coordinate system.
            EXPECT_EQ(heads[c]->mapTo(root.get(), QPoint()).x(), cells[c]->mapTo(root.get(), QPoint()).x());
            EXPECT_EQ(heads[c]->width(), cells[c]->width());
        }
        // A cell that may grow fills its column, so that its own lines elide at the column's
        // end rather than crowd each other.
        const QList<QWidget*> inFirst = cells[0]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(inFirst.size(), 1);
        // The cell's widget takes the whole column except for 12, so the width follows the column
        // and not the text.
        EXPECT_EQ(inFirst[0]->width(), cells[0]->contentsRect().width() - 12);
        // The shares follow the flex: 5, 2, 2, 2 of the width between the line's margins.
        EXPECT_NEAR(double(heads[0]->width()) / heads[1]->width(), 2.5, 0.1);
    }
}

TEST(ResponsiveList, TapsReachTheCallbackOnlyWhenThereIsOne)
{
    auto root = themedRoot();
    std::optional<QString> tapped;
    ResponsiveListView* list = makeResponsiveList<Product>(
        products(2), productColumns(), nullptr, [&](const Product& item) { tapped = item.name; }, root.get());
    list->setGeometry(0, 0, 800, 400);
    root->resize(800, 400);
    root->show();
    QWidget* row = list->findChild<QWidget*>(QStringLiteral("list-row-1"));
    ASSERT_NE(row, nullptr);
    // Clicks near the row's corner and not at its centre, the default, so the row has to answer
    // over its whole area.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    // Row names count from 0, so list-row-1 is the second product.
    EXPECT_EQ(tapped, QStringLiteral("Rice 2 kg"));

    ResponsiveListView* plain = makeResponsiveList(products(2), productColumns(), nullptr, {}, root.get());
    plain->setGeometry(0, 0, 800, 400);
    // The root is already on the screen, and a child added to a visible parent stays hidden until
    // it is shown itself.
    plain->show();
    QWidget* quiet = plain->findChild<QWidget*>(QStringLiteral("list-row-1"));
    // A row that leads nowhere keeps the plain arrow, so it does not look as if it could be
    // clicked.
    EXPECT_EQ(quiet->cursor().shape(), Qt::ArrowCursor);
}

TEST(ResponsiveSliverList, EmptyFillsThePageAndAListEndsWithThePager)
{
    auto root = themedRoot();
    const auto columns = productColumns();
    // A list without items, used twice: with a widget for the empty state it gives one segment
    // that fills the page, and without one it gives no segment at all.
    auto none = std::make_shared<const std::vector<Product>>();
    const std::vector<QWidget*> empty = responsiveSliverList(*root, eraseList<Product>(none, columns, {}),
        { .empty = new QLabel(QStringLiteral("No products")), .pageCount = 1 });
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_NE(qobject_cast<KSliverFill*>(empty.front()), nullptr);
    EXPECT_TRUE(responsiveSliverList(*root, eraseList<Product>(none, columns, {}), {}).empty());

    // The list turns lazy from 80 items on, so 79 is the last count that is built as a whole.
    for (const int count : { 79, 80 }) {
        SCOPED_TRACE(count);
        auto items = std::make_shared<const std::vector<Product>>(products(count));
        const std::vector<QWidget*> segments = responsiveSliverList(
            *root, eraseList<Product>(items, columns, {}), { .page = 1, .pageCount = 2, .lazyFrom = 80 });
        ASSERT_EQ(segments.size(), 1u);
        // A property that was not set reads as false, so the comparison also holds for a segment
        // that does not carry it.
        EXPECT_EQ(segments.front()->property("tarlexLazy").toBool(), count >= 80);
        // The pager sits inside the one segment along with the list, in the lazy form as well as
        // in the other.
        EXPECT_NE(segments.front()->findChild<Pager*>(), nullptr);
    }
}

// A product list page whose list of `count` items is built lazily, inside a keyboard scope.
struct LazyPage {
    // The callbacks given to the page hold this, so the object has to stay at the address where it
    // was made.
    LazyPage(int count, QSize size, std::function<void(const Product&)> onTap = {})
        : window(std::make_unique<QWidget>())
        , items(std::make_shared<const std::vector<Product>>(products(count)))
    {
        applyTheme(*window, TarlexTheme::light());
        KSliverPage::Options options;
        options.title = QStringLiteral("Products");
        // The field is only created when the page calls this, which must have happened before the
        // focus is set on it further down.
        options.pinned = [this](QWidget& parent) {
            field = new QLineEdit(&parent);
            return field;
        };
        options.slivers = [this, onTap](QWidget& parent, const KPageLayout&) {
            // Tells the rows apart by something that stays the same when they are built again. The
            // name serves here because products() never repeats one.
            std::function<QVariant(const Product&)> identity = [](const Product& item) { return item.name; };
            return responsiveSliverList(parent, eraseList<Product>(items, productColumns(), onTap, identity),
                { .page = 1, .pageCount = 3, .lazyFrom = 80 });
        };
        page = new KSliverPage(std::move(options));
        // The page is made without a parent and handed to the scope, which in turn belongs to the
        // window.
        scope = new KeyboardListScope(page, window.get());
        scope->setGeometry(QRect(QPoint(0, 0), size));
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        // The keyboard tests send their keys to this field, so the scope has to act on them while
        // the focus stays in the field.
        field->setFocus(Qt::OtherFocusReason);
        // The second round handles what the first one posts in turn.
        tarlex::test::drainEvents();
        tarlex::test::drainEvents();
    }
    LazyResponsiveList* list() const { return page->findChild<LazyResponsiveList*>(); }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<const std::vector<Product>> items;
    // These three point into the window's tree of widgets and are not deleted here. They are valid
    // as long as the window is.
    KSliverPage* page = nullptr;
    KeyboardListScope* scope = nullptr;
    QLineEdit* field = nullptr;
};

TEST(ResponsiveSliverList, LongListsBuildOnlyTheRowsInView)
{
    LazyPage screen(500, { 1000, 700 });
    LazyResponsiveList* list = screen.list();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->showsCards());
    std::vector<int> built = list->builtRows();
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.front(), 0);
    // At 48 a row, 700 has room for about 14, so 40 leaves space for a margin of rows around the
    // view but not for building them all.
    EXPECT_LT(built.size(), 40u) << "a 700 high window shows about a dozen rows";
    // The list is as tall as all its rows, so the page scrolls through all of them.
    EXPECT_GE(list->height(), 500 * 48);
    // The furthest offset is the height of the content less that of the window: 24,000 - 700 =
    // 23,300 for the rows alone.
    EXPECT_GE(screen.page->maxScrollOffset(), 500 * 48 - 700);
    tarlex::testing::saveScreenGrab(*screen.window, QStringLiteral("lazy-list-table"));

    // With rows 48 high this is where row 300 would start, at 14,400. What stands above the list
    // and taller rows shift it a little, hence the loose limits of 250 and 350 below.
    screen.page->setScrollOffset(300 * 48);
    tarlex::test::drainEvents();
    built = list->builtRows();
    ASSERT_FALSE(built.empty());
    // The smallest index built is now above 250, so the rows from the top have been let go and do
    // not pile up while scrolling.
    EXPECT_GT(built.front(), 250);
    EXPECT_LT(built.back(), 350);
    QWidget* row = list->builtRow(300);
    ASSERT_NE(row, nullptr);
    // The scroll bar's parent serves as the visible area. A row that was built but placed outside
    // it would fail the checks on its top edge.
    const QWidget* viewport = screen.page->bar()->parentWidget();
    const int top = row->mapTo(viewport, QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top, viewport->height());
    // The row has to hold its cells, not just an empty frame.
    EXPECT_NE(row->findChild<QLabel*>(), nullptr);
}

TEST(ResponsiveSliverList, LongListsAreCardsBelow600AndATableFrom600)
{
    for (const int width : { 599, 600 }) {
        SCOPED_TRACE(width);
        auto root = themedRoot();
        auto items = std::make_shared<const std::vector<Product>>(products(100));
        const std::vector<QWidget*> segments
            = responsiveSliverList(*root, eraseList<Product>(items, productColumns(), {}), { .lazyFrom = 80 });
        // The segment wraps the lazy list, so the list is searched for among its children.
        ASSERT_EQ(segments.size(), 1u);
        auto* list = segments.front()->findChild<LazyResponsiveList*>();
        ASSERT_NE(list, nullptr);
        root->resize(width, 800);
        segments.front()->setGeometry(0, 0, width, 800);
        root->show();
        tarlex::test::drainEvents();
        EXPECT_EQ(list->showsCards(), width < 600);
        QWidget* first = list->builtRow(0);
        ASSERT_NE(first, nullptr);
        // builtRow returns the row in either form, and its name tells which of the two was built.
        EXPECT_EQ(first->objectName(), width < 600 ? QStringLiteral("list-card-0") : QStringLiteral("list-row-0"));
    }
}

TEST(ResponsiveSliverList, LongListRowsWorkFromTheKeyboard)
{
    std::vector<QString> opened;
    LazyPage screen(300, { 1000, 700 }, [&](const Product& item) { opened.push_back(item.name); });
    LazyResponsiveList* list = screen.list();
    ASSERT_NE(list, nullptr);
    // Nothing is highlighted at first, so Down goes to row 0 and Return opens that one, exactly
    // once.
    QTest::keyClick(screen.field, Qt::Key_Down);
    EXPECT_EQ(screen.scope->highlight(), 0);
    QTest::keyClick(screen.field, Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<QString> { QStringLiteral("Rice 1 kg") });

    // End reaches the last row built so far, which comes into view and builds the next ones.
    const int lastBuilt = list->builtRows().back();
    QTest::keyClick(screen.field, Qt::Key_End);
    EXPECT_EQ(screen.scope->highlight(), lastBuilt);
    tarlex::test::drainEvents();
    EXPECT_GT(list->builtRows().back(), lastBuilt);
    QTest::keyClick(screen.field, Qt::Key_Return);
    // The highlight is an index into the whole list, so Return has to open the item at that same
    // place even though rows have been built since.
    EXPECT_EQ(opened.back(), (*screen.items)[static_cast<size_t>(lastBuilt)].name);
    tarlex::testing::saveScreenGrab(*screen.window, QStringLiteral("lazy-list-keyboard"));
}

} // namespace

} // namespace responsive_list_test
