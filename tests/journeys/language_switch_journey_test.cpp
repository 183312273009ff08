// A language switch as a user makes it while work is open: Qt's own dialogs speak the app's
// language and read in its direction (Kurdish ones with Qt's Arabic texts, as Qt has none of
// its own), the user menu opens inside the window in both directions, and a product form with
// typed changes keeps them and re-texts around them.

#include "journey.h"
#include "seen_texts.h"

#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "features/catalog/face/names_editor.h"
#include "support/event_loop.h"
#include "support/settled.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/text_field.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace language_switch_journey_test {

using namespace tarlex;

bool hasArabicLetters(const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Arabic)
            return true;
    return false;
}

class LanguageSwitch : public journey::Journey {
protected:
    // Waits until the window has come to rest after the last step (the page built and its data
    // read, a moved window in place, the keys given back after a switch); fails when it never
    // does.
    void settle()
    {
        EXPECT_TRUE(test::waitUntilSettled(
            [this] { return location() + ui::catalogueOf(&window()).localeName() + test::windowsShape(); },
            &container().read(appDatabaseProvider)->db().watches()))
            << "the window never comes to rest at " << location().toStdString();
    }
    // The push buttons of a Qt dialog, as they read.
    static QStringList buttonTexts(QWidget& dialog)
    {
        QStringList texts;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isVisible())
                texts.push_back(button->text().remove(u'&'));
        return texts;
    }

    // The backup screen's "import" opens Qt's file dialog; it is closed again with Escape.
    QStringList fileDialogButtons(Qt::LayoutDirection& direction)
    {
        go(QStringLiteral("/settings/backup"));
        EXPECT_TRUE(reach(QStringLiteral("/settings/backup"))) << "at " << location().toStdString();
        click(QStringLiteral("backup-import"));
        const QPointer<QWidget> dialog = dialogOf("QFileDialog");
        if (!dialog) {
            ADD_FAILURE() << "Qt's file dialog opens";
            return {};
        }
        direction = dialog->layoutDirection();
        const QStringList texts = buttonTexts(*dialog);
        key(Qt::Key_Escape);
        EXPECT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
        return texts;
    }

    // The settings' language page, as a user picks a language there.
    void chooseInSettings(const QString& code)
    {
        go(QStringLiteral("/settings/language"));
        ASSERT_TRUE(reach(QStringLiteral("/settings/language"))) << "at " << location().toStdString();
        click(QStringLiteral("language-row-") + code);
        ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == code; }, 5000));
    }

    // The open user menu, popped from the shell's header.
    QMenu* openUserMenu()
    {
        click(QStringLiteral("shell-user-menu"));
        return qobject_cast<QMenu*>(dialogOf("QMenu"));
    }
    // The dark theme chosen from the user menu's theme sheet.
    void chooseTheDarkTheme()
    {
        const QPointer<QMenu> menu = openUserMenu();
        ASSERT_NE(menu, nullptr);
        pickFromMenu(*menu, "menu-theme");
        click(QStringLiteral("theme-2"));
        ASSERT_TRUE(test::processEventsUntil([&] { return ui::themeOf(&window()).isDark(); }, 5000));
    }
    void pickFromMenu(QMenu& menu, const char* key)
    {
        for (QAction* action : menu.actions()) {
            if (action->objectName() == QLatin1String(key)) {
                clickAt(menu, menu.actionGeometry(action).center());
                return;
            }
        }
        ADD_FAILURE() << "no " << key << " in the user menu";
    }
    // The language picked from the user menu's language sheet, once the window speaks it.
    void chooseFromTheUserMenu(const QString& code)
    {
        const QPointer<QMenu> menu = openUserMenu();
        ASSERT_NE(menu, nullptr);
        pickFromMenu(*menu, "menu-language");
        click(QStringLiteral("language-") + code);
        ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == code; }, 5000));
    }
    // The page shown inside the widget of that name (a page built before it may still be
    // fading out there).
    ui::KSliverPage* shownPageIn(const QString& name)
    {
        QWidget* holder = find(name, 0);
        if (!holder)
            return nullptr;
        for (ui::KSliverPage* page : holder->findChildren<ui::KSliverPage*>())
            if (page->isVisible())
                return page;
        return nullptr;
    }
};

TEST_F(LanguageSwitch, QtsOwnDialogsFollowTheAppsLanguageAndDirection)
{
    start();
    setUpLocalShop(QStringLiteral("ckb"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));

    Qt::LayoutDirection direction = Qt::LeftToRight;
    QStringList kurdish = fileDialogButtons(direction);
    EXPECT_EQ(direction, Qt::RightToLeft) << "the file dialog reads right to left in Central Kurdish";
    EXPECT_FALSE(kurdish.contains(QStringLiteral("Cancel"))) << kurdish.join(u'|').toStdString();
    EXPECT_TRUE(std::any_of(kurdish.begin(), kurdish.end(), hasArabicLetters))
        << "Qt's Arabic texts stand in for Kurdish: " << kurdish.join(u'|').toStdString();

    chooseInSettings(QStringLiteral("de"));
    QStringList german = fileDialogButtons(direction);
    EXPECT_EQ(direction, Qt::LeftToRight) << "after the switch the dialog reads left to right";
    EXPECT_TRUE(german.contains(QStringLiteral("Abbrechen"))) << german.join(u'|').toStdString();
}

TEST_F(LanguageSwitch, TheUserMenuOpensInsideTheWindowInBothDirections)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    for (const QString& code : { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("en") }) {
        if (code != ui::catalogueOf(&window()).localeName())
            chooseInSettings(code);
        go(QStringLiteral("/products"));
        ASSERT_TRUE(reach(QStringLiteral("/products")));
        // The window stands away from the screen's edges, as on a desktop.
        window().move(320, 40);
        settle();
        const QPointer<QMenu> menu = openUserMenu();
        ASSERT_NE(menu, nullptr) << "the user menu opens in " << code.toStdString();
        const QRect inside(window().mapToGlobal(QPoint(0, 0)), window().size());
        EXPECT_TRUE(inside.contains(menu->geometry()))
            << code.toStdString() << ": the menu at " << menu->geometry().x() << "," << menu->geometry().y() << " "
            << menu->width() << "×" << menu->height() << " stands past the window at " << inside.x() << ","
            << inside.y() << " " << inside.width() << "×" << inside.height();
        // Its head and entries are laid out within it: a menu narrower than its entries cuts
        // the side they start from, right to left the avatar and the icons against the edge.
        for (QAction* action : menu->actions()) {
            const QRect entry = menu->actionGeometry(action);
            EXPECT_TRUE(menu->rect().contains(entry))
                << code.toStdString() << ": the entry " << action->objectName().toStdString() << " at " << entry.x()
                << " " << entry.width() << " wide stands past the menu " << menu->width() << " wide";
        }
        key(Qt::Key_Escape);
        ASSERT_TRUE(test::processEventsUntil([&] { return !menu || !menu->isVisible(); }, 3000));
    }
}

// A menu is a window of its own and takes none of the page's palette: in the dark theme its
// entries were drawn in the light theme's dark text on the dark menu, and its square window
// showed light corners around the rounded menu.
TEST_F(LanguageSwitch, TheUserMenuReadsInTheDarkThemeToo)
{
    start();
    setUpLocalShop(QStringLiteral("ckb"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    chooseTheDarkTheme();
    if (HasFatalFailure())
        return;
    settle();

    const QPointer<QMenu> menu = openUserMenu();
    ASSERT_NE(menu, nullptr);
    const ui::TarlexPalette& p = ui::themeOf(&window()).palette();
    QAction* language = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("menu-language"))
            language = action;
    ASSERT_NE(language, nullptr);
    const QImage image = menu->grab().toImage();
    const QRect entry = menu->actionGeometry(language);
    const auto lightness = [](const QColor& c) { return c.lightness(); };
    int brightest = 0;
    for (int x = entry.left(); x <= entry.right(); ++x)
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            brightest = std::max(brightest, lightness(image.pixelColor(x, y)));
    // The entry's icon is drawn in the muted colour; its words in the menu's text colour, the
    // brighter one on a dark menu.
    EXPECT_GT(brightest, lightness(p.mutedForeground) + 20)
        << "the entry's words stand out from the dark menu (brightest " << brightest << ", menu "
        << lightness(p.popover) << ", icon " << lightness(p.mutedForeground) << ", words "
        << lightness(p.popoverForeground) << ")";
    // Where windows are shown (not offscreen), the square window is cut to the rounded menu.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        EXPECT_FALSE(menu->mask().isEmpty()) << "the menu's window is cut to its rounded shape";
        EXPECT_FALSE(menu->mask().contains(QPoint(0, 0))) << "no square corner stands around it";
    }
    key(Qt::Key_Escape);
}

// Qt's own windows (a drop-down's list, a file dialog) take the application's palette, not the
// page's: in the dark theme the quick list's category drop-down opened a white list.
TEST_F(LanguageSwitch, ADropDownsListReadsInTheDarkTheme)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    chooseTheDarkTheme();
    if (HasFatalFailure())
        return;
    go(QStringLiteral("/products/quick"));
    ASSERT_TRUE(reach(QStringLiteral("/products/quick")));
    auto* category = window().findChild<QComboBox*>(QStringLiteral("quick-category"));
    ASSERT_NE(category, nullptr);
    clickAt(*category);
    ASSERT_TRUE(test::processEventsUntil([&] { return category->view()->isVisible(); }, 3000));
    const ui::TarlexPalette& p = ui::themeOf(&window()).palette();
    const QImage list = category->view()->viewport()->grab().toImage();
    const QColor fill = list.pixelColor(list.width() / 2, list.height() - 2);
    EXPECT_LT(fill.lightness(), 100) << "the open list is drawn dark like the page, not " << fill.name().toStdString()
                                     << " (page " << p.background.name().toStdString() << ")";
    EXPECT_EQ(category->view()->palette().color(QPalette::Text), p.foreground);
    key(Qt::Key_Escape);
}

// A long shop name wraps onto two lines in the sidebar's head; in a language written in the
// Arabic script the lines are taller, and the head, fixed at its Latin height, cut the name's
// first line off at the window's top.
TEST_F(LanguageSwitch, ALongShopNameStandsWholeInTheSidebarsHeadInEveryScript)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Restaurant Zitadelle Erbil"), QStringLiteral("Sam"),
        QStringLiteral("1357"));
    for (const QString& code : { QStringLiteral("en"), QStringLiteral("kmr"), QStringLiteral("ar") }) {
        if (code != ui::catalogueOf(&window()).localeName())
            chooseInSettings(code);
        go(QStringLiteral("/products"));
        ASSERT_TRUE(reach(QStringLiteral("/products")));
        settle();
        auto* title = window().findChild<QLabel*>(QStringLiteral("sidebar-title"));
        ASSERT_NE(title, nullptr);
        QWidget* head = title->parentWidget();
        const QRect box(title->mapTo(head, QPoint(0, 0)), title->size());
        EXPECT_TRUE(head->rect().contains(box)) << code.toStdString() << ": the name at " << box.y() << ", "
                                                << box.height() << " high, in a head " << head->height() << " high";
        // Its lines as they are drawn, in the face of the name's own script.
        const QFontMetrics drawn(ui::fontForText(title->font(), title->text()));
        const int lines = title->wordWrap() ? 2 : 1;
        EXPECT_GE(title->height(), lines * drawn.lineSpacing() - 1)
            << code.toStdString() << ": " << lines << " lines of " << drawn.lineSpacing() << " px in "
            << title->height() << " px";
    }
}

// A switch from the user menu gives the keys back to the page (built anew in the new
// language), to the control that had them or the one the page gives them to: Tab goes on
// along the page, never to the sidebar. On each page, into Arabic and back into English.
TEST_F(LanguageSwitch, TheKeysGoBackToThePageAfterASwitchFromTheUserMenu)
{
    startTheDemoPharmacy();
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    const auto describe = [](const QWidget* w) {
        return w ? w->metaObject()->className() + (' ' + w->objectName().toStdString()) : std::string("nothing");
    };
    const auto inPage = [&](const QWidget* w) {
        QWidget* body = find(QStringLiteral("shell-body"), 0);
        return w && body && body->isAncestorOf(w);
    };
    for (const QString& page : { QStringLiteral("/products"), QStringLiteral("/orders"), QStringLiteral("/customers"),
             QStringLiteral("/reports"), QStringLiteral("/settings") }) {
        go(page);
        ASSERT_TRUE(reach(page));
        settle();
        for (int tab = 0; tab < 30 && !inPage(focused()); ++tab)
            key(Qt::Key_Tab);
        for (const QString& code : { QStringLiteral("ar"), QStringLiteral("en") }) {
            SCOPED_TRACE((page + u' ' + code).toStdString());
            ASSERT_TRUE(inPage(focused())) << describe(focused());
            chooseFromTheUserMenu(code);
            ASSERT_FALSE(HasFatalFailure());
            settle();
            EXPECT_TRUE(inPage(focused())) << "the keys went to " << describe(focused());
            key(Qt::Key_Tab);
            EXPECT_TRUE(inPage(focused())) << "Tab went to " << describe(focused());
            key(Qt::Key_Backtab);
        }
    }
}

// A language picked on the settings' language page with the keys: the page is built anew in the
// new language, and the keys stay on the line of the language just picked, with its ring. They
// went to the first language's line, where the next Return switched back to it.
TEST_F(LanguageSwitch, ALanguagePickedWithTheKeysKeepsThemOnItsLine)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/settings/language"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/language")));
    ASSERT_NE(find(QStringLiteral("language-row-en")), nullptr);
    settle();
    // Into German, from there into Arabic (right to left), and back into English.
    for (const QString& code : { QStringLiteral("de"), QStringLiteral("ar"), QStringLiteral("en") }) {
        SCOPED_TRACE(code.toStdString());
        const QString line = QStringLiteral("language-row-") + code;
        for (int tab = 0; tab < 40 && !(focused() && focused()->objectName() == line); ++tab)
            key(Qt::Key_Tab);
        ASSERT_TRUE(focused() && focused()->objectName() == line) << "Tab never reached the line; at " << where();
        key(Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == code; }, 5000));
        settle();
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName().toStdString(), line.toStdString()) << "the keys went to " << where();
        auto* ring = window().findChild<ui::FocusRingOverlay*>();
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == focused(); }, 2000))
            << "the line with the keys shows no ring";
        // Return again stays in the language just picked: a switch it made would have shown by
        // the time the window is at rest (the language is part of what is watched).
        key(Qt::Key_Return);
        settle();
        EXPECT_EQ(ui::catalogueOf(&window()).localeName(), code);
    }
}

TEST_F(LanguageSwitch, AProductFormWithTypedChangesKeepsThemOverASwitchFromTheUserMenu)
{
    start();
    setUpLocalShop(QStringLiteral("de"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    startProduct(QStringLiteral("Minztee"), QStringLiteral("2500"));
    ASSERT_FALSE(HasFatalFailure());

    QMenu* menu = openUserMenu();
    ASSERT_NE(menu, nullptr);
    pickFromMenu(*menu, "menu-language");
    click(QStringLiteral("language-ar"));
    ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == u"ar"; }, 5000));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            auto* save = find<ui::AppButton>(QStringLiteral("form-save"), 100);
            return save && hasArabicLetters(save->options().label);
        },
        5000))
        << "the save button speaks Arabic";

    EXPECT_EQ(location(), QStringLiteral("/products/new")) << "the form stays open";
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    QStringList typedNames;
    for (ui::KTextField* field : names->findChildren<ui::KTextField*>())
        typedNames.push_back(field->text());
    EXPECT_TRUE(typedNames.contains(QStringLiteral("Minztee"))) << "the typed name stays";
    // In the field it was typed in: the first one, not one behind the other languages' toggle.
    auto* editor = qobject_cast<ui::NamesEditor*>(names);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->firstField(), nullptr);
    EXPECT_TRUE(editor->firstField()->isVisible());
    EXPECT_EQ(editor->firstField()->text(), QStringLiteral("Minztee")) << "the first name field keeps what was typed";
    auto* sell = find<ui::KTextField>(QStringLiteral("sell"));
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->text(), QStringLiteral("2500")) << "the typed price stays";
    EXPECT_EQ(window().layoutDirection(), Qt::RightToLeft);
    journey::SeenTextAudit audit(QStringLiteral("ar"), QStringLiteral("de"));
    audit.check(window(), QStringLiteral("form"));
    // The shop's own categories keep the names they were given.
    QStringList stale;
    for (const QString& finding : audit.findings().filter(QStringLiteral("still shows")))
        if (!finding.contains(QStringLiteral("category-chip-")))
            stale.push_back(finding);
    EXPECT_TRUE(stale.isEmpty()) << stale.join(u'\n').toStdString();
}

// The owner reading a week's report further down switches the language from the user menu: the
// report stays on the week and at the place read, in the new language. The screen was built
// anew, at its first range (30 days) and its top.
TEST_F(LanguageSwitch, AReportsRangeAndPlaceStayOverASwitchFromTheUserMenu)
{
    startTheDemoPharmacy(QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/reports"));
    ASSERT_TRUE(reach(QStringLiteral("/reports")));
    ASSERT_NE(find(QStringLiteral("report-kpis"), 20000), nullptr);
    const auto weekChosen = [&] {
        auto* pill = find<ui::KChoicePill>(QStringLiteral("range-7d"), 0);
        return pill && pill->selected();
    };
    click(QStringLiteral("range-7d"));
    ASSERT_TRUE(test::processEventsUntil(weekChosen, 10000));
    ASSERT_NE(find(QStringLiteral("report-top-products"), 20000), nullptr);
    const auto shownPage = [&] { return shownPageIn(QStringLiteral("reports-screen")); };
    ASSERT_NE(shownPage(), nullptr);
    wheel(*shownPage(), 4);
    const double offset = shownPage()->scrollOffset();
    ASSERT_GT(offset, 0);

    // Into English (the same direction), then into Arabic (the other).
    for (const QString& code : { QStringLiteral("en"), QStringLiteral("ar") }) {
        SCOPED_TRACE(code.toStdString());
        chooseFromTheUserMenu(code);
        ASSERT_FALSE(HasFatalFailure());
        // On a busy machine the figures and parts come later: the place is waited for, then
        // looked at again once the page has settled.
        test::processEventsUntil([&] { return shownPage() && shownPage()->scrollOffset() == offset; }, 5000);
        settle();

        EXPECT_EQ(location(), QStringLiteral("/reports"));
        EXPECT_TRUE(weekChosen()) << "the week stays chosen";
        ASSERT_NE(shownPage(), nullptr);
        EXPECT_EQ(shownPage()->scrollOffset(), offset) << "the report stays where the owner was reading";
    }
    journey::SeenTextAudit audit(QStringLiteral("ar"), QStringLiteral("en"));
    audit.check(window(), QStringLiteral("reports"));
    EXPECT_TRUE(audit.findings().filter(QStringLiteral("still shows")).isEmpty())
        << audit.findings().join(u'\n').toStdString();
}

// A page read further down comes back at the same place after a switch from the user menu, in
// either direction. The customers' page came back at its top: built anew, it went back to its
// place before its rows were there, found it out of reach and kept the top.
TEST_F(LanguageSwitch, APageReadFurtherDownStaysThereOverASwitchFromTheUserMenu)
{
    startTheDemoPharmacy(QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    const auto shownPage = [&] { return shownPageIn(QStringLiteral("shell-body")); };
    for (const QString& page : { QStringLiteral("/customers"), QStringLiteral("/settings") }) {
        go(page);
        ASSERT_TRUE(reach(page));
        settle();
        ASSERT_NE(shownPage(), nullptr);
        wheel(*shownPage(), 3);
        const double offset = shownPage()->scrollOffset();
        ASSERT_GT(offset, 0) << page.toStdString();
        for (const QString& code : { QStringLiteral("ar"), QStringLiteral("de") }) {
            SCOPED_TRACE((page + u' ' + code).toStdString());
            chooseFromTheUserMenu(code);
            ASSERT_FALSE(HasFatalFailure());
            test::processEventsUntil([&] { return shownPage() && shownPage()->scrollOffset() == offset; }, 5000);
            settle();
            ASSERT_NE(shownPage(), nullptr);
            EXPECT_EQ(shownPage()->scrollOffset(), offset) << "the page stays where it was read";
        }
    }
}

} // namespace language_switch_journey_test
