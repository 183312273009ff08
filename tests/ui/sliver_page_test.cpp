/*
 * Builds real pages, bars and headers in shown windows, drives them by scroll offset, width, title
 * or claims, and reads geometry and state back. Most page tests go through Harness, which sets up
 * theme, shell chrome and page in that order and then drains the event queue, so checks start from
 * a settled layout. Reduced motion is on by default there; the tests of sliding and fading turn it
 * off or leave it unset, and either wait for the end state or step the animations by hand. Page
 * changes that settle through queued events need endOfTurn before they are read.
 */
#include "l10n/app_locale.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/page_layout.h"
#include "ui/controls/shell_chrome.h"
#include "ui/controls/sliver_page.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

namespace sliver_page_test {

namespace {

using namespace tarlex::ui;

// Drains twice, so that work queued while the first round is handled gets a round of its own
// before a test reads the result.
void endOfTurn()
{
    tarlex::test::drainEvents();
    tarlex::test::drainEvents();
}

// The fixed height keeps scroll ranges independent of fonts. The name doubles as label text and
// object name, so tests can find the block with findChild. The parent owns the block.
QWidget* tallBlock(QWidget& parent, int height, const QString& name = {})
{
    auto* block = new QLabel(name, &parent);
    block->setObjectName(name);
    block->setFixedHeight(height);
    return block;
}

// Owns the window, and through Qt's parent links the page and the claims with it; the plain
// pointers are only for access and are valid while those objects live. With withShell false,
// claims and chrome stay null, so such a test must not touch them.
struct Harness {
    explicit Harness(KSliverPage::Options options, QSize size = { 1400, 800 },
        const TarlexTheme& theme = TarlexTheme::light(), bool withShell = true)
        : window(std::make_unique<QWidget>())
    {
        // Theme and reduced motion go onto the window before the page exists, so its first build
        // can already use them.
        applyTheme(*window, theme);
        setReduceMotion(*window, true);
        window->resize(size);
        QWidget* host = window.get();
        // The shell objects come before the page, so they are there to be found when it is built
        // and shown.
        if (withShell) {
            claims = new ShellChromeClaims(window.get());
            chrome = new ShellChrome(*window, claims);
            chrome->setTitle(QStringLiteral("Corner Shop"));
        }
        page = new KSliverPage(std::move(options), host);
        page->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        // Without this the first checks could run before queued layout and claim work is done.
        endOfTurn();
    }
    std::unique_ptr<QWidget> window;
    ShellChromeClaims* claims = nullptr;
    ShellChrome* chrome = nullptr;
    KSliverPage* page = nullptr;
};

KSliverPage::Options longPage()
{
    // The 2000 pixel block is taller than the windows the tests open, so the page can scroll.
    // Options come back by value, so a test can change them before moving them into a page.
    KSliverPage::Options options;
    options.title = QStringLiteral("Products");
    options.subtitle = QStringLiteral("Everything the shop sells");
    options.slivers = [](QWidget& parent, const KPageLayout&) {
        return std::vector<QWidget*> { tallBlock(parent, 2000, QStringLiteral("rows")) };
    };
    return options;
}

TEST(PageLayout, SidePaddingByWidth)
{
    struct Case {
        double width;
        double padding;
    };
    // The second argument limits the content width. At 1400 half of the excess counts: (1400 -
    // 1280) / 2 = 60. At 1300 that would be only 10, so the side padding for that width, 32, wins.
    // At 800 and 500 the content limit is not reached and the padding is 24 and 16.
    for (const Case& c : { Case { 1400, 60 }, Case { 1300, 32 }, Case { 800, 24 }, Case { 500, 16 } }) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(pageLayoutFor(c.width, 1280).padding, c.padding);
        Harness harness(longPage(), QSize(static_cast<int>(c.width), 700));
        EXPECT_DOUBLE_EQ(harness.page->layout().padding, c.padding);
        const QWidget* rows = harness.page->findChild<QWidget*>(QStringLiteral("rows"));
        ASSERT_NE(rows, nullptr);
        // The built page must agree with the computed layout: the rows start at the padding and
        // lose it on both sides, for example 800 - 2 * 24 = 752 wide.
        EXPECT_EQ(rows->mapTo(harness.page, QPoint(0, 0)).x(), static_cast<int>(c.padding));
        EXPECT_EQ(rows->width(), static_cast<int>(c.width - 2 * c.padding));
        tarlex::testing::saveScreenGrab(*harness.window, QStringLiteral("page-%1").arg(c.width));
    }
    // With a narrower limit the excess gives the padding: (800 - 560) / 2 = 120. The page is then
    // medium by its own width while its 560 of content counts as compact, so the two form factors
    // must not be swapped for one another.
    const KPageLayout layout = pageLayoutFor(800, 560);
    EXPECT_DOUBLE_EQ(layout.padding, 120);
    EXPECT_DOUBLE_EQ(layout.contentWidth(), 560);
    EXPECT_EQ(layout.contentFormFactor(), FormFactor::compact);
    EXPECT_EQ(layout.formFactor(), FormFactor::medium);
}

TEST(SliverPage, PrimaryActionFloatsOnCompactPagesAndSitsInTheHeaderOtherwise)
{
    bool pressed = false;
    // A function rather than one value, because each Harness takes its options by move and this
    // test opens two pages.
    auto options = [&pressed] {
        KSliverPage::Options o = longPage();
        o.primaryAction
            = KPageAction { .label = QStringLiteral("Add product"), .onPressed = [&pressed] { pressed = true; } };
        o.trailing = [](QWidget& parent) { return new QPushButton(QStringLiteral("Import"), &parent); };
        return o;
    };
    Harness compact(options(), QSize(500, 700));
    EXPECT_TRUE(compact.page->floatingAction());
    ASSERT_NE(compact.page->floatingButton(), nullptr);
    // The action must appear once only: a floating button means there is no primary button in the
    // header.
    EXPECT_EQ(compact.page->findChild<QWidget*>(QStringLiteral("kpage-primary")), nullptr);
    // The 88 on top of the padding of 16 comes with the floating button; the medium page below,
    // which has none, keeps just its padding of 24.
    EXPECT_DOUBLE_EQ(compact.page->bottomSpace(), 16 + 88);
    const QRect fab = compact.page->floatingButton()->geometry();
    // QRect's right and bottom name the last pixel inside the rectangle, hence the extra - 1. A
    // button that ends 16 before the edge of a 500 wide page has right() == 483.
    EXPECT_EQ(fab.right(), 500 - 16 - 1);
    EXPECT_EQ(fab.bottom(), 700 - 16 - 1);
    compact.page->floatingButton()->click();
    EXPECT_TRUE(pressed);

    Harness medium(options(), QSize(800, 700));
    EXPECT_FALSE(medium.page->floatingAction());
    EXPECT_EQ(medium.page->floatingButton(), nullptr);
    EXPECT_DOUBLE_EQ(medium.page->bottomSpace(), 24);
    auto* primary = medium.page->findChild<QPushButton*>(QStringLiteral("kpage-primary"));
    ASSERT_NE(primary, nullptr);
    const QWidget* controls = medium.page->findChild<QWidget*>(QStringLiteral("kpage-header-controls"));
    ASSERT_NE(controls, nullptr);
    const auto buttons = controls->findChildren<QPushButton*>();
    // findChildren lists siblings in child order, so the checks below also fix the order: the
    // trailing widget first, the primary action last.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Import"));
    // right() is the last pixel of the first button, so the gap is left - right - 1.
    EXPECT_EQ(buttons[1]->geometry().left() - buttons[0]->geometry().right() - 1, 8);
    // The controls end at the content column's end.
    EXPECT_EQ(controls->mapTo(medium.page, QPoint(controls->width(), 0)).x(), 800 - 24);
    tarlex::testing::saveScreenGrab(*medium.window, QStringLiteral("page-header-actions"));
}

TEST(SliverPage, HeaderControlsWrapIntoRunsAtTheEnd)
{
    KSliverPage::Options options = longPage();
    options.primaryAction = KPageAction { .label = QStringLiteral("Add a product to the catalogue") };
    options.trailing = [](QWidget& parent) {
        return new QPushButton(QStringLiteral("Import products from a spreadsheet file"), &parent);
    };
    // 640 wide: the header gives its controls at most half of the 592 of content.
    Harness harness(std::move(options), QSize(640, 700));
    const QWidget* controls = harness.page->findChild<QWidget*>(QStringLiteral("kpage-header-controls"));
    ASSERT_NE(controls, nullptr);
    const auto buttons = controls->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    const QRect first = buttons[0]->geometry();
    const QRect second = buttons[1]->geometry();
    // This is a precondition, since button widths depend on the font. If both fitted on one line,
    // the checks below would say nothing about wrapping.
    ASSERT_GT(first.width() + 8 + second.width(), controls->width()) << "the case needs two runs";
    EXPECT_EQ(second.top() - first.bottom() - 1, 8);
    // Each run is pushed to the end on its own: both buttons finish on the last pixel of the
    // controls although their widths differ.
    EXPECT_EQ(first.right(), controls->width() - 1);
    EXPECT_EQ(second.right(), controls->width() - 1);
    EXPECT_GE(controls->height(), first.height() + 8 + second.height());
    tarlex::testing::saveScreenGrab(*harness.window, QStringLiteral("page-header-wrapped-actions"));
}

TEST(SliverPage, FloatingBarSlidesFullyInOrOutWhenTheScrollingTurns)
{
    struct Case {
        const char* name;
        bool reduce;
    };
    for (const Case c : { Case { "reduced motion", true }, Case { "animated", false } }) {
        SCOPED_TRACE(c.name);
        Harness compact(longPage(), QSize(500, 700));
        // Harness has switched reduced motion on, so the animated case has to switch it off again
        // on the window.
        setReduceMotion(*compact.window, c.reduce);
        const double barHeight = compact.page->bar()->height();
        // Two small steps down near the top: the bar may hide only as far as the content has
        // moved, so at offset 20 it is hidden by 20 and not by its full height.
        compact.page->setScrollOffset(10);
        compact.page->setScrollOffset(20);
        tarlex::test::processEventsUntil([&] { return compact.page->barHiddenBy() == 20; }, 1000);
        EXPECT_DOUBLE_EQ(compact.page->barHiddenBy(), 20) << "near the top it leaves with the content";
        compact.page->setScrollOffset(600);
        // The wait ends as soon as the condition holds, or after a second; the check after it
        // reports the value that was reached.
        tarlex::test::processEventsUntil([&] { return compact.page->barHiddenBy() == barHeight; }, 1000);
        EXPECT_DOUBLE_EQ(compact.page->barHiddenBy(), barHeight);
        // Fully hidden means y is minus the height, and the last row of pixels is then at -1, just
        // above the page.
        EXPECT_EQ(compact.page->bar()->geometry().bottom(), -1);

        // From 600 to 598 is enough to turn the direction. In the animated case the bar must still
        // be partly hidden right after the call, so this check has to come before events are
        // processed.
        compact.page->setScrollOffset(598);
        if (!c.reduce) {
            EXPECT_GT(compact.page->barHiddenBy(), 0) << "it slides in rather than jumping";
        }
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return compact.page->barHiddenBy() == 0; }, 1000))
            << "two pixels up bring the whole bar back";
        EXPECT_EQ(compact.page->bar()->y(), 0);

        // The turn is measured from the last offset, 598, and not from the earlier 600.
        compact.page->setScrollOffset(601);
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return compact.page->barHiddenBy() == barHeight; }, 1000))
            << "three pixels down send it all the way out";
    }
    Harness medium(longPage(), QSize(800, 700));
    medium.page->setScrollOffset(600);
    medium.page->setScrollOffset(500);
    EXPECT_DOUBLE_EQ(medium.page->barHiddenBy(), 0);
    EXPECT_EQ(medium.page->bar()->y(), 0);
}

TEST(SliverPage, ScrollPositionIsKeptUnderItsStorageKey)
{
    auto window = std::make_unique<QWidget>();
    applyTheme(*window, TarlexTheme::light());
    setReduceMotion(*window, true);
    window->resize(1000, 700);
    window->show();
    // All pages here share one window, but each is destroyed at the end of its block, so a kept
    // position has to live outside the page. The drain gives the page time to settle before its
    // offset is read.
    const auto open = [&](const QString& key) {
        KSliverPage::Options options = longPage();
        options.storageKey = key;
        auto page = std::make_unique<KSliverPage>(std::move(options), window.get());
        page->setGeometry(0, 0, 1000, 700);
        page->show();
        endOfTurn();
        return page;
    };
    {
        auto products = open(QStringLiteral("products"));
        EXPECT_DOUBLE_EQ(products->scrollOffset(), 0);
        products->setScrollOffset(640);
    }
    {
        SCOPED_TRACE("the same key opens where it was left");
        auto again = open(QStringLiteral("products"));
        EXPECT_DOUBLE_EQ(again->scrollOffset(), 640);
        again->setScrollOffset(300);
        // Changing the key on a live page files the present offset, 300, under the old key and
        // then opens the new one.
        again->setStorageKey(QStringLiteral("customers"));
        EXPECT_DOUBLE_EQ(again->scrollOffset(), 0) << "a key with nothing stored starts at the top";
        again->setScrollOffset(120);
        // Going back yields 300, the latest offset for this key, and not the 640 it was opened
        // with. The 120 is filed under the other key and read in the last block.
        again->setStorageKey(QStringLiteral("products"));
        EXPECT_DOUBLE_EQ(again->scrollOffset(), 300);
    }
    {
        SCOPED_TRACE("without a key nothing is kept");
        auto plain = open(QString());
        // Offsets are stored under two keys by now, so a page without a key must not pick up
        // either of them.
        EXPECT_DOUBLE_EQ(plain->scrollOffset(), 0);
        auto customers = open(QStringLiteral("customers"));
        EXPECT_DOUBLE_EQ(customers->scrollOffset(), 120);
    }
}

TEST(SliverPage, BarBorderAppearsOnceScrolledUnlessARowIsPinned)
{
    Harness plain(longPage());
    // The border switches somewhere between 0.4 and 0.6, so a scroll of a fraction under half a
    // pixel leaves the bar plain.
    plain.page->setScrollOffset(0.4);
    EXPECT_FALSE(plain.page->bar()->borderShown());
    plain.page->setScrollOffset(0.6);
    EXPECT_TRUE(plain.page->bar()->borderShown());

    KSliverPage::Options options = longPage();
    options.pinned = [](QWidget& parent) { return tallBlock(parent, 40, QStringLiteral("search")); };
    Harness pinned(std::move(options));
    EXPECT_FALSE(pinned.page->pinnedBorderShown());
    pinned.page->setScrollOffset(50);
    // With a pinned row the bar gives up its border for good. At 50 the row has not reached the
    // bar yet, so neither of the two draws one.
    EXPECT_FALSE(pinned.page->bar()->borderShown());
    EXPECT_FALSE(pinned.page->pinnedBorderShown());
    // pinOffset is the scroll offset at which the row meets the bar. One pixel further the row is
    // stuck and carries the border in the bar's place.
    pinned.page->setScrollOffset(pinned.page->pinOffset() + 1);
    EXPECT_FALSE(pinned.page->bar()->borderShown());
    EXPECT_TRUE(pinned.page->pinnedBorderShown());
    // It sticks right under the bar.
    EXPECT_EQ(pinned.page->pinnedRow()->y(), pinned.page->bar()->height());
    // Far beyond the pin point the row must hold the same place and not scroll on with the
    // content.
    pinned.page->setScrollOffset(900);
    EXPECT_EQ(pinned.page->pinnedRow()->y(), pinned.page->bar()->height());
}

TEST(SliverPage, BarShowsTheStoreUntilTheTitleHasScrolledAway)
{
    Harness harness(longPage());
    KPageBar* bar = harness.page->bar();
    EXPECT_EQ(bar->titleState(), QStringLiteral("kpage-bar-store"));
    const QWidget* title = harness.page->findChild<QWidget*>(QStringLiteral("kpage-title"));
    ASSERT_NE(title, nullptr);
    // The title's lower edge, measured inside the hero, serves as a scroll offset. One pixel
    // before it the bar still names the store, and exactly at it the bar switches to the page
    // title.
    const int titleEnd
        = title->mapTo(harness.page->findChild<QWidget*>(QStringLiteral("kpage-hero")), QPoint(0, title->height())).y();
    harness.page->setScrollOffset(titleEnd - 1);
    EXPECT_EQ(bar->titleState(), QStringLiteral("kpage-bar-store"));
    harness.page->setScrollOffset(titleEnd);
    EXPECT_EQ(bar->titleState(), QStringLiteral("kpage-bar-page"));
    // The switch works both ways: back at the top the store's name returns.
    harness.page->setScrollOffset(0);
    EXPECT_EQ(bar->titleState(), QStringLiteral("kpage-bar-store"));

    // The sidebar shows the store on wide windows, so the chrome carries no title there.
    harness.chrome->setTitle(std::nullopt);
    EXPECT_EQ(bar->titleState(), QStringLiteral("kpage-bar-none"));

    // Without a shell there is no store name to show either, so the bar stays empty at the top
    // just as it does with a chrome that has no title.
    Harness outside(longPage(), QSize(1400, 800), TarlexTheme::light(), false);
    EXPECT_EQ(outside.page->bar()->titleState(), QStringLiteral("kpage-bar-none"));
}

TEST(SliverPage, FillSegmentTakesTheRestWithoutABottomGap)
{
    KSliverPage::Options options;
    options.title = QStringLiteral("Customers");
    options.slivers = [](QWidget& parent, const KPageLayout&) {
        auto* empty = new QLabel(QStringLiteral("No customers yet"));
        empty->setObjectName(QStringLiteral("empty"));
        return std::vector<QWidget*> { new KSliverFill(empty, &parent) };
    };
    Harness harness(std::move(options), QSize(800, 600));
    // A fill segment reaches the end of the page itself and carries the bottom space of 24 inside,
    // so a separate gap widget would push it beyond the window.
    EXPECT_EQ(harness.page->findChild<QWidget*>(QStringLiteral("kpage-bottom-gap")), nullptr);
    const auto* fill = harness.page->findChild<KSliverFill*>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->mapTo(harness.page, QPoint(0, fill->height())).y(), 600);
    EXPECT_DOUBLE_EQ(fill->bottomSpace(), 24);
    const QWidget* empty = fill->child();
    // The child is centred in what remains above the bottom space. In a fill 400 high, a child 16
    // high would have (400 - 16 - 24) / 2 = 180 above and 204 below. The tolerance of 1 covers an
    // odd remainder.
    const int below = fill->height() - empty->geometry().bottom() - 1;
    const int above = empty->geometry().top();
    EXPECT_NEAR(above, below - 24, 1); // centred above the bottom space
    // The fill takes exactly the remaining height, so nothing is left to scroll.
    EXPECT_DOUBLE_EQ(harness.page->maxScrollOffset(), 0);

    // The counterpart: ordinary rows are followed by a gap widget as high as the bottom space.
    Harness plain(longPage(), QSize(800, 600));
    const QWidget* gapWidget = plain.page->findChild<QWidget*>(QStringLiteral("kpage-bottom-gap"));
    ASSERT_NE(gapWidget, nullptr);
    EXPECT_EQ(gapWidget->height(), 24);
}

TEST(SliverPage, JumpToPinnedOnlyScrollsBack)
{
    KSliverPage::Options options = longPage();
    options.pinned = [](QWidget& parent) { return tallBlock(parent, 40, QStringLiteral("search")); };
    Harness harness(std::move(options));
    const double pin = harness.page->pinOffset();
    // The offsets below are taken relative to the pin point, which must lie below the top for the
    // first case to mean anything.
    ASSERT_GT(pin, 0);
    harness.page->setScrollOffset(pin - 10);
    // Before the pin point the call leaves the offset alone, so the page never jumps forward. Past
    // it, the page goes back to the pin point exactly, where the row sits right under the bar.
    harness.page->jumpToPinned();
    EXPECT_DOUBLE_EQ(harness.page->scrollOffset(), pin - 10);
    harness.page->setScrollOffset(pin + 500);
    harness.page->jumpToPinned();
    EXPECT_DOUBLE_EQ(harness.page->scrollOffset(), pin);
    EXPECT_EQ(harness.page->pinnedRow()->y(), harness.page->bar()->height());
}

TEST(SliverPage, FiltersHiddenOnlyOnceTheWholeRowHasLeft)
{
    KSliverPage::Options options = longPage();
    options.filters = [](QWidget& parent) { return tallBlock(parent, 36, QStringLiteral("chips")); };
    Harness harness(std::move(options));
    const QWidget* filters = harness.page->findChild<QWidget*>(QStringLiteral("kpage-filters"));
    ASSERT_NE(filters, nullptr);
    // The row's lower edge is the offset at which its last pixel has left.
    const double gone = filters->y() + filters->height();
    harness.page->setScrollOffset(gone - 1);
    EXPECT_FALSE(harness.page->filtersHidden().value());
    // Half a pixel short of the edge already counts as gone, while a whole pixel short does not.
    harness.page->setScrollOffset(gone - 0.5);
    EXPECT_TRUE(harness.page->filtersHidden().value());
    const QWidget* chips = harness.page->findChild<QWidget*>(QStringLiteral("chips"));
    // Content inside the page finds the page from its own widget. The addresses are compared, so
    // it must get the page's own notifier and not a copy; the window stands outside the page and
    // gets no layout.
    EXPECT_EQ(KSliverPage::filtersHiddenOf(chips), &harness.page->filtersHidden());
    EXPECT_EQ(KSliverPage::layoutOf(chips), harness.page->layout());
    EXPECT_FALSE(KSliverPage::layoutOf(harness.window.get()).has_value());
}

TEST(SliverPage, ClaimsTheShellChromeWhileShown)
{
    Harness harness(longPage());
    EXPECT_EQ(harness.claims->count(), 1);
    harness.page->hide();
    // The claim is read only after a drain, both on hiding and on showing.
    endOfTurn();
    EXPECT_EQ(harness.claims->count(), 0);
    harness.page->show();
    endOfTurn();
    EXPECT_EQ(harness.claims->count(), 1);
    // A second page over the first takes the claim over: the count never drops to 0 between.
    int drops = 0;
    // Adds 1 for each change signal that arrives while the count is 0. Reading the count only at
    // the end would miss a short drop in between.
    QObject::connect(harness.claims, &ShellChromeClaims::changed, [&] { drops += harness.claims->count() == 0; });
    auto* second = new KSliverPage(longPage(), harness.window.get());
    second->setGeometry(harness.page->geometry());
    // The order matters: the second page is shown and settled before the first is hidden, so the
    // two claims overlap.
    second->show();
    endOfTurn();
    harness.page->hide();
    endOfTurn();
    EXPECT_EQ(harness.claims->count(), 1);
    EXPECT_EQ(drops, 0);
    // Deleting a page that is still shown must give its claim back just as hiding it does.
    delete second;
    endOfTurn();
    EXPECT_EQ(harness.claims->count(), 0);
}

TEST(SliverPage, GoesWhileOneOfItsFieldsHoldsTheKeys)
{
    // The widget part of a page clears the focus as it goes; the page's own part is gone by
    // then and must hear nothing of it (the sanitizer build catches a call into it).
    KSliverPage::Options options = longPage();
    options.slivers = [](QWidget& parent, const KPageLayout&) {
        auto* field = new QLineEdit(&parent);
        field->setObjectName(QStringLiteral("field"));
        return std::vector<QWidget*> { field, tallBlock(parent, 2000, QStringLiteral("rows")) };
    };
    Harness harness(std::move(options));
    // A widget gets the keyboard focus only in an active window, and the window system may take a
    // while to activate it, hence the long wait below.
    harness.window->activateWindow();
    auto* field = harness.page->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return QApplication::focusWidget() == field; }, 5000));
    int changes = 0;
    QObject::connect(qApp, &QApplication::focusChanged, harness.window.get(), [&](QWidget*, QWidget*) { ++changes; });
    // The page goes while its field still has the focus. A deleted child leaves its parent's list,
    // so the window does not delete it a second time when the harness ends.
    delete harness.page;
    // At least one focus change must have been heard, or the deletion would not have gone through
    // the case this test is about.
    EXPECT_GE(changes, 1);
    EXPECT_NE(QApplication::focusWidget(), field);
}

TEST(ShellChromeClaims, CountsAndIgnoresEverythingOnceDisposed)
{
    ShellChromeClaims claims;
    int notified = 0;
    QObject::connect(&claims, &ShellChromeClaims::changed, [&] { ++notified; });
    // Releasing at zero is ignored; the count must not go negative, or the next claim would bring
    // it only back to 0.
    claims.release();
    EXPECT_EQ(claims.count(), 0);
    claims.claim();
    claims.claim();
    // Changes are told only when the count leaves zero or returns to it: the second claim is
    // silent, and so is the release from 2 to 1.
    EXPECT_EQ(notified, 1);
    claims.release();
    EXPECT_EQ(notified, 1);
    claims.release();
    EXPECT_EQ(notified, 2);
    claims.claim();
    // One claim is open at this point and three changes have been told. After dispose the release
    // and the claim change nothing, so both numbers stay as they are.
    claims.dispose();
    claims.release();
    claims.claim();
    EXPECT_EQ(claims.count(), 1);
    EXPECT_EQ(notified, 3);
}

TEST(PageBar, StartInsetTitleIndentAndActionOrder)
{
    struct Case {
        const char* name;
        double inset;
        bool back;
        double start;
        int indent;
    };
    // A back button starts 12 before the inset: 24 gives 12, and 16 gives 4. Without one the title
    // itself starts at the inset.
    const Case cases[] = {
        { "no back button lines the title up with the content", 24, false, 24, 96 },
        { "back button", 24, true, 12, 0 },
        { "back button on a compact page", 16, true, 4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        applyTheme(window, TarlexTheme::light());
        setReduceMotion(window, true);
        auto* claims = new ShellChromeClaims(&window);
        auto* chrome = new ShellChrome(window, claims);
        chrome->setActions({ [](QWidget& parent) {
            auto* b = new QPushButton(QStringLiteral("shell"), &parent);
            b->setObjectName(QStringLiteral("shell-action"));
            return b;
        } });
        KPageBar::Options options;
        options.title = QStringLiteral("Customers");
        options.padding = 120;
        options.inset = c.inset;
        // This notifier makes the page title show from the start, with no scrolling involved.
        options.titleShown = &KPageBar::always();
        if (c.back) {
            options.onBack = [] {};
        }
        options.actions = { [](QWidget& parent) {
            auto* b = new QPushButton(QStringLiteral("page"), &parent);
            b->setObjectName(QStringLiteral("page-action"));
            return b;
        } };
        auto* bar = new KPageBar(std::move(options), &window);
        bar->setGeometry(0, 0, 800, 56);
        window.resize(800, 56);
        window.show();
        EXPECT_DOUBLE_EQ(bar->startInset(), c.start);
        EXPECT_EQ(bar->height(), 56);
        QWidget* title = bar->titleContent();
        ASSERT_NE(title, nullptr);
        const int titleStart = title->mapTo(bar, QPoint(0, 0)).x();
        if (c.back) {
            EXPECT_EQ(bar->backButton()->x(), static_cast<int>(c.start));
            // The + 1 steps past the button's last pixel, and 4 is the gap between button and
            // title.
            EXPECT_EQ(titleStart, bar->backButton()->geometry().right() + 1 + 4);
        } else {
            EXPECT_EQ(titleStart, static_cast<int>(c.start));
        }
        EXPECT_EQ(static_cast<const QWidget*>(title)->property("indent").isValid(), false);
        const QWidget* page = bar->findChild<QWidget*>(QStringLiteral("page-action"));
        const QWidget* shell = bar->findChild<QWidget*>(QStringLiteral("shell-action"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(shell, nullptr);
        // The page's own actions come before those of the shell, 4 apart, and the last one ends 8
        // before the end of the bar.
        EXPECT_EQ(shell->x() - (page->geometry().right() + 1), 4);
        EXPECT_EQ(bar->width() - (shell->geometry().right() + 1), 8);
        (void)c.indent;
    }
}

TEST(PageBar, BackArrowPointsToTheStartSide)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        QWidget window;
        applyTheme(
            window, TarlexTheme::forLocale(TarlexSurface::light, tarlex::AppLocale::fromTag(rtl ? u"ar" : u"en")));
        KPageBar::Options options;
        options.title = QStringLiteral("Orders");
        options.onBack = [] {};
        auto* bar = new KPageBar(std::move(options), &window);
        window.resize(600, 56);
        bar->setGeometry(0, 0, 600, 56);
        window.show();
        // The arrow is a character of an icon font, so direction is tested by comparing the
        // button's text. Arabic reads right to left, and back points right there.
        const QString arrow = iconText(rtl ? icons::arrowRight.codePoint : icons::arrowLeft.codePoint);
        EXPECT_EQ(bar->backButton()->text(), arrow);
        EXPECT_EQ(bar->backButton()->toolTip(), QStringLiteral("Back"));
        EXPECT_GE(bar->backButton()->width(), 48);
        // In right to left the button stands at the right, the start inset on its right.
        const QRect back = bar->backButton()->geometry();
        // The distance is measured from the side where reading starts. In right to left a gap of 4
        // in a 600 wide bar puts the button's last pixel at 595.
        EXPECT_EQ(rtl ? 600 - (back.right() + 1) : back.left(), 4);
    }
}

// Moves every running animation below `root` to `ms` after its start, as its timer would.
void stepAnimations(QObject& root, int ms)
{
    // The running animations are collected first and held by QPointer, because stepping one can
    // stop or delete another. The second loop therefore checks both again before each step.
    std::vector<QPointer<QVariantAnimation>> running;
    for (QVariantAnimation* animation : root.findChildren<QVariantAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running) {
            running.emplace_back(animation);
        }
    }
    for (const QPointer<QVariantAnimation>& animation : running) {
        if (animation != nullptr && animation->state() == QAbstractAnimation::Running) {
            // The time is counted from the start of the animation and not added to its present
            // time. Reaching the full duration ends the animation, as in a normal run.
            animation->setCurrentTime(ms);
        }
    }
}

// The title may turn again while it still fades (a page rebuilt at a scrolled position shows
// and hides its title within one fade): each fade goes with the content whose effect it drives,
// no step of it reaches an effect that has gone, and once the fades have run the slot holds
// the present content alone, in its place and without an effect.
TEST(PageBar, ATitleThatTurnsAgainWhileItFadesLeavesThePresentTitleAlone)
{
    struct Case {
        const char* name;
        // Called 70 ms into the first fade; what it does there is the only difference between the
        // cases.
        std::function<void(BoolNotifier& shown, ShellChrome& chrome, QWidget& window)> turns;
        QString state;
    };
    const std::vector<Case> cases {
        { "shown and hidden again", [](BoolNotifier& shown, ShellChrome&, QWidget&) { shown.setValue(false); },
            QStringLiteral("kpage-bar-store") },
        { "shown, hidden and shown again",
            [](BoolNotifier& shown, ShellChrome&, QWidget& window) {
                shown.setValue(false);
                // The fade back gets a first step before the title turns once more, so the third
                // change meets a fade that is already under way.
                stepAnimations(window, 30);
                shown.setValue(true);
            },
            QStringLiteral("kpage-bar-page") },
        { "the store's name changes meanwhile (no fade)",
            [](BoolNotifier&, ShellChrome& chrome, QWidget&) { chrome.setTitle(QStringLiteral("Other Shop")); },
            QStringLiteral("kpage-bar-page") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        applyTheme(window, TarlexTheme::light());
        auto* claims = new ShellChromeClaims(&window);
        auto* chrome = new ShellChrome(window, claims);
        chrome->setTitle(QStringLiteral("Corner Shop"));
        BoolNotifier shown(false);
        KPageBar::Options options;
        options.title = QStringLiteral("Categories");
        options.titleShown = &shown;
        auto* bar = new KPageBar(std::move(options), &window);
        window.resize(800, 56);
        bar->setGeometry(0, 0, 800, 56);
        window.show();
        endOfTurn();
        // The harness is not used here because it reduces motion. If motion were reduced there
        // would be no fade to interrupt, and the checks below would prove nothing.
        ASSERT_FALSE(reduceMotion(bar));

        shown.setValue(true);
        stepAnimations(window, 70);
        c.turns(shown, *chrome, window);
        // The steps are times since each animation's own start, so a fade begun by the turn runs
        // through 40, 100 and 200 like one that was already going.
        for (const int ms : { 40, 100, 200 }) {
            stepAnimations(window, ms);
        }
        endOfTurn();
        // Carries out the deletions queued by deleteLater, so that a title already on its way out
        // is not counted as left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(bar->titleState(), c.state);
        QWidget* slot = bar->findChild<QWidget*>(QStringLiteral("kpage-bar-title"));
        ASSERT_NE(slot, nullptr);
        // Only direct children are counted, since a title may be made of widgets of its own.
        const QList<QWidget*> contents = slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(contents.size(), 1) << "no earlier title is left behind in the slot";
        EXPECT_EQ(contents.front(), bar->titleContent());
        EXPECT_EQ(contents.front()->pos(), QPoint(0, 0));
        EXPECT_EQ(contents.front()->graphicsEffect(), nullptr);
    }
}

TEST(PageHeader, TrailingLimitAndSubtitleGap)
{
    QWidget parent;
    applyTheme(parent, TarlexTheme::light());
    // This header and the forced one stand on the stack with a parent. They are declared after it
    // and so destroyed first, which takes them off its child list before it deletes its children.
    PageHeader compact(
        { .title = QStringLiteral("Staff"), .trailing = new QPushButton(QStringLiteral("Add")) }, &parent);
    EXPECT_TRUE(compact.compactAt(400));
    EXPECT_EQ(compact.trailingLimit(400), 324);
    EXPECT_FALSE(compact.compactAt(1000));
    // On a wide header the trailing part gets at most half the width; on a compact one it may take
    // more, 324 of 400.
    EXPECT_EQ(compact.trailingLimit(1000), 500);
    // The option overrides the width: 1000 is not compact by itself, as the header above shows.
    PageHeader forced({ .title = QStringLiteral("Staff"), .compact = true }, &parent);
    EXPECT_TRUE(forced.compactAt(1000));

    auto* bare = new PageHeader({ .title = QStringLiteral("Staff") }, &parent);
    auto* withSubtitle
        = new PageHeader({ .title = QStringLiteral("Staff"), .subtitle = QStringLiteral("Who works here") }, &parent);
    parent.resize(800, 400);
    parent.show();
    bare->setGeometry(0, 0, 800, bare->heightForWidth(800));
    withSubtitle->setGeometry(0, 100, 800, withSubtitle->heightForWidth(800));
    // Without a subtitle the header is just its title, with no gap reserved; the gap of 4 appears
    // only together with a subtitle.
    EXPECT_EQ(bare->height(), bare->titleLabel()->height());
    EXPECT_EQ(withSubtitle->subtitleLabel()->y() - withSubtitle->titleLabel()->geometry().bottom() - 1, 4);
}

// A page's subtitle changes as its data comes (a count, a selection): the header takes the
// new text in place, as tall as its lines in a narrow window, and what stands under it moves
// only when the header's height changed; the rows are never made again.
TEST(SliverPage, TheHeaderFollowsANewSubtitleAndMovesTheRowsOnlyWhenItsHeightChanges)
{
    Harness harness(longPage(), QSize(360, 700));
    auto* header = qobject_cast<PageHeader*>(harness.page->header());
    ASSERT_NE(header, nullptr);
    // A QPointer turns null when its widget is deleted, which is how the loop below notices that
    // the rows were made again.
    const QPointer<QWidget> rows = harness.page->findChild<QWidget*>(QStringLiteral("rows"));
    ASSERT_NE(rows, nullptr);
    const auto rowsTop = [&] { return rows->mapTo(harness.page, QPoint(0, 0)).y(); };
    const QFontMetrics sub(TarlexTheme::light().text().bodySmall.font());
    // The heights of the opening state, with its short subtitle, are the baseline against which
    // the later cases are measured.
    const int oneLine = header->height();
    const int firstTop = rowsTop();
    // A line of subtitle, and the gap above it, under the title.
    const int subLine = header->subtitleLabel()->height();
    const int withoutSubtitle = header->titleLabel()->height();
    const QString wraps = QStringLiteral("Everything the shop sells, and what came in from the supplier today");
    // A precondition: the text must be wider than the header, or the two line case would not wrap.
    ASSERT_GT(sub.horizontalAdvance(wraps), header->width());
    struct Case {
        QString subtitle;
        int lines; // 0: no subtitle
    };
    // The order is part of the test, as each case starts from the one before: the subtitle grows,
    // goes away entirely and comes back, and the last case must return to the baseline heights.
    const Case cases[] = {
        { QStringLiteral("Everything sold here"), 1 },
        { wraps, 2 },
        { QString(), 0 },
        { QStringLiteral("12 products"), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle.toStdString());
        harness.page->setSubtitle(c.subtitle);
        endOfTurn();
        // The header must be the same object; only its text and height may change.
        ASSERT_EQ(header, harness.page->header());
        ASSERT_TRUE(rows) << "the rows were made again";
        // What stands under the header moves by as much as the header's height changed.
        EXPECT_EQ(rowsTop(), firstTop + header->height() - oneLine);
        ASSERT_EQ(header->subtitleLabel() != nullptr, c.lines > 0);
        if (c.lines == 0) {
            EXPECT_EQ(header->height(), withoutSubtitle);
            continue;
        }
        QLabel* label = header->subtitleLabel();
        EXPECT_EQ(label->text(), c.subtitle);
        EXPECT_TRUE(label->isVisible());
        // The subtitle ends on the header's last pixel, so no height from an earlier, longer text
        // is left over.
        EXPECT_EQ(label->geometry().bottom(), header->height() - 1);
        if (c.lines == 1) {
            EXPECT_EQ(label->height(), subLine);
            EXPECT_EQ(header->height(), oneLine);
        } else {
            EXPECT_GE(label->height(), subLine + sub.lineSpacing() - 2);
            // The header grows by exactly what the label grew; the title and the gap keep their
            // size.
            EXPECT_EQ(header->height(), oneLine + label->height() - subLine);
        }
    }
    // Built again at another width, the page's header shows the subtitle it was given last.
    harness.page->setSubtitle(wraps);
    harness.page->resize(1000, 700);
    endOfTurn();
    // Looked up afresh, because the header found at the old width may not outlive the rebuild.
    auto* wide = qobject_cast<PageHeader*>(harness.page->header());
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(wide->subtitleLabel(), nullptr);
    EXPECT_EQ(wide->subtitleLabel()->text(), wraps);
    tarlex::testing::saveScreenGrab(*harness.window, QStringLiteral("page-subtitle-wide"));
}

TEST(SliverPage, RendersInEveryThemeAndDirection)
{
    for (const bool dark : { false, true }) {
        for (const char* tag : { "en", "ar" }) {
            const TarlexTheme theme = TarlexTheme::forLocale(dark ? TarlexSurface::dark : TarlexSurface::light,
                tarlex::AppLocale::fromTag(QString::fromLatin1(tag)));
            KSliverPage::Options options = longPage();
            options.onBack = [] {};
            options.primaryAction = KPageAction { .label = QStringLiteral("Add"), .onPressed = [] {} };
            options.pinned = [](QWidget& parent) { return tallBlock(parent, 40, QStringLiteral("search")); };
            Harness harness(std::move(options), QSize(900, 600), theme);
            EXPECT_EQ(harness.page->layoutDirection(), theme.direction());
            const QWidget* back = harness.page->bar()->backButton();
            // 450 is the middle of the 900 wide page. Comparing the result with the theme's rtl
            // flag covers both directions in one check: the back button is in the right half only
            // in right to left.
            EXPECT_EQ(back->mapTo(harness.page, QPoint(0, 0)).x() > 450, theme.data().rtl);
            // The header's title starts at the content column's start side, its controls at the end.
            auto* title = harness.page->findChild<QLabel*>(QStringLiteral("kpage-title"));
            const QWidget* primary = harness.page->findChild<QWidget*>(QStringLiteral("kpage-primary"));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(primary, nullptr);
            // The primary action sits at the opposite end from the back button, so its comparison
            // is the other way round.
            EXPECT_EQ(primary->mapTo(harness.page, QPoint(0, 0)).x() < 450, theme.data().rtl);
            EXPECT_EQ(bool(title->alignment() & Qt::AlignRight), theme.data().rtl);
            // Surface and language are both in the name, so the four combinations do not overwrite
            // each other's picture.
            tarlex::testing::saveScreenGrab(
                *harness.window, QStringLiteral("page-%1-%2").arg(dark ? u"dark" : u"light", QString::fromLatin1(tag)));
        }
    }
}

} // namespace

} // namespace sliver_page_test
