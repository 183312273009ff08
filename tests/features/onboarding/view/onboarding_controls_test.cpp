/*
 * Checks the onboarding controls one at a time, without the application around them: choices,
 * business type tiles, guide motions, icons, link opening, PIN setup and the page scaffold. Most
 * tests build a widget on a plain host, send it clicks or keys and read back its state or its
 * drawn pixels. Animations are moved by setting their current time, so the values in the middle do
 * not depend on the speed of the machine. The motion tests run with and without reduced motion,
 * which has to reach the same end state with no animation at all.
 */
#include "core/profiles/business_profiles.h"
#include "features/onboarding/state/external_actions.h"
#include "features/onboarding/view/frame/big_choice.h"
#include "features/onboarding/view/frame/onboarding_icons.h"
#include "features/onboarding/view/frame/onboarding_scaffold.h"
#include "features/onboarding/view/frame/pin_setup_view.h"
#include "features/onboarding/view/guide/guide_motion.h"
#include "features/settings/face/business_type_grid.h"
#include "features/settings/face/business_type_icons.h"
#include "support/event_loop.h"
#include "ui/controls/pin_pad.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace onboarding_controls_test {

namespace {

using namespace tarlex;
using namespace tarlex::onboarding;

TEST(BigChoice, ABusyChoiceIgnoresTaps)
{
    int taps = 0;
    BigChoice choice({ .title = QStringLiteral("Create"), .onTap = [&] { ++taps; } });
    // mouseClick without a position hits the centre of the widget, so the choice gets a definite
    // size although it is never shown.
    choice.resize(400, 88);
    QTest::mouseClick(&choice, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    choice.setBusy(true);
    QTest::mouseClick(&choice, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(BusinessTypeGrid, LaysOutTheProfilesTwoToARowAndPicksThroughTheCaller)
{
    QStringList picked;
    QWidget host;
    host.resize(560, 900);
    // The host owns the grid and deletes it at the end of the test. The caller's onPick only
    // records the key and does not change the selection.
    auto* grid = new ui::BusinessTypeGrid({ .selected = QStringLiteral("SUPERMARKET"),
                                              .onPick = [&](const QString& key) { picked << key; },
                                              .current = QStringLiteral("PHARMACY") },
        &host);
    grid->resize(560, 900);
    host.show();
    test::drainEvents();
    ASSERT_EQ(grid->tiles().size(), profileList().size());
    // Adding one before halving rounds up: 15 profiles give 16 / 2 = 8 rows, where plain integer
    // division would give 7.
    const int rows = int((profileList().size() + 1) / 2);
    EXPECT_EQ(rows, 8) << "fifteen profiles: the last row holds one tile";
    const ui::BusinessTypeTile* last = grid->tiles().back();
    // In a grid 560 wide, half a row is at most 280 and a stretched tile would take nearly all of
    // it, so 400 separates the two cases.
    EXPECT_LT(last->width(), 400) << "the lone last tile keeps half the width";

    auto* current = host.findChild<ui::BusinessTypeTile*>(QStringLiteral("type-tile-PHARMACY"));
    ASSERT_NE(current, nullptr);
    // Being current and being selected are separate here: PHARMACY is disabled and carries a
    // badge, while the selection is on SUPERMARKET.
    EXPECT_FALSE(current->isEnabled());
    EXPECT_NE(current->findChild<QLabel*>(QStringLiteral("type-current-badge")), nullptr);
    QTest::mouseClick(current, Qt::LeftButton);
    EXPECT_TRUE(picked.isEmpty()) << "the current type cannot be picked";

    auto* cafe = host.findChild<ui::BusinessTypeTile*>(QStringLiteral("type-tile-CAFE"));
    ASSERT_NE(cafe, nullptr);
    QTest::mouseClick(cafe, Qt::LeftButton);
    EXPECT_EQ(picked, QStringList { QStringLiteral("CAFE") });
    // The pick of CAFE was reported, but nobody called setSelected, so the old tile stays
    // selected.
    EXPECT_TRUE(host.findChild<ui::BusinessTypeTile*>(QStringLiteral("type-tile-SUPERMARKET"))->selected())
        << "the grid keeps no selection of its own";
}

// A pick keeps the tiles and eases the fill and border of the old and the new choice
// over 180 ms; with reduced motion they change at once.
TEST(BusinessTypeGrid, APickEasesTheTilesInsteadOfMakingThemAgain)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        QWidget host;
        host.resize(560, 900);
        ui::setReduceMotion(host, reduced);
        // Declared before it is assigned because onPick captures the variable by reference; the
        // callback runs on a click, when grid already points to the widget.
        ui::BusinessTypeGrid* grid = nullptr;
        grid = new ui::BusinessTypeGrid({ .selected = QStringLiteral("SUPERMARKET"),
                                            .onPick = [&](const QString& key) { grid->setSelected(key); } },
            &host);
        grid->resize(560, 900);
        host.show();
        test::drainEvents();
        // A copy of the pointers, so that the comparison after the click is one of identity: tiles
        // built anew would have other addresses.
        const std::vector<ui::BusinessTypeTile*> before = grid->tiles();
        auto* old = host.findChild<ui::BusinessTypeTile*>(QStringLiteral("type-tile-SUPERMARKET"));
        auto* cafe = host.findChild<ui::BusinessTypeTile*>(QStringLiteral("type-tile-CAFE"));
        ASSERT_TRUE(old && cafe);
        QTest::mouseClick(cafe, Qt::LeftButton);
        test::drainEvents();
        EXPECT_EQ(grid->tiles(), before) << "the same tiles, so that they can ease";
        EXPECT_TRUE(cafe->selected());
        EXPECT_TRUE(cafe->isChecked());
        EXPECT_FALSE(old->selected());
        if (reduced) {
            // With reduced motion no animation object exists, and the values stand at their ends
            // straight after the click.
            EXPECT_EQ(cafe->selection().animation(), nullptr);
            EXPECT_EQ(cafe->selection().value(), 1.0);
            EXPECT_EQ(old->selection().value(), 0.0);
            continue;
        }
        for (ui::BusinessTypeTile* tile : { cafe, old }) {
            QVariantAnimation* ease = tile->selection().animation();
            ASSERT_NE(ease, nullptr);
            EXPECT_EQ(ease->duration(), 180);
            // Moves the animation to half of its 180 ms by hand instead of waiting for the clock.
            ease->setCurrentTime(90);
            // The new tile runs from 0 to 1 and the old one from 1 to 0. For the old tile the way
            // covered is therefore 1 minus the value: 0.2 counts as 0.8 of the way.
            const double halfway = tile->selection().value();
            EXPECT_GT(halfway, 0.0);
            EXPECT_LT(halfway, 1.0);
            // Easing out: past the middle of the way at half the time.
            EXPECT_GT(tile == cafe ? halfway : 1.0 - halfway, 0.5);
            ease->setCurrentTime(180);
        }
        EXPECT_EQ(cafe->selection().value(), 1.0);
        EXPECT_EQ(old->selection().value(), 0.0);
    }
}

// The start guide's motions, each stepped through its animation: the dots move the wide
// dot to the new step over 220 ms, a new card fades in from the reading end by 6 % of its
// width over 180 ms, and the nested row opens and closes over 180 ms; reduced motion makes
// each jump to its end.
TEST(StartGuideMotion, DotsCardsAndNestedRowsEaseToTheNewStep)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        QWidget host;
        host.resize(600, 400);
        // Set on the host before the guide widgets are made, so that it already applies when they
        // set up their motion.
        ui::setReduceMotion(host, reduced);
        const ui::TarlexPalette& p = ui::paletteOf(&host);

        // The move goes from step 0 to step 1 of six. The dots, like the slide and the grow widget
        // below, live on the stack with the host as parent; they are destroyed before the host, so
        // Qt takes them off its child list and does not delete them a second time.
        GuideDots dots(0, 1, 6, &host);
        // Checks the duration and moves the motion to the given time. With reduced motion it only
        // checks that there is no animation, so the calls for the end state can be shared by both
        // modes.
        const auto settle = [reduced](const ui::MotionValue& motion, int duration, int at) {
            if (reduced) {
                EXPECT_EQ(motion.animation(), nullptr);
                return;
            }
            ASSERT_NE(motion.animation(), nullptr);
            EXPECT_EQ(motion.animation()->duration(), duration);
            motion.animation()->setCurrentTime(at);
        };
        // The start and the middle can be seen only with motion: dot 0 begins wide at 24 and dot 1
        // narrow at 8, and at 110 of 220 ms dot 1 lies between the two.
        if (!reduced) {
            EXPECT_EQ(dots.dotWidth(0), 24.0);
            EXPECT_EQ(dots.dotWidth(1), 8.0);
            settle(dots.motion(), 220, 110);
            EXPECT_GT(dots.dotWidth(1), 8.0);
            EXPECT_LT(dots.dotWidth(1), 24.0);
        }
        settle(dots.motion(), 220, 220);
        EXPECT_EQ(dots.dotWidth(0), 8.0);
        EXPECT_EQ(dots.dotWidth(1), 24.0);
        EXPECT_EQ(dots.dotColor(0), ui::withAlpha(p.primary, 0.55)) << "an earlier step: dimmed accent";
        EXPECT_EQ(dots.dotColor(1), p.primary);
        EXPECT_EQ(dots.dotColor(2), ui::withAlpha(p.mutedForeground, 0.25)) << "a later step: faint";

        for (const bool rtl : { false, true }) {
            SCOPED_TRACE(rtl ? "right to left" : "left to right");
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            auto* card = new QFrame;
            card->setMinimumSize(500, 200);
            GuideSlideIn slide(card, &host);
            slide.setLayoutDirection(host.layoutDirection());
            slide.resize(500, 200);
            if (!reduced) {
                // 6 % of the width of 500 is 30. Left to right the card starts 30 to the right of
                // its place; right to left the sign turns round.
                EXPECT_EQ(slide.offset(), rtl ? -30 : 30) << "from the reading end";
                ASSERT_NE(card->graphicsEffect(), nullptr);
                settle(slide.motion(), 180, 90);
                EXPECT_NE(slide.offset(), 0);
                // 15 is half of the starting offset of 30. A linear motion would stand at 15 at
                // this time, so a smaller rest shows that the motion is fast first and slow later.
                EXPECT_LT(std::abs(slide.offset()), 15) << "easing out: most of the way at half the time";
            }
            settle(slide.motion(), 180, 180);
            EXPECT_EQ(slide.offset(), 0);
            // At the end the card fills the slide exactly, with nothing left of the offset.
            EXPECT_EQ(card->geometry(), QRect(0, 0, 500, 200));
            EXPECT_EQ(card->graphicsEffect(), nullptr) << "at rest the card draws without the fade";
        }

        for (const bool open : { true, false }) {
            SCOPED_TRACE(open ? "opening" : "closing");
            auto* row = new QCheckBox(QStringLiteral("Cashiers may record expenses"));
            row->setMinimumHeight(40);
            // The row starts in the opposite state and moves to open: opening runs from height 0
            // to 40, closing from 40 to 0.
            GuideGrow grow(row, !open, open, &host);
            if (!reduced) {
                // The full height of 40 comes from the minimum height set on the row above.
                EXPECT_EQ(grow.heightForWidth(400), open ? 0 : 40);
                settle(grow.motion(), 180, 90);
                EXPECT_GT(grow.heightForWidth(400), 0);
                EXPECT_LT(grow.heightForWidth(400), 40);
            }
            settle(grow.motion(), 180, 180);
            EXPECT_EQ(grow.heightForWidth(400), open ? 40 : 0);
            // The host is never shown, so isVisible() would be false in either case. isVisibleTo()
            // tells whether the widget would show together with its host, which is what differs
            // between open and closed.
            EXPECT_EQ(grow.isVisibleTo(&host), open);
        }
    }
}

// Adds up the differences of the three colour channels and ignores alpha. Equal colours give 0,
// black against white gives 3 * 255 = 765.
int colourDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The drawn pixel under `label` that stands out most from `fill`: a fully covered glyph pixel.
QColor inkUnder(const QImage& image, const QLabel& label, QColor fill)
{
    // Starts at the fill with distance 0 and changes only for a pixel that lies further away.
    // Smoothed glyph edges are mixed with the fill and lose against full ink; if no pixel differs,
    // the fill itself is returned.
    QColor ink = fill;
    // A label's geometry is relative to its parent, so the image has to be a picture of that
    // parent. The intersection keeps pixelColor() within the image, and an empty one skips the
    // loops.
    const QRect area = label.geometry().intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (colourDistance(pixel, fill) > colourDistance(ink, fill))
                ink = pixel;
        }
    }
    return ink;
}

TEST(FilledChoices, TitleAndHintAreDrawnInTheOnPrimaryColour)
{
    struct Case {
        const char* name;
        bool dark;
        // Builds the filled control under `host` and returns it.
        std::function<QWidget*(QWidget& host)> make;
    };
    // Each builder makes its control as a child of host, which owns it, and returns the widget
    // whose labels and pixels are examined.
    const auto bigChoice = [](QWidget& host) -> QWidget* {
        auto* choice = new BigChoice({ .primary = true,
                                         .title = QStringLiteral("Create account"),
                                         .subtitle = QStringLiteral("Keep the shop in the cloud") },
            &host);
        choice->resize(400, 96);
        return choice;
    };
    const auto selectedTile = [](QWidget& host) -> QWidget* {
        auto* grid = new ui::BusinessTypeGrid({ .selected = QStringLiteral("PHARMACY") }, &host);
        grid->resize(560, 900);
        // The tile is returned rather than the grid, because the selected tile is what carries the
        // fill.
        return host.findChild<ui::BusinessTypeTile*>(QStringLiteral("type-tile-PHARMACY"));
    };
    for (const Case& c : { Case { "primary choice, light", false, bigChoice },
             Case { "primary choice, dark", true, bigChoice }, Case { "selected tile, light", false, selectedTile },
             Case { "selected tile, dark", true, selectedTile } }) {
        SCOPED_TRACE(c.name);
        const ui::TarlexTheme theme
            = ui::TarlexTheme::build(c.dark ? ui::TarlexSurface::dark : ui::TarlexSurface::light, false);
        QWidget host;
        host.resize(600, 900);
        // The theme is applied before the control is made and shown, so the control is built with
        // the colours under test.
        ui::applyTheme(host, theme);
        QWidget* filled = c.make(host);
        ASSERT_NE(filled, nullptr);
        host.show();
        test::drainEvents();
        const QImage image = filled->grab().toImage();
        const ui::TarlexPalette& p = theme.palette();
        const QList<QLabel*> labels = filled->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2) << "a title and its hint";
        for (const QLabel* label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            // This covers the colour that the label is set to use; the pixel check below covers
            // what reaches the screen, which a style could still change.
            EXPECT_EQ(label->palette().color(label->foregroundRole()).rgb(), p.primaryForeground.rgb());
            const QColor ink = inkUnder(image, *label, p.primary);
            // Compares two distances instead of asking for an exact colour, since thin smoothed
            // glyphs may have no pixel of the pure text colour. The ink only has to be nearer to
            // the on-primary colour than to the normal text colour.
            EXPECT_LT(colourDistance(ink, p.primaryForeground), colourDistance(ink, p.foreground))
                << "the text is drawn in " << ink.name().toStdString() << " on " << p.primary.name().toStdString();
        }
    }
}

TEST(BusinessTypeIcon, AnUnlistedTypeGetsTheSupermarketsCart)
{
    // An unknown key yields a usable icon, the same code point as SUPERMARKET, and not an empty
    // result.
    EXPECT_EQ(ui::businessTypeIcon(QStringLiteral("NOPE")), ui::store_icons::shoppingCart.codePoint);
    EXPECT_EQ(ui::businessTypeIcon(QStringLiteral("SUPERMARKET")), ui::store_icons::shoppingCart.codePoint);
    EXPECT_EQ(ui::businessTypeIcon(QStringLiteral("PHARMACY")), ui::store_icons::pill.codePoint);
}

TEST(ExternalActions, AFailingOpenerAnswersFalse)
{
    // The exception stays inside openUrl and becomes false, so a caller has one kind of failure to
    // handle.
    const ExternalActions refusing([](const QUrl&) -> bool { throw std::runtime_error("no handler"); });
    EXPECT_FALSE(refusing.openUrl(QUrl(QStringLiteral("https://example.invalid"))));
    const ExternalActions taking([](const QUrl&) { return true; });
    EXPECT_TRUE(taking.openUrl(QUrl(QStringLiteral("tel:+9647700000000"))));
    // This opener answers true to whatever it gets, so false here shows that the empty URL was
    // stopped before reaching it.
    EXPECT_FALSE(taking.openUrl(QUrl())) << "an empty link is never handed on";
}

// Holds one PinSetupView whose caller accepts every PIN and records it, so that confirmed lists
// exactly what the view has handed on.
class PinSetupViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<PinSetupView>(PinSetupOptions { .onPin =
                                                                    [this](const QString& pin, auto answer) {
                                                                        confirmed << pin;
                                                                        // The view learns the outcome through this callback;
                                                                        // here it comes at once and is always positive.
                                                                        answer(true);
                                                                    },
            .name = QStringLiteral("Sara") });
        view->show();
    }
    // Waits until the pad is visible and not busy, as the view may have put a new pad in place
    // since the last entry. With enter set to false, the digits alone have to cause the
    // submission.
    void type(const QString& pin, bool enter = true)
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return view->pad()->isVisible() && !view->pad()->busy(); }));
        QTest::keyClicks(view->pad(), pin);
        if (enter)
            QTest::keyClick(view->pad(), Qt::Key_Return);
        test::drainEvents();
    }
    std::unique_ptr<PinSetupView> view;
    QStringList confirmed;
};

TEST_F(PinSetupViewTest, TheSamePinTwiceIsHandedOnOnce)
{
    type(QStringLiteral("2468"));
    EXPECT_TRUE(view->repeating());
    EXPECT_EQ(view->pad()->objectName(), QStringLiteral("pin-setup-repeat")) << "a fresh pad for the repetition";
    // The new pad starts empty, so nothing of the first entry is left in the second.
    EXPECT_TRUE(view->pad()->entry().isEmpty());
    type(QStringLiteral("2468"));
    // The list has exactly one element: the first entry alone hands nothing on, and the matching
    // repetition does so once.
    EXPECT_EQ(confirmed, QStringList { QStringLiteral("2468") });
}

TEST_F(PinSetupViewTest, ADifferentRepetitionStartsOverWithTheMismatch)
{
    type(QStringLiteral("2468"));
    // A valid PIN, but not the one entered first. The view drops both entries and returns to the
    // first stage, and the caller hears of neither.
    type(QStringLiteral("1357"));
    EXPECT_FALSE(view->repeating());
    EXPECT_FALSE(view->error().isEmpty());
    EXPECT_EQ(view->pad()->objectName(), QStringLiteral("pin-setup-first"));
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(PinSetupViewTest, ThreeDigitsAreNeverSubmittedAndSixAreAtOnce)
{
    // type() presses Enter as well here, so this also shows that Enter does not submit three
    // digits and leaves them on the pad.
    type(QStringLiteral("123"));
    EXPECT_FALSE(view->repeating());
    EXPECT_EQ(view->pad()->entry(), QStringLiteral("123")) << "three digits wait for more";
    // One Backspace for each of the three digits empties the pad, so the next entry has six digits
    // in total and not nine.
    QTest::keyClick(view->pad(), Qt::Key_Backspace);
    QTest::keyClick(view->pad(), Qt::Key_Backspace);
    QTest::keyClick(view->pad(), Qt::Key_Backspace);
    type(QStringLiteral("123456"), false);
    EXPECT_TRUE(view->repeating()) << "six digits submit without Enter";
}

TEST_F(PinSetupViewTest, TheDemoShopsPinsAreRefused)
{
    // One view takes all three in turn, so a refusal must also leave the pad ready for the next
    // entry. Each is refused at the first entry, before any repetition is asked for.
    for (const char* pin : { "6058", "3872", "2947" }) {
        SCOPED_TRACE(pin);
        type(QString::fromLatin1(pin));
        EXPECT_FALSE(view->repeating());
        EXPECT_FALSE(view->error().isEmpty());
    }
}

TEST(OnboardingScaffold, ACompactWidthShowsNoCardAndTheBackArrowFollowsTheDirection)
{
    // Gives the width and direction to build with, and whether a card is expected: none at 480,
    // one at 800 in either direction.
    struct Case {
        const char* name;
        int width;
        Qt::LayoutDirection direction;
        bool card;
    };
    for (const Case& c : { Case { "compact", 480, Qt::LeftToRight, false },
             Case { "medium", 800, Qt::LeftToRight, true }, Case { "right to left", 800, Qt::RightToLeft, true } }) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.setLayoutDirection(c.direction);
        host.resize(c.width, 700);
        auto* scaffold = new OnboardingScaffold(
            { .title = QStringLiteral("Title"), .onBack = [] {}, .stepLabel = QStringLiteral("1/3") },
            new QLabel(QStringLiteral("x")), &host);
        scaffold->resize(c.width, 700);
        host.show();
        test::drainEvents();
        EXPECT_EQ(scaffold->cardShown(), c.card);
        auto* back = scaffold->findChild<QAbstractButton*>(QStringLiteral("onboarding-back"));
        auto* step = scaffold->findChild<QLabel*>(QStringLiteral("onboarding-step-label"));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(step, nullptr);
        // Both positions are mapped to the scaffold, because x() alone is relative to each
        // widget's own parent. Left to right the arrow has the smaller x; right to left the bar is
        // mirrored and the comparison turns out false.
        const bool backAtLeft = back->mapTo(scaffold, QPoint(0, 0)).x() < step->mapTo(scaffold, QPoint(0, 0)).x();
        EXPECT_EQ(backAtLeft, c.direction == Qt::LeftToRight) << "the step label sits at the end of the bar";
        auto* name = scaffold->findChild<QLabel*>(QStringLiteral("onboarding-app-name"));
        ASSERT_NE(name, nullptr);
        const auto centre = [scaffold](QWidget* w) { return w->mapTo(scaffold, w->rect().center()).x(); };
        // Compares distances between centres instead of left and right, so one check holds in both
        // directions: the name must be nearer to the back arrow than to the step label.
        EXPECT_LT(std::abs(centre(name) - centre(back)), std::abs(centre(name) - centre(step)))
            << "the app name stays beside the mark at the start of the bar";
    }
}

} // namespace

} // namespace onboarding_controls_test
