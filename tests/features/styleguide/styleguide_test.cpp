/*
 * Puts the style guide screen into a plain window and drives it with clicks and keys, checking
 * that its language and appearance switches stay within the screen and that the samples in its
 * sections respond as they should. The surrounding window carries a language and a theme of its
 * own, which the tests compare with those of the screen. A test switches the section or presses a
 * control, lets the event loop drain, and then finds widgets by object name or type. Images of the
 * sections and of the shell demo are saved along the way.
 */
#include "features/styleguide/view/styleguide_screen.h"
#include "features/styleguide/view/styleguide_shell_demo.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <QApplication>

#include <gtest/gtest.h>

namespace styleguide_test {

namespace {

using namespace tarlex;
using namespace tarlex::styleguide;
using namespace tarlex::ui;

// The application around the screen: Arabic and the light surface unless told otherwise.
struct App {
    // The localization scope, the theme and the motion setting go on root before the screen is
    // created, so they are in place when it builds its widgets. Both the scope and the screen are
    // children of root, which deletes them.
    explicit App(const char* tag = "ar", TarlexSurface surface = TarlexSurface::light)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &root);
        applyTheme(root, TarlexTheme::forLocale(surface, locale));
        setReduceMotion(root, true);
        screen = new StyleguideScreen(&root);
        root.resize(1100, 900);
        screen->resize(root.size());
        root.show();
        tarlex::test::drainEvents();
    }
    void settle()
    {
        // Handling one batch of events can queue another, hence the second round. No layout ties
        // the screen to root, so its size is set by hand, and the last round handles what the
        // resize caused.
        tarlex::test::drainEvents();
        tarlex::test::drainEvents();
        screen->resize(root.size());
        tarlex::test::drainEvents();
    }
    // Searches below the screen only and gives null when nothing matches. Call it again after a
    // switch instead of keeping the pointer, since the switch may replace widgets.
    template <class T> T* find(const QString& name) const { return screen->findChild<T*>(name); }

    // Held by value, so it is destroyed together with App and takes its child widgets along.
    QWidget root;
    StyleguideScreen* screen = nullptr;
};

// Two languages, two surfaces and eight sections make 32 images. App is built anew for each pair
// of language and surface; within a pair only the section changes.
TEST(StyleguideScreen, GrabsEverySectionInArabicAndEnglishLightAndDark)
{
    const StyleguideSection sections[]
        = { StyleguideSection::colors, StyleguideSection::type, StyleguideSection::spacing, StyleguideSection::buttons,
              StyleguideSection::forms, StyleguideSection::feedback, StyleguideSection::data, StyleguideSection::pos };
    // Matched to sections by index, so an entry added or moved in one array needs the same change
    // in the other, or images are saved under the wrong name.
    const char* names[] = { "colors", "type", "spacing", "buttons", "forms", "feedback", "data", "pos" };
    for (const char* tag : { "ar", "en" }) {
        for (const TarlexSurface surface : { TarlexSurface::light, TarlexSurface::dark }) {
            App app(tag, surface);
            for (size_t i = 0; i < std::size(sections); ++i) {
                SCOPED_TRACE(std::string(tag) + " " + names[i]);
                app.screen->showSection(sections[i]);
                app.settle();
                EXPECT_EQ(app.screen->layoutDirection(),
                    QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
                const QString file
                    = QStringLiteral("styleguide_%1_%2_%3")
                          .arg(QString::fromLatin1(tag),
                              surface == TarlexSurface::light ? QStringLiteral("light") : QStringLiteral("dark"),
                              QString::fromLatin1(names[i]));
                // An empty result is taken as a failed grab.
                EXPECT_FALSE(tarlex::testing::saveScreenGrab(*app.screen, file).isEmpty());
            }
        }
    }
}

TEST(StyleguideScreen, SwitchesRedrawTheScreenOnly)
{
    App app("ar");
    // Keeps the text and not the label, so the comparison after the switch does not depend on the
    // old widget still being there.
    const QString arabicTitle = app.find<QLabel>(QStringLiteral("sg-title"))->text();
    QTest::mouseClick(app.find<KChoicePill>(QStringLiteral("sg-language-en")), Qt::LeftButton);
    app.settle();
    EXPECT_EQ(app.find<QLabel>(QStringLiteral("sg-title"))->text(), QStringLiteral("Style guide"));
    EXPECT_NE(arabicTitle, QStringLiteral("Style guide"));
    EXPECT_EQ(app.screen->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(app.root.layoutDirection(), Qt::RightToLeft) << "the application keeps its own language";
    EXPECT_TRUE(app.find<KChoicePill>(QStringLiteral("sg-language-en"))->selected());

    // Surface and section pills are named after the integer value of their enumerator, so the name
    // is built from the enum and follows it if the values change.
    QTest::mouseClick(
        app.find<KChoicePill>(QStringLiteral("sg-surface-%1").arg(int(TarlexSurface::pos))), Qt::LeftButton);
    app.settle();
    EXPECT_EQ(paletteOf(app.screen->sectionWidget()), TarlexPalette::pos());
    // The root still has the light palette that App gave it, which shows that the till surface
    // went no further than the screen.
    EXPECT_EQ(paletteOf(&app.root), TarlexPalette::light());

    QTest::mouseClick(
        app.find<KChoicePill>(QStringLiteral("sg-section-%1").arg(int(StyleguideSection::buttons))), Qt::LeftButton);
    app.settle();
    EXPECT_EQ(app.screen->section(), StyleguideSection::buttons);
}

TEST(StyleguideScreen, TillSectionSamples)
{
    App app("en", TarlexSurface::light);
    app.screen->showSection(StyleguideSection::pos);
    app.settle();
    QWidget* panel = app.screen->sectionWidget();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(paletteOf(panel), TarlexPalette::pos()) << "the till palette under the light appearance";
    auto* pin = app.screen->findChild<PinPad*>();
    ASSERT_NE(pin, nullptr);
    pin->setFocus();
    // A full attempt at the pad: four digits and then Return, after which the entry must be empty
    // again.
    for (const Qt::Key k : { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_Return }) {
        QTest::keyClick(pin, k);
    }
    EXPECT_TRUE(pin->entry().isEmpty()) << "the sample never accepts a PIN";
    ASSERT_NE(app.screen->findChild<NumPad*>(), nullptr);
    EXPECT_NE(app.screen->findChild<NumPad*>()->key(QStringLiteral("numpad-extra")), nullptr);
}

// The forms section's keyboard list: the arrows move the highlight while the search field
// keeps the focus, Escape hands the keys back.
TEST(StyleguideScreen, KeyboardListSampleFollowsTheArrows)
{
    App app("en");
    app.screen->showSection(StyleguideSection::forms);
    app.settle();
    auto* search = app.find<SearchField>(QStringLiteral("sg-keyboard-list-search"));
    ASSERT_NE(search, nullptr);
    // The scope is looked up starting from the search field, so a null result would mean that the
    // field is not inside a keyboard list.
    KeyboardListScope* scope = KeyboardListScope::maybeOf(search);
    ASSERT_NE(scope, nullptr);
    // A widget has the keyboard focus only while its window is active. Activating root here keeps
    // hasFocus() below from depending on the platform to do it.
    QApplication::setActiveWindow(&app.root);
    search->lineEdit()->setFocus();
    tarlex::test::drainEvents();
    QTest::keyClick(search->lineEdit(), Qt::Key_Down);
    // Nothing is highlighted at first, so the first Down lands on row 0 and two more lead to row
    // 2.
    EXPECT_EQ(scope->highlight(), 0);
    QTest::keyClick(search->lineEdit(), Qt::Key_Down);
    QTest::keyClick(search->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(scope->highlight(), 2);
    EXPECT_TRUE(search->lineEdit()->hasFocus());
    QTest::keyClick(search->lineEdit(), Qt::Key_Escape);
    // An empty optional means no highlight at all, unlike 0, which is the first row.
    EXPECT_EQ(scope->highlight(), std::nullopt);
}

TEST(StyleguideScreen, SampleListShowsLowStockAsAWarning)
{
    App app("en");
    app.screen->showSection(StyleguideSection::data);
    app.settle();
    // Adds up two sources: StatusBadge widgets that are visible, whatever their tone, and badges
    // painted in list rows, which count only in the warn tone.
    int warnings = 0;
    for (StatusBadge* badge : app.screen->sectionWidget()->findChildren<StatusBadge*>()) {
        warnings += badge->isVisibleTo(app.screen) ? 1 : 0;
    }
    // The sample list paints its badges in its rows.
    int lists = 0;
    for (ColumnList* list : app.screen->sectionWidget()->findChildren<ColumnList*>()) {
        // A list without rows gives way to its empty state and its view is hidden, so it is
        // skipped, and one list remains to be counted.
        if (!list->view()->isVisibleTo(app.screen))
            continue;
        ++lists;
        // The tester checks the model for consistency as soon as it is constructed, and in Fatal
        // mode a violation aborts the test program.
        QAbstractItemModelTester tester(list->view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // A painted badge is no widget and findChildren() can't see it, so the model is walked
        // down from row to cell, line and piece.
        for (const ColumnRow& row : list->model().rows())
            for (const ListCell& cell : row.cells)
                for (const CellLine& line : cell)
                    for (const CellPiece& piece : line)
                        warnings += piece.kind == CellPiece::Kind::badge && piece.tone == StatusTone::warn ? 1 : 0;
    }
    EXPECT_EQ(lists, 1) << "the empty sample shows its empty state";
    EXPECT_EQ(warnings, 1) << "only the tea's 8 units";
    EXPECT_GE(app.screen->sectionWidget()->findChildren<EmptyState*>().size(), 1);
}

TEST(StyleguideScreen, MenuOpensTheShellDemoOnTheProducts)
{
    App app("ar");
    app.root.resize(1200, 800);
    QTest::mouseClick(app.find<QToolButton>(QStringLiteral("sg-menu")), Qt::LeftButton);
    tarlex::test::drainEvents();
    // Searched from root and not through find(), which would miss a demo attached outside the
    // screen.
    auto* demo = app.root.findChild<StyleguideShellDemo*>();
    ASSERT_NE(demo, nullptr);
    // The index counts from zero, so this is the fourth entry.
    EXPECT_EQ(demo->selectedIndex(), 3);
    EXPECT_EQ(demo->layoutDirection(), Qt::RightToLeft) << "the application's own language";
    tarlex::testing::saveScreenGrab(*demo, QStringLiteral("styleguide_shell_demo_ar"));
    QTest::keyClick(demo, Qt::Key_Escape);
    tarlex::test::drainEvents();
    // The pointer is read again after Escape, so the demo must be hidden but not yet destroyed
    // once the events are drained.
    EXPECT_FALSE(demo->isVisible());
}

} // namespace

} // namespace styleguide_test
