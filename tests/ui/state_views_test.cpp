/*
 * Exercises the views that report a state to the user: status tones and badges, loading, error and
 * empty views, and the banners. Most tests build a widget and read its accessors or child widgets
 * at once; those that depend on time or layout run the event loop first. Colours are compared with
 * the palette or with statusColors, so the expectations follow the theme instead of repeating
 * colour values. The last test puts most of the views in one column and saves a picture for each
 * mix of surface and language.
 */
#include "l10n/app_locale.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace state_views_test {

namespace {

using namespace tarlex::ui;
using std::chrono::milliseconds;

TEST(StatusColors, TonesAndTheDangerTintBySurface)
{
    const TarlexPalette& light = TarlexPalette::light();
    const TarlexPalette& dark = TarlexPalette::dark();
    // Danger is the tone with a tint strength per surface, 0.12 on light and 0.18 on dark. The ok
    // tone takes the default strength of tint(), and pending uses the muted pair with no tint.
    EXPECT_EQ(statusColors(light, StatusTone::danger),
        (StatusColors { light.tint(light.danger, 0.12), light.dangerForeground }));
    EXPECT_EQ(
        statusColors(dark, StatusTone::danger), (StatusColors { dark.tint(dark.danger, 0.18), dark.dangerForeground }));
    EXPECT_EQ(statusColors(light, StatusTone::pending), (StatusColors { light.muted, light.mutedForeground }));
    EXPECT_EQ(statusColors(dark, StatusTone::ok), (StatusColors { dark.tint(dark.success), dark.successForeground }));
    EXPECT_EQ(statusColors(light, StatusTone::warn).foreground, light.warningForeground);
    EXPECT_EQ(statusColors(light, StatusTone::info).foreground, light.infoForeground);
    // Each tone has an icon of its own.
    std::set<char32_t> tones;
    for (const StatusTone tone :
        { StatusTone::ok, StatusTone::warn, StatusTone::danger, StatusTone::pending, StatusTone::info }) {
        tones.insert(statusToneIcon(tone));
    }
    // A set drops duplicates, so two tones sharing an icon would bring the size below 5.
    EXPECT_EQ(tones.size(), 5u);
}

TEST(LoadingView, ShowsItsIndicatorOnlyAfterTheDelay)
{
    {
        SCOPED_TRACE("removed before the delay");
        // Held by pointer so that the view can be destroyed halfway through its delay.
        auto view = std::make_unique<LoadingView>(QString(), milliseconds(300));
        QTest::qWait(250);
        EXPECT_FALSE(view->indicatorShown());
        view.reset(); // its timer goes with it
        // 250 ms plus 100 ms passes the 300 ms mark, so a timer that outlived the view would fire
        // during this wait and touch a destroyed object.
        QTest::qWait(100);
    }
    {
        SCOPED_TRACE("stays past the delay");
        LoadingView view(QString(), milliseconds(300));
        QTest::qWait(250);
        EXPECT_FALSE(view.indicatorShown());
        // A timer never fires early, but a busy machine may fire it late.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.indicatorShown(); }, 3000));
        // An empty message falls back to the general loading text.
        EXPECT_EQ(view.message(), QStringLiteral("Loading…"));
    }
    // With a zero delay the indicator is there as soon as the constructor returns; no event loop
    // runs before the check.
    LoadingView immediate(QStringLiteral("Reading the catalog"), milliseconds(0));
    EXPECT_TRUE(immediate.indicatorShown());
    EXPECT_EQ(immediate.accessibleName(), QStringLiteral("Reading the catalog"));
}

TEST(ErrorView, GenericMessageDetailLeftToRightAndRetry)
{
    QWidget root;
    // The Arabic locale makes the theme right to left, which the view must follow while its
    // technical detail keeps running left to right.
    applyTheme(root, TarlexTheme::forLocale(TarlexSurface::light, tarlex::AppLocale::fromTag(u"ar")));
    bool retried = false;
    auto* view = new ErrorView(
        QString(), QStringLiteral("SQLITE_BUSY (5)"), [&] { retried = true; }, &root);
    EXPECT_EQ(view->messageLabel()->text(), QStringLiteral("Something went wrong. Please try again."));
    // An assertion rather than an expectation, because the next lines dereference the pointer.
    ASSERT_NE(view->detailLabel(), nullptr);
    EXPECT_EQ(view->detailLabel()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(view->detailLabel()->font().pixelSize(), 13);
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    ASSERT_NE(view->retryButton(), nullptr);
    view->retryButton()->click();
    EXPECT_TRUE(retried);
    // The detail label and the retry button are optional: without a detail text or a callback
    // their accessors return null, so callers must check before use.
    ErrorView bare(QStringLiteral("No connection"));
    EXPECT_EQ(bare.retryButton(), nullptr);
    EXPECT_EQ(bare.detailLabel(), nullptr);
}

TEST(EmptyState, ActionNeedsBothLabelAndCallback)
{
    struct Case {
        const char* name;
        QString label;
        bool callback;
        bool button;
    };
    const Case cases[] = {
        { "label and callback", QStringLiteral("Add customer"), true, true },
        { "label only", QStringLiteral("Add customer"), false, false },
        { "callback only", QString(), true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyState::Options options { .icon = icons::inbox.codePoint, .title = QStringLiteral("No customers yet") };
        options.actionLabel = c.label;
        // When the case has no callback, onAction keeps its default, just as a caller who never
        // set it would leave it.
        if (c.callback) {
            options.onAction = [] {};
        }
        EmptyState state(options);
        // A button needs both parts: a label alone would promise an action that does nothing, and
        // a callback alone would give a button with no text.
        EXPECT_EQ(state.actionButton() != nullptr, c.button);
    }
    EmptyState compact({ .icon = icons::inbox.codePoint, .title = QStringLiteral("Nothing"), .compact = true });
    EXPECT_EQ(compact.circleSize(), 48);
}

// In a tall area the parts stay together in the middle: the extra height goes above and
// below them, never between the icon, the texts and the button.
TEST(EmptyState, StaysTogetherInATallArea)
{
    // The two heights go through the same checks, so a gap that grows with the area fails at 900
    // even if it passes at 300.
    for (const int height : { 300, 900 }) {
        SCOPED_TRACE(height);
        EmptyState state({ .icon = icons::inbox.codePoint,
            .title = QStringLiteral("No products yet"),
            .message = QStringLiteral("Add your first product"),
            .actionLabel = QStringLiteral("Add"),
            .onAction = [] {} });
        state.resize(600, height);
        state.show();
        // Qt delivers layout requests as events, so the queue is drained before any geometry is
        // read.
        tarlex::test::drainEvents();
        const QLabel* title = state.findChild<QLabel*>(QStringLiteral("empty-title"));
        ASSERT_TRUE(title);
        const QWidget* action = state.actionButton();
        ASSERT_TRUE(action);
        // The circle stands 16 above the title.
        const int above = title->geometry().top() - 16 - state.circleSize();
        // The limit depends on the title's height and not on the area's, leaving room for the
        // message between title and button but none for stretched space.
        EXPECT_LE(action->geometry().top() - title->geometry().bottom(), 24 + 4 + 3 * title->height());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a button ending
        // at row 249 in a height of 300 leaves 50 free rows.
        const int below = height - action->geometry().bottom() - 1;
        // The spare height may not divide evenly, so a difference of up to 2 px is accepted.
        EXPECT_NEAR(above, below, 2);
    }
}

TEST(StatusBadge, ExplicitIconWinsOverTheTones)
{
    // Without an explicit icon the badge takes the one of its tone; the next check passes a clock
    // for the same tone and must get the clock back.
    EXPECT_EQ(StatusBadge(StatusTone::ok, QStringLiteral("Paid")).icon(), statusToneIcon(StatusTone::ok));
    EXPECT_EQ(
        StatusBadge(StatusTone::ok, QStringLiteral("Paid"), icons::clock.codePoint).icon(), icons::clock.codePoint);
    StatusBadge badge(StatusTone::danger, QStringLiteral("Void"));
    EXPECT_EQ(badge.accessibleName(), QStringLiteral("Void"));
    EXPECT_GE(badge.sizeHint().height(), 24);
}

TEST(StatusBadge, LabelFitsItsOwnSizeHintWithoutAnEllipsis)
{
    // The badge is laid out at its hint; the painter must then find room for the whole label
    // (shaped Arabic labels used to come out a fraction too wide and were cut to "...").
    const QString labels[] = { QStringLiteral("المالك"), QStringLiteral("مدير"), QStringLiteral("کاشێر"),
        QStringLiteral("Xwedî"), QStringLiteral("Owner"), QStringLiteral("Kassiererin") };
    for (const QString& label : labels) {
        SCOPED_TRACE(label.toStdString());
        StatusBadge badge(StatusTone::pending, label);
        const QSize hint = badge.sizeHint();
        // Measured with the theme's labelMedium at weight 600, since a width taken in another font
        // would say nothing about the badge.
        const QFontMetrics metrics(themeOf(&badge).text().labelMedium.withWeight(600).font());
        // elidedText returns its input unchanged when it fits, so equality means no ellipsis. The
        // text gets the hint's width less 34 px; a hint 100 wide leaves 66 for the label.
        EXPECT_EQ(metrics.elidedText(label, Qt::ElideRight, hint.width() - 34), label);
    }
}

TEST(OfflineBanner, PendingChangesFollowTheOfflineText)
{
    const QString offline = QStringLiteral("You are offline — everything keeps working, it will sync automatically.");
    // A count of zero adds nothing to the sentence, one uses the singular and five the plural.
    EXPECT_EQ(offlineBannerText(nullptr, 0), offline);
    EXPECT_EQ(offlineBannerText(nullptr, 1), offline + QStringLiteral(" · 1 change waiting to sync"));
    EXPECT_EQ(offlineBannerText(nullptr, 5), offline + QStringLiteral(" · 5 changes waiting to sync"));
    QWidget root;
    AppBanner* banner = makeOfflineBanner(2, &root);
    EXPECT_EQ(banner->messageLabel()->text(), offlineBannerText(nullptr, 2));
    EXPECT_GE(banner->minimumHeight(), 44);
    EXPECT_EQ(banner->actionButton(), nullptr);
}

TEST(AppBanner, ToneChangeMovesTheColourOver200Milliseconds)
{
    // Both settings must end in the same colour; they differ in whether it is reached at once or
    // over time.
    for (const bool reduce : { true, false }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "animated");
        QWidget root;
        applyTheme(root, TarlexTheme::light());
        setReduceMotion(root, reduce);
        auto* banner = new AppBanner({ .tone = StatusTone::warn, .message = QStringLiteral("Offline") }, &root);
        const TarlexPalette& palette = paletteOf(&root);
        const QColor warn = statusColors(palette, StatusTone::warn).background;
        const QColor ok = statusColors(palette, StatusTone::ok).background;
        // If both tones had the same background, the checks below would pass without any change of
        // colour.
        ASSERT_NE(warn, ok);
        EXPECT_EQ(banner->background(), warn);
        banner->setTone(StatusTone::ok);
        EXPECT_EQ(banner->tone(), StatusTone::ok);
        const auto* icon = banner->findChild<QLabel*>(QStringLiteral("banner-icon"));
        EXPECT_EQ(icon->text(), iconText(statusToneIcon(StatusTone::ok))) << "the icon follows at once";
        if (reduce) {
            EXPECT_EQ(banner->background(), ok);
            continue;
        }
        // rgba() compares 8-bit channels. QColor's own equality also looks at the colour spec and
        // finer components, which can differ in an interpolated colour that looks the same.
        EXPECT_EQ(banner->background().rgba(), warn.rgba()) << "the band starts from the old colour";
        // The limit is far above the 200 ms of the animation, so a slow machine does not fail the
        // test; the wait ends as soon as the colour matches.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return banner->background().rgba() == ok.rgba(); }, 2000));
    }
}

TEST(StateViews, RenderInEveryThemeAndDirection)
{
    // Two surfaces and two languages give four pictures, with names such as state-views-dark-ar.
    // Apart from the direction check, the test asserts nothing about looks; it shows that the
    // views can be built and drawn together.
    for (const bool dark : { false, true }) {
        for (const char* tag : { "en", "ar" }) {
            const TarlexTheme theme = TarlexTheme::forLocale(dark ? TarlexSurface::dark : TarlexSurface::light,
                tarlex::AppLocale::fromTag(QString::fromLatin1(tag)));
            QWidget root;
            applyTheme(root, theme);
            root.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&root);
            column->addWidget(makeOfflineBanner(3, &root));
            column->addWidget(new AppBanner({ .tone = StatusTone::danger,
                                                .message = QStringLiteral("Sync stopped"),
                                                .actionLabel = QStringLiteral("Retry"),
                                                .onAction = [] {} },
                &root));
            auto* badges = new QHBoxLayout();
            for (const StatusTone tone :
                { StatusTone::ok, StatusTone::warn, StatusTone::danger, StatusTone::pending, StatusTone::info }) {
                badges->addWidget(new StatusBadge(tone, QStringLiteral("Status"), std::nullopt, &root));
            }
            // The stretch takes the spare width, so the badges stay packed at the reading start.
            badges->addStretch(1);
            // The row was created without a parent; adding it here hands it to the column, which
            // then owns it.
            column->addLayout(badges);
            column->addWidget(new EmptyState({ .icon = icons::inbox.codePoint,
                                                 .title = QStringLiteral("No customers yet"),
                                                 .message = QStringLiteral("Customers you add appear here."),
                                                 .actionLabel = QStringLiteral("Add customer"),
                                                 .onAction = [] {} },
                &root));
            column->addWidget(new ErrorView(
                QString(), QStringLiteral("HTTP 503"), [] {}, &root));
            column->addWidget(
                new DangerNote(icons::circleAlert.codePoint, QStringLiteral("The reset did not finish."), &root));
            root.resize(640, 900);
            root.show();
            EXPECT_EQ(root.layoutDirection(), theme.direction());
            tarlex::testing::saveScreenGrab(
                root, QStringLiteral("state-views-%1-%2").arg(dark ? u"dark" : u"light", QString::fromLatin1(tag)));
        }
    }
}

} // namespace

} // namespace state_views_test
