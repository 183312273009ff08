/*
 * Opens the key help sheet in a real window and checks its rows, the order of its key caps and how
 * it closes, along with the colours of the small key hint. Till builds the themed and localised
 * window over a container whose setup is a fixed value, and its open() returns the sheet's body.
 * Whether sales on credit are allowed goes in through that setup and decides if the on-account row
 * appears. The widgets change through posted events, so the tests call endOfTurn() before they
 * measure or look for anything.
 */
#include "features/pos/state/pos_setup_providers.h"
#include "features/pos/view/keys/key_help_sheet.h"
#include "features/pos/view/keys/key_hint.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/motion.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace key_help_sheet_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// Draining events is not enough to see widgets go: Qt holds back deleteLater() requests made
// outside a running event loop, so they are sent here explicitly. Without this a closed sheet's
// body could still be found among the window's children.
void endOfTurn()
{
    tarlex::test::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Customers stay enabled in both variants, so the credit switch is the only difference between two
// tills.
state::AsyncValue<std::optional<PosSetup>> setupWithCredit(bool credit)
{
    PosSetup setup;
    setup.currency = QStringLiteral("IQD");
    setup.store.creditSalesEnabled = credit;
    setup.store.customersEnabled = true;
    return state::AsyncValue<std::optional<PosSetup>>::data(setup);
}

// A till window in the language of `tag`, over a container whose till setup allows sales on
// credit or not.
struct Till {
    // The setup provider is overridden with a finished value, so no database is read. The
    // scheduler drops whatever it is handed, so no work the container puts off through it will run
    // during a test.
    Till(const char* tag, bool credit)
        : container(std::vector<state::Override> { posSetupProvider.overrideWithValue(setupWithCredit(credit)) },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        ui::applyTheme(*window, ui::TarlexTheme::till(false, locale));
        new LocalizationScope(lookupAppLocalizations(locale), window.get());
        // With motion reduced, a single endOfTurn() has to be enough after opening or closing; the
        // tests wait for no animation.
        ui::setReduceMotion(*window, true);
        window->show();
        endOfTurn();
    }

    // Gives null when no body was built, so callers assert on the result first. The callback
    // captures this Till, which therefore has to stay in place while the sheet is open.
    KeyHelpBody* open()
    {
        showKeyHelpSheet(window.get(), container, [this] { ++closed; });
        endOfTurn();
        return window->findChild<KeyHelpBody*>(QStringLiteral("pos-key-help"));
    }

    // The caps of each row, as their texts from left to right on the screen.
    std::vector<QStringList> capRows(const KeyHelpBody& body) const
    {
        std::vector<QStringList> rows;
        for (const QWidget* caps : body.findChildren<QWidget*>(QStringLiteral("pos-key-caps"))) {
            std::vector<const KeyCap*> found;
            for (const KeyCap* cap : caps->findChildren<KeyCap*>())
                found.push_back(cap);
            // findChildren follows the widget tree, which says nothing about the screen. Sorting
            // by global x gives what a reader sees in either layout direction, so it needs widgets
            // that are already laid out.
            std::sort(found.begin(), found.end(), [](const KeyCap* a, const KeyCap* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            QStringList texts;
            for (const KeyCap* cap : found)
                texts.append(cap->text());
            rows.push_back(texts);
        }
        return rows;
    }

    // Declared before the window and so destroyed after it: the sheet was given this container and
    // must not outlive it.
    state::ProviderContainer container;
    std::unique_ptr<QWidget> window;
    int closed = 0;
};

TEST(KeyHelpSheet, ListsTheKeysOfEachGroup)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Asked for with credit on, so the third group holds all its rows, the on-account one among
    // them.
    const std::vector<KeyHelpGroup> groups = keyHelpGroups(en, true);
    ASSERT_EQ(groups.size(), 3U);
    EXPECT_EQ(groups[0].title, QStringLiteral("Search and results"));
    EXPECT_EQ(groups[1].title, QStringLiteral("Cart"));
    EXPECT_EQ(groups[0].rows.at(1),
        (KeyHelpRow { { QStringLiteral("Enter") }, QStringLiteral("Add the marked result to the cart") }));
    // The minus cap is the minus sign, not the hyphen.
    EXPECT_EQ(groups[1].rows.at(1).keys, (QStringList { QStringLiteral("+"), QStringLiteral("\u2212") }));
    QStringList tillKeys;
    // Joined with a space, a shortcut of two caps becomes one text: Ctrl and D give "Ctrl D".
    for (const KeyHelpRow& row : groups[2].rows)
        tillKeys.append(row.keys.join(QLatin1Char(' ')));
    EXPECT_EQ(tillKeys,
        (QStringList { QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("F4"), QStringLiteral("F7"),
            QStringLiteral("F8"), QStringLiteral("F10"), QStringLiteral("Ctrl D"), QStringLiteral("?") }));
    // Row 6 is the seventh key in the list above, Ctrl D.
    EXPECT_EQ(groups[2].rows.at(6).label, QStringLiteral("On account"));
}

TEST(KeyHelpSheet, ShowsTheOnAccountRowOnlyWithSalesOnCredit)
{
    for (const bool credit : { false, true }) {
        SCOPED_TRACE(credit ? "credit" : "no credit");
        Till till("en", credit);
        KeyHelpBody* body = till.open();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->showsCredit(), credit);
        const std::vector<QStringList> rows = till.capRows(*body);
        const bool hasCtrl
            = std::find(rows.begin(), rows.end(), QStringList { QStringLiteral("Ctrl"), QStringLiteral("D") })
            != rows.end();
        EXPECT_EQ(hasCtrl, credit);
        // The on-account row is the whole difference, 15 against 14; a count that is off in both
        // runs means another row came or went.
        EXPECT_EQ(rows.size(), credit ? 15U : 14U);
    }
}

TEST(KeyHelpSheet, KeyCapsReadLeftToRightInEveryLanguage)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Till till(tag, true);
        KeyHelpBody* body = till.open();
        ASSERT_NE(body, nullptr);
        const bool rtl = QString::fromLatin1(tag) == QLatin1String("ar");
        EXPECT_EQ(body->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The texts are the till's language, although the sheet builds its body before the
        // body joins the window.
        const QLabel* intro = body->findChild<QLabel*>(QStringLiteral("pos-key-intro"));
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->text(), lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag))).posKeysIntro());
        const std::vector<QStringList> rows = till.capRows(*body);
        // Checked in both languages with the same order: a mirrored row would give D before Ctrl
        // and not be found.
        EXPECT_NE(std::find(rows.begin(), rows.end(), QStringList { QStringLiteral("Ctrl"), QStringLiteral("D") }),
            rows.end());
        EXPECT_NE(
            std::find(rows.begin(), rows.end(), QStringList { QStringLiteral("\u2191"), QStringLiteral("\u2193") }),
            rows.end());

        // The caps stand at the line's end: right of the label in English, left of it in Arabic.
        const QWidget* row = body->findChild<QWidget*>(QStringLiteral("pos-key-row"));
        ASSERT_NE(row, nullptr);
        EXPECT_GE(row->height(), 40);
        const QWidget* caps = row->findChild<QWidget*>(QStringLiteral("pos-key-caps"));
        const QLabel* label = row->findChild<QLabel*>();
        ASSERT_TRUE(caps && label);
        // Geometry is relative to the parent widget, so comparing these edges relies on the caps
        // and the label sharing one.
        if (rtl)
            EXPECT_LT(caps->geometry().right(), label->geometry().left());
        else
            EXPECT_GT(caps->geometry().left(), label->geometry().right());
        for (const KeyCap* cap : body->findChildren<KeyCap*>())
            EXPECT_GE(cap->width(), 28) << cap->text().toStdString();

        // The language tag is part of the name, so the Arabic picture does not replace the English
        // one.
        tarlex::testing::saveScreenGrab(*till.window, QStringLiteral("pos-key-help-%1").arg(QString::fromLatin1(tag)));
    }
}

TEST(KeyHelpSheet, ClosingAnswersOnce)
{
    Till till("en", false);
    ASSERT_NE(till.open(), nullptr);
    auto* sheet = till.window->findChild<ui::AdaptiveSheet*>();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    endOfTurn();
    EXPECT_EQ(till.closed, 1);
    EXPECT_EQ(till.window->findChild<KeyHelpBody*>(), nullptr);
    // A second turn gives a late or repeated callback the chance to show itself; the count has to
    // stay at 1.
    endOfTurn();
    EXPECT_EQ(till.closed, 1);
}

TEST(KeyHint, ColourFollowsTheControlItSitsOn)
{
    QWidget root;
    // An Arabic theme on purpose: the hint has to read left to right even where its surroundings
    // are mirrored.
    ui::applyTheme(root, ui::TarlexTheme::till(false, AppLocale::fromTag(QStringLiteral("ar"))));
    const ui::TarlexPalette& palette = ui::paletteOf(&root);
    auto* hint = new KeyHint(QStringLiteral("F10"), true, &root);
    EXPECT_EQ(hint->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(hint->textColor(), ui::withAlpha(palette.primaryForeground, 0.85));
    // The same hint is switched in place, so the colour has to be worked out from the current
    // state and not kept from construction.
    hint->setOnAccent(false);
    EXPECT_EQ(hint->textColor(), palette.mutedForeground);
    EXPECT_TRUE(hint->accessibleName().isEmpty());
    EXPECT_GT(hint->sizeHint().width(), 0);
}

} // namespace

} // namespace key_help_sheet_test
