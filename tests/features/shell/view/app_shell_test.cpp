/*
 * Drives the shell, the language sheet and the user menu as bare widgets, with plain lambdas in
 * place of the router and the session. ShellWindow puts a shell made from the sample() entries
 * into a real, shown window and records what the shell asks for, so a test acts by mouse or key,
 * drains the events and then reads the record. The sheet and menu tests build their own window and
 * collect the callbacks in a string list. Every window gets its localization scope and theme
 * before the widget under test is created in it.
 */
#include "features/shell/view/app_shell.h"
#include "features/shell/view/user_menu.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/adaptive_shell.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace app_shell_test {

namespace {

using namespace tarlex;
using namespace tarlex::shell;

// The positions matter: the tests below address entries by index, with 2 being /orders and 4 being
// /expenses. Entry 4 has an id that differs from its path on purpose of the label check, since its
// name comes from the accounts key and not from the id.
std::vector<ShellEntry> sample()
{
    return { { QStringLiteral("dashboard"), QStringLiteral("/home"), 0xE1C1, QStringLiteral("main") },
        { QStringLiteral("pos"), QStringLiteral("/pos"), 0xE535, QStringLiteral("sell") },
        { QStringLiteral("orders"), QStringLiteral("/orders"), 0xE3D3, QStringLiteral("sell") },
        { QStringLiteral("products"), QStringLiteral("/products"), 0xE129, QStringLiteral("shop") },
        { QStringLiteral("customers"), QStringLiteral("/expenses"), 0xE3D3, QStringLiteral("shop") },
        { QStringLiteral("reports"), QStringLiteral("/reports"), 0xE2A3, QStringLiteral("manage") },
        { QStringLiteral("settings"), QStringLiteral("/settings"), 0xE154, QString() } };
}

// The callbacks capture this, so the object has to stay where it was built; the QWidget member
// already rules out copying.
struct ShellWindow {
    ShellWindow(std::vector<ShellEntry> entries, const QString& path, int width,
        std::optional<QString> store = QStringLiteral("Corner Shop"))
    {
        new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
        applyTheme(window, ui::TarlexTheme::light());
        ui::setReduceMotion(window, true);
        // The body is created without a parent and handed to the shell below; field stays
        // reachable for the tests that type into the page.
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        field = new QLineEdit(body);
        column->addWidget(field);
        // The go callback only notes the path and nothing feeds it back, so the shell keeps the
        // path it was built with. A test that needs another location builds another ShellWindow.
        shell = new AppShell({ .entries = std::move(entries),
                                 .accountsKey = QStringLiteral("expenses"),
                                 .path = path,
                                 .storeName = std::move(store),
                                 .body = body,
                                 .go = [this](const QString& to) { went << to; },
                                 .lockNow = [this] { ++locks; } },
            &window);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the shell is as wide as the window, so a case of 400 really tests 400
        // and not a few pixels less.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shell);
        window.resize(width, 700);
        window.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus belongs to the active window, and the shortcut test relies on its field
        // having it.
        QApplication::setActiveWindow(&window);
        tarlex::test::drainEvents();
    }
    QWidget window;
    AppShell* shell = nullptr;
    QLineEdit* field = nullptr;
    QStringList went;
    int locks = 0;
};

// The frame picks sidebar, rail or bottom bar by the window's width; each offers the
// destinations with their labels, and choosing one replaces the location with its path.
TEST(AppShell, DestinationsAtEachWidth)
{
    // One width for each kind of navigation. The item names all end in 2, the index of /orders in
    // sample().
    struct Case {
        const char* name;
        int width;
        const char* navigation;
        const char* item;
    } cases[] = {
        { "compact", 400, "shell-bottom-bar", "bar-item-2" },
        { "medium", 800, "shell-rail", "rail-item-2" },
        { "expanded", 1280, "shell-sidebar", "sidebar-item-2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path lies below an entry's path and equals none: /expenses/e1 belongs to /expenses,
        // which is entry 4.
        ShellWindow w(sample(), QStringLiteral("/expenses/e1"), c.width);
        ASSERT_TRUE(w.shell->framed());
        ASSERT_NE(w.shell->frame()->navigation(), nullptr);
        EXPECT_EQ(w.shell->frame()->navigation()->objectName(), QString::fromLatin1(c.navigation));
        EXPECT_EQ(w.shell->selectedIndex(), 4) << "the accounts entry stays highlighted below /expenses";
        auto* item = w.shell->findChild<QAbstractButton*>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item, Qt::LeftButton);
        tarlex::test::drainEvents();
        // Comparing the whole list also proves that one click navigates exactly once.
        EXPECT_EQ(w.went, QStringList { QStringLiteral("/orders") });
    }
    ShellWindow sidebar(sample(), QStringLiteral("/nowhere"), 1280);
    EXPECT_EQ(sidebar.shell->selectedIndex(), 0) << "no match highlights the first";
    QStringList labels;
    // The 7 is the size of sample() and has to change with it, as the result of findChild is
    // dereferenced unchecked.
    for (int i = 0; i < 7; ++i) {
        labels
            << sidebar.shell->findChild<QAbstractButton*>(QStringLiteral("sidebar-item-%1").arg(i))->accessibleName();
    }
    // Labels come from the English catalogue and not from the ids: the entry "orders" reads
    // "Receipts".
    EXPECT_EQ(labels.at(0), QStringLiteral("Dashboard"));
    EXPECT_EQ(labels.at(2), QStringLiteral("Receipts"));
    EXPECT_EQ(labels.at(4), QStringLiteral("Expenses")) << "named by the accounts key";
}

TEST(AppShell, LockShortcutAndTheLoneDestination)
{
    {
        ShellWindow w(sample(), QStringLiteral("/home"), 1280);
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_L, Qt::ControlModifier);
        // Adding Shift must not count as the shortcut, so the two key presses together leave locks
        // at 1.
        QTest::keyClick(w.field, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(w.locks, 1) << "Ctrl+L locks also while typing in a field";
        // The shortcut is consumed before the field can take the key as text.
        EXPECT_TRUE(w.field->text().isEmpty());
    }
    {
        // With a single entry the shell draws no frame, and the lock shortcut goes with it: the
        // same key press leaves locks at 0.
        ShellWindow w({ sample().front() }, QStringLiteral("/home"), 1280);
        EXPECT_FALSE(w.shell->framed()) << "one destination is no navigation";
        QTest::keyClick(w.field, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(w.locks, 0);
    }
}

TEST(AppShell, TitleFallsBackToTheAppName)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Blanks are ignored only when deciding whether there is a name. A name with text in it comes
    // back untouched, outer spaces included, while three spaces count as none.
    EXPECT_EQ(AppShell::titleFor(en, QStringLiteral("  Corner Shop ")), QStringLiteral("  Corner Shop "));
    EXPECT_EQ(AppShell::titleFor(en, QStringLiteral("   ")), QStringLiteral("Tarlex"));
    EXPECT_EQ(AppShell::titleFor(en, std::nullopt), QStringLiteral("Tarlex"));
}

// The language sheet lists Arabic first in every interface, each language named in its own
// script and direction; a choice hands the tag on and closes the sheet.
TEST(DisplaySheets, LanguagesInTheirOwnNames)
{
    QWidget window;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("de"))), &window);
    applyTheme(window, ui::TarlexTheme::light());
    ui::setReduceMotion(window, true);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList chosen;
    showLanguageSheet(&window, QStringLiteral("de"), [&](const QString& tag) { chosen << tag; });
    tarlex::test::drainEvents();
    auto* sheet = window.findChild<ui::AdaptiveSheet*>();
    ASSERT_NE(sheet, nullptr);
    // findChildren follows the order of the children, which is the order of creation as long as no
    // row is raised or lowered, so index 0 stands for the top row.
    const QList<ChoiceRow*> rows = sheet->findChildren<ChoiceRow*>();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(0)->objectName(), QStringLiteral("language-ar"));
    auto* arabic = rows.at(0)->findChild<QLabel*>(QStringLiteral("choice-label"));
    EXPECT_EQ(arabic->text(), QStringLiteral("العربية"));
    EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
    // The mark follows the tag passed to showLanguageSheet, here "de", and not the position in the
    // list.
    EXPECT_TRUE(sheet->findChild<ChoiceRow*>(QStringLiteral("language-de"))->selected());
    QTest::mouseClick(sheet->findChild<ChoiceRow*>(QStringLiteral("language-en")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(chosen, QStringList { QStringLiteral("en") });
}

// The menu's entries in order, each running its own action; switching the member and
// locking are two different actions.
TEST(ShellUserMenu, EntriesAndActions)
{
    QWidget window;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
    applyTheme(window, ui::TarlexTheme::light());
    QStringList ran;
    // The chosen language differs from the English interface, so the check at the end can tell a
    // language's own name from a translated one.
    auto* button = new ShellUserMenu({ .memberName = QStringLiteral("Sara Ahmed"),
                                         .roleKey = QStringLiteral("OWNER"),
                                         .languageTag = QStringLiteral("ar"),
                                         .themeMode = ThemeModeChoice::dark,
                                         .chooseLanguage = [&] { ran << QStringLiteral("language"); },
                                         .chooseTheme = [&] { ran << QStringLiteral("theme"); },
                                         .switchUser = [&] { ran << QStringLiteral("switch"); },
                                         .lock = [&] { ran << QStringLiteral("lock"); } },
        &window);
    // The menu is declared after the window and so is destroyed first; a parent it may have then
    // no longer holds it and cannot delete it twice.
    std::unique_ptr<QMenu> menu(button->buildMenu());
    QStringList names;
    for (QAction* action : menu->actions()) {
        // Actions without an object name are not entries to pick, so they are neither listed nor
        // triggered.
        if (!action->objectName().isEmpty()) {
            names << action->objectName();
            action->trigger();
        }
    }
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("menu-language"), QStringLiteral("menu-theme"),
            QStringLiteral("menu-switch-user"), QStringLiteral("menu-lock") }));
    // Read side by side with names, this pairs each entry with its callback: the third entry,
    // menu-switch-user, must give the third record, "switch".
    EXPECT_EQ(ran,
        (QStringList {
            QStringLiteral("language"), QStringLiteral("theme"), QStringLiteral("switch"), QStringLiteral("lock") }));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("menu-theme"))->text().contains(QStringLiteral("Dark")));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("menu-language"))->text().contains(QStringLiteral("العربية")));
}

// The menu's head names the member signed in, in the page's own colours: it is no entry to
// pick, and that must not grey the name out as if it were unavailable.
TEST(ShellUserMenu, TheHeadReadsInThePagesColours)
{
    QWidget window;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("ar"))), &window);
    applyTheme(window, ui::TarlexTheme::light());
    auto* button = new ShellUserMenu(
        { .memberName = QStringLiteral("Azad Karim"), .roleKey = QStringLiteral("OWNER") }, &window);
    std::unique_ptr<QMenu> menu(button->buildMenu());
    menu->show();
    auto* name = menu->findChild<QLabel*>(QStringLiteral("menu-member-name"));
    ASSERT_NE(name, nullptr);
    // A disabled label is painted from the Disabled group of its palette. Reading the group that
    // matches the label's state compares the colour really seen; reading Active alone would pass
    // even with the name greyed out.
    const QPalette::ColorGroup shown = name->isEnabled() ? QPalette::Active : QPalette::Disabled;
    EXPECT_EQ(name->palette().color(shown, QPalette::WindowText), ui::themeOf(&window).palette().foreground);
}

} // namespace

} // namespace app_shell_test
