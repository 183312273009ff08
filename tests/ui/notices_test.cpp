/*
 * Drives notices, short messages shown as a pill at the top of a window, through a real shown
 * window. Tests show or hide a notice and then ask the window for its pill again, because either
 * call can change which pill there is. Windows use reduced motion by default, so position and
 * removal can be read straight after the call; a test that needs the slide turns it off. Objects
 * are deleted later through the event loop, so tests that look for leftovers call settle first.
 * Placement is checked through placeFor, which works out a position from the window's anchors with
 * no notice shown.
 */
#include "l10n/app_locale.h"
#include "ui/controls/notices.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace notices_test {

namespace {

using namespace tarlex::ui;
using std::chrono::milliseconds;

// Draining events does not by itself carry out a deleteLater made at this level, so deferred
// deletions are sent by hand. The first pass frees what is already marked, the drain lets timers
// and handlers run, and the second pass frees what they marked in turn. Without the last pass a
// finished notice could still be found among the children.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tarlex::test::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Window {
    // Theme and motion setting are in place before the window is shown, so the first notice
    // already follows them.
    explicit Window(const TarlexTheme& theme = TarlexTheme::light(), bool reduce = true, QSize size = { 800, 600 })
        : widget(std::make_unique<QWidget>())
    {
        applyTheme(*widget, theme);
        setReduceMotion(*widget, reduce);
        widget->resize(size);
        widget->show();
    }
    // Gives an empty string when no pill is shown, so a test can compare the text without checking
    // for null first.
    QString message() const
    {
        QWidget* pill = notice_detail::shownPill(*widget);
        return pill != nullptr ? pill->findChild<QLabel*>(QStringLiteral("notice-message"))->text() : QString();
    }
    // Held by pointer so that a test can destroy the window early while a handle to it lives on.
    std::unique_ptr<QWidget> widget;
};

// A stand-in for a page bar: a widget across the top that anchors page notices.
QWidget* pageBar(QWidget& window, QRect geometry)
{
    // The bar is a child of the window, which deletes it. It is shown because a hidden anchor does
    // not count in placement.
    auto* bar = new QWidget(&window);
    bar->setGeometry(geometry);
    bar->show();
    // False makes this a page bar, which notices go under; the dialog in the placement test passes
    // true and gets them above it.
    new NoticeAnchor(*bar, false);
    return bar;
}

TEST(Notices, DurationIsTheKindsButAtLeastFourSecondsWithActions)
{
    for (const NoticeKind kind : { NoticeKind::success, NoticeKind::info, NoticeKind::warning, NoticeKind::error }) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(noticeDuration(kind, false), noticeKindDuration(kind));
        // Actions set a floor and do not add time: a kind with a longer duration of its own keeps
        // it.
        EXPECT_EQ(noticeDuration(kind, true), std::max(noticeKindDuration(kind), milliseconds(4000)));
        EXPECT_GE(noticeDuration(kind, true), milliseconds(4000));
    }
    // The success time has to be under the floor, or the checks above would pass without the floor
    // ever taking effect.
    EXPECT_LT(noticeKindDuration(NoticeKind::success), milliseconds(4000));
}

TEST(Notices, ASecondNoticeReplacesTheFirstInPlaceAndRestartsTheTimer)
{
    // Motion is on here, since a second slide-in could not be told from a replacement in place if
    // nothing moved.
    Window window(TarlexTheme::light(), false);
    showNotice(window.widget.get(), QStringLiteral("Saved"), NoticeKind::success);
    // Wait for the slide-in to come to rest; on a loaded machine it can take longer than
    // its nominal time.
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] {
            const QWidget* pill = notice_detail::shownPill(*window.widget);
            // At rest the pill is 8 pixels from the top and has lost its graphics effect. Both are
            // needed, because the position alone could be right while the effect is still on.
            return pill != nullptr && pill->y() == 8 && pill->graphicsEffect() == nullptr;
        },
        5000));
    QWidget* first = notice_detail::shownPill(*window.widget);
    ASSERT_NE(first, nullptr);
    const int restingTop = first->y();

    showNotice(window.widget.get(), QStringLiteral("Printer offline"), NoticeKind::error);
    // The pill is looked up again, as the replacement need not be the same widget.
    QWidget* second = notice_detail::shownPill(*window.widget);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(window.message(), QStringLiteral("Printer offline"));
    EXPECT_EQ(second->y(), restingTop); // no new slide-in
    EXPECT_EQ(second->graphicsEffect(), nullptr); // fully shown at once
    // The first notice was shown before this wait began, so its timer would run out within it. A
    // message still there afterwards proves that the old timer was stopped and that the new notice
    // did not take the shorter success time.
    QTest::qWait(static_cast<int>(noticeKindDuration(NoticeKind::success).count()) + 100);
    EXPECT_EQ(window.message(), QStringLiteral("Printer offline")); // the error's own, longer time
}

TEST(Notices, OnlyWarningsErrorsAndNoticesWithActionsTakeTaps)
{
    struct Case {
        const char* name;
        NoticeKind kind;
        int actions;
        bool tappable;
    };
    // The two info rows differ only in the action, which shows that an action is enough to make a
    // quiet kind take taps.
    const Case cases[] = {
        { "info", NoticeKind::info, 0, false },
        { "success", NoticeKind::success, 0, false },
        { "info with an action", NoticeKind::info, 1, true },
        { "warning", NoticeKind::warning, 0, true },
        { "error", NoticeKind::error, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row keeps an earlier notice from being replaced, so each pill
        // starts fresh.
        Window window;
        std::vector<NoticeAction> actions;
        for (int i = 0; i < c.actions; ++i) {
            actions.push_back({ QStringLiteral("Undo"), [] {} });
        }
        showNotice(window.widget.get(), QStringLiteral("Message"), c.kind, actions);
        QWidget* pill = notice_detail::shownPill(*window.widget);
        ASSERT_NE(pill, nullptr);
        // With this attribute Qt passes clicks through to the widget below, so a notice that takes
        // no taps does not block the page under it.
        EXPECT_EQ(pill->testAttribute(Qt::WA_TransparentForMouseEvents), !c.tappable);
    }
}

TEST(Notices, TappingAnErrorDismissesItAndTheCloseButtonIsLabelled)
{
    Window window;
    showNotice(window.widget.get(), QStringLiteral("Could not save"), NoticeKind::error);
    QWidget* pill = notice_detail::shownPill(*window.widget);
    ASSERT_NE(pill, nullptr);
    auto* close = pill->findChild<QToolButton*>(QStringLiteral("notice-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(close->size(), QSize(36, 36));
    // The click lands 20 pixels from the left, away from the close button at the right end, so it
    // is the pill itself that answers.
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(20, pill->height() / 2));
    settle();
    EXPECT_EQ(notice_detail::shownPill(*window.widget), nullptr);
    // The host object goes along with the last notice, so a window without notices carries nothing
    // extra.
    EXPECT_EQ(window.widget->findChild<QObject*>(QStringLiteral("notice-host")), nullptr);
}

TEST(Notices, ActionHidesTheNoticeThenRuns)
{
    Window window;
    // Starts as true so that the test also fails if the action never runs. The action overwrites
    // it with what is on screen at that moment, which must be nothing: the notice is hidden first.
    bool shownDuringAction = true;
    showNotice(window.widget.get(), QStringLiteral("Item removed"), NoticeKind::info,
        { { QStringLiteral("Undo"),
            [&] { shownDuringAction = notice_detail::shownPill(*window.widget) != nullptr; } } });
    QWidget* pill = notice_detail::shownPill(*window.widget);
    ASSERT_NE(pill, nullptr);
    QToolButton* undo = nullptr;
    // Buttons are told apart by their text, since a pill can hold a close button as well.
    for (QToolButton* button : pill->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("Undo")) {
            undo = button;
        }
    }
    ASSERT_NE(undo, nullptr);
    undo->click();
    EXPECT_FALSE(shownDuringAction);
    settle();
}

TEST(Notices, ShowAndHideInOneTurnLeaveNothingBehind)
{
    // With motion on, the hide arrives before the slide-in has had any turn of the event loop,
    // which is a different path from the immediate one.
    for (const bool reduce : { true, false }) {
        SCOPED_TRACE(reduce);
        Window window(TarlexTheme::light(), reduce);
        showNotice(window.widget.get(), QStringLiteral("Message"));
        hideNotice(window.widget.get());
        settle();
        // The pill, its host and its layer are looked for separately, because one of them could be
        // left behind without the others.
        EXPECT_EQ(notice_detail::shownPill(*window.widget), nullptr);
        EXPECT_EQ(window.widget->findChild<QObject*>(QStringLiteral("notice-host")), nullptr);
        EXPECT_TRUE(window.widget->findChildren<QWidget*>(QStringLiteral("notice-layer")).isEmpty());
    }
}

TEST(Notices, PlacementUnderThePageBarAndAboveADialog)
{
    const TarlexTheme theme = TarlexTheme::light();
    {
        SCOPED_TRACE("page bar");
        Window window;
        pageBar(*window.widget, QRect(0, 0, 800, 56));
        // The place is top, left and width of the band. The bar ends at 56 and a gap of 8 follows,
        // which gives 64.
        EXPECT_EQ(notice_detail::placeFor(
                      *window.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight),
            (NoticePlace { 64, 0, 800 }));
    }
    {
        SCOPED_TRACE("a content column narrows the band, one under 240 does not");
        Window window;
        // A bar from x 240, 560 wide, hands its own left and width to the band, so the notice is
        // centred over the content column.
        pageBar(*window.widget, QRect(240, 0, 560, 56));
        EXPECT_EQ(notice_detail::placeFor(
                      *window.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight),
            (NoticePlace { 64, 240, 560 }));
        Window narrow;
        // At 200 wide the bar is under the limit of 240, so the band is the whole window again,
        // but the top still follows the bar.
        pageBar(*narrow.widget, QRect(600, 0, 200, 56));
        EXPECT_EQ(notice_detail::placeFor(
                      *narrow.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight),
            (NoticePlace { 64, 0, 800 }));
    }
    {
        SCOPED_TRACE("never below half the window");
        Window window;
        // The bar ends at 500, which would give 508. The top is held to half of the window's 600
        // plus the gap: 308.
        pageBar(*window.widget, QRect(0, 0, 800, 500));
        EXPECT_EQ(notice_detail::placeFor(
                      *window.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight)
                      .top,
            308);
    }
    {
        SCOPED_TRACE("dialog with and without room above it");
        Window window;
        pageBar(*window.widget, QRect(0, 0, 800, 56));
        auto* dialog = new QWidget(window.widget.get());
        // The dialog's top is set to just the room asked for, so the notice fits above it at 2.
        // The dialog is 560 wide, yet the band stays at the full 800: a dialog does not narrow it.
        dialog->setGeometry(120, static_cast<int>(noticeRoomAboveDialog(window.widget.get())), 560, 300);
        dialog->show();
        new NoticeAnchor(*dialog, true);
        EXPECT_EQ(notice_detail::placeFor(
                      *window.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight),
            (NoticePlace { 2, 0, 800 }));
        // Without the room the notice goes where it would go with no anchor at all.
        dialog->move(120, 20);
        // The page bar is still there, but the visible dialog takes precedence over it, so the top
        // is 8 and not the bar's 64.
        EXPECT_EQ(notice_detail::placeFor(
                      *window.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight),
            (NoticePlace { 8, 0, 800 }));
        // A hidden dialog no longer counts and the page bar decides again, although the anchor
        // object still exists.
        dialog->hide();
        EXPECT_EQ(notice_detail::placeFor(
                      *window.widget, QStringLiteral("Saved"), NoticeKind::info, 0, theme, Qt::LeftToRight),
            (NoticePlace { 64, 0, 800 }));
    }
}

TEST(Notices, ANoticeOverAnOpenSheetStaysAboveIt)
{
    Window window;
    auto* sheet = new QWidget(window.widget.get());
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setGeometry(0, 0, 800, 600);
    sheet->show();
    showNotice(window.widget.get(), QStringLiteral("Saved"), NoticeKind::success);
    // A sheet opened after the notice still stays below it.
    auto* later = new QWidget(window.widget.get());
    later->setGeometry(0, 0, 800, 600);
    later->show();
    // Qt puts a new child above its siblings, so the notice has to be raised again once a later
    // sheet is in the window.
    raiseNoticeLayer(*window.widget);
    const QWidget* pill = notice_detail::shownPill(*window.widget);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(window.widget->childAt(pill->geometry().center())->window(), window.widget.get());
    const QObjectList& children = window.widget->children();
    // Qt paints siblings in the order of this list, so a higher index means further to the front.
    // The cast is needed because the list holds pointers to non-const objects.
    EXPECT_GT(children.indexOf(const_cast<QWidget*>(pill)), children.indexOf(later));
}

TEST(Notices, ReducedMotionShowsAndRemovesWithoutAnimation)
{
    Window window(TarlexTheme::light(), true);
    showNotice(window.widget.get(), QStringLiteral("Saved"), NoticeKind::success);
    QWidget* pill = notice_detail::shownPill(*window.widget);
    ASSERT_NE(pill, nullptr);
    // Read with no wait in between: the pill is at its resting place as soon as the call returns.
    EXPECT_EQ(pill->y(), 8);
    EXPECT_EQ(pill->graphicsEffect(), nullptr);
    hideNotice(window.widget.get());
    // There is no settle before this check, so the pill must stop counting as shown within the
    // hide call itself.
    EXPECT_EQ(notice_detail::shownPill(*window.widget), nullptr);
}

TEST(Notices, AHandleOutlivesItsScreenButNotItsWindow)
{
    Window window;
    // The pointer owns the screen although the window is its parent. A child destroyed first
    // removes itself from its parent, so it is not deleted twice.
    auto screen = std::make_unique<QWidget>(window.widget.get());
    const std::optional<Notices> notices = Notices::maybeOf(screen.get());
    ASSERT_TRUE(notices.has_value());
    // The handle was taken from this screen, as a page that closes after saving would do. It must
    // have kept the window and not the screen, or the next show would have nowhere to go.
    screen.reset();
    notices->show(QStringLiteral("Sale saved"), NoticeKind::success);
    EXPECT_EQ(window.message(), QStringLiteral("Sale saved"));
    notices->hide();
    window.widget.reset();
    notices->show(QStringLiteral("Too late")); // the window is gone: nothing happens
    // The handle notices that the window is destroyed and gives null from then on, so a late
    // caller needs no check of its own.
    EXPECT_EQ(notices->window(), nullptr);
    EXPECT_FALSE(Notices::maybeOf(nullptr).has_value());
}

TEST(Notices, RenderInEveryThemeAndDirection)
{
    for (const bool dark : { false, true }) {
        for (const char* tag : { "en", "ar" }) {
            const TarlexTheme theme = TarlexTheme::forLocale(dark ? TarlexSurface::dark : TarlexSurface::light,
                tarlex::AppLocale::fromTag(QString::fromLatin1(tag)));
            Window window(theme, true, { 640, 240 });
            window.widget->setAutoFillBackground(true);
            // The direction comes from the theme built for the locale, and the message, the pill's
            // layout and the button's side are all measured against this one value.
            const bool rtl = theme.data().rtl;
            showNotice(window.widget.get(),
                rtl ? QStringLiteral("تعذّر حفظ الفاتورة INV-0042") : QStringLiteral("Could not save invoice INV-0042"),
                NoticeKind::error);
            QWidget* pill = notice_detail::shownPill(*window.widget);
            ASSERT_NE(pill, nullptr);
            EXPECT_EQ(pill->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
            const QWidget* close = pill->findChild<QWidget*>(QStringLiteral("notice-close"));
            ASSERT_NE(close, nullptr);
            // The close button sits at the end: right in left to right, left in right to left.
            EXPECT_EQ(close->x() > pill->width() / 2, !rtl);
            // The window is 640 wide, so the limit of 420 shows that the pill does not stretch to
            // fill it.
            EXPECT_GE(pill->height(), 40);
            EXPECT_LE(pill->width(), 420);
            tarlex::testing::saveScreenGrab(*window.widget,
                QStringLiteral("notice-error-%1-%2").arg(dark ? u"dark" : u"light", QString::fromLatin1(tag)));
        }
    }
}

} // namespace

} // namespace notices_test
