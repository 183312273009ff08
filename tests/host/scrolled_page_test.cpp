#include "app_state/router/router.h"
#include "data/db/app_database.h"
#include "data/db/generated/catalog_tables.g.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "host/app_root.h"
#include "host/desktop_host.h"
#include "support/event_loop.h"
#include "support/first_start_shop.h"
#include "support/screen_walk.h"
#include "support/settled.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/sliver_page.h"
#include "ui/motion.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

namespace scrolled_page_test {

namespace {

using namespace tarlex;

// The program's own window at a shop's screen size, with motion as a user has it (on), on a
// shop that the first start made, signed in as its owner.
class ScrolledPageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        app.reset();
        window.reset();
        test::drainEvents();
    }

    QString path() const { return dir.filePath(QStringLiteral("t.sqlite")); }
    QString location() const { return app->router().currentLocation().toString(); }

    // The first start's supermarket, with its starter categories and `extra` more.
    void seedShop(int extra)
    {
        ownerId = test::seedFirstStartShop(
            path(), QStringLiteral("ar"), [extra](AppDatabase& db, KvRepository&, const OfflineStoreCreated& made) {
                const QDateTime now = QDateTime::currentDateTimeUtc();
                for (int i = 0; i < extra; ++i) {
                    CategoriesCompanion category
                        = CategoriesCompanion::insert(QStringLiteral("c-extra-%1").arg(i), made.storeId, now, now);
                    category.nameI18n = LocalizedText { { QStringLiteral("ar"), QStringLiteral("قسم %1").arg(i + 1) } };
                    category.sortOrder = 1000 + i;
                    insert(db.db(), db.categories(), category);
                }
            }).memberId;
    }

    void start()
    {
        window = host::createMainWindow();
        window->resize(1280, 800);
        QWidget* root = static_cast<QMainWindow*>(window.get())->centralWidget();
        app = std::make_unique<host::TarlexApp>(
            *root, std::vector<state::Override> { databasePathProvider.overrideWithValue(path()) });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QWidget* find(const QString& name)
    {
        return test::findVisible([this] { return window.get(); }, name);
    }
    void click(const QString& name)
    {
        ASSERT_TRUE(test::clickVisible([this] { return window.get(); }, name)) << "at " << location().toStdString();
    }

    // The owner signs in on the lock screen with their PIN.
    void unlock()
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }));
        click(QStringLiteral("lock-member-") + ownerId);
        QWidget* pad = find(QStringLiteral("pin-") + ownerId);
        ASSERT_NE(pad, nullptr);
        QTest::keyClicks(pad, QStringLiteral("1357"));
        QTest::keyClick(pad, Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/home"); }, 20000))
            << "at " << location().toStdString();
    }

    ui::KSliverPage* shownPage()
    {
        ui::KSliverPage* page = nullptr;
        test::processEventsUntil([&] {
            for (ui::KSliverPage* candidate : window->findChildren<ui::KSliverPage*>())
                if (candidate->isVisible())
                    page = candidate;
            return page != nullptr;
        });
        return page;
    }

    // Waits until the window has come to rest with motion on: its fades and scrolls run to
    // their ends, the page's data read and laid out; fails when it never does.
    void settle()
    {
        EXPECT_TRUE(test::waitUntilSettled([this] { return location() + test::windowsShape(); },
            &app->container().read(appDatabaseProvider)->db().watches()))
            << "the window never comes to rest at " << location().toStdString();
    }

    // Turns the mouse wheel down over the page, notch by notch, as far as it goes. The turn goes
    // to the page's scrolling viewport, where the window system's wheel ends once the widgets
    // under the pointer have left it.
    void wheelToTheEnd(ui::KSliverPage& page)
    {
        auto* scroll = page.findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(scroll, nullptr);
        QWidget* viewport = scroll->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int notch = 0; notch < 200 && page.scrollOffset() < page.maxScrollOffset(); ++notch) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            const double before = page.scrollOffset();
            QApplication::sendEvent(viewport, &wheel);
            // The next notch comes once this one has moved the page.
            test::processEventsUntil([&] { return page.scrollOffset() != before; }, 2000);
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::TarlexApp> app;
    QString ownerId;
};

// Categories scrolled down as far as they go, then "change order": the page is built anew at
// the kept position, where its title scrolls under the bar, and the bar's title fades in and
// turns again while that fade still runs. Each fade ends with the content it fades: the program
// goes on in reorder mode with one title in the bar. Nine categories at this size are the case
// a shop met; more move the turning point.
TEST_F(ScrolledPageTest, ReorderingScrolledCategoriesKeepsOneTitleInTheBar)
{
    for (const int extra : { 1, 2, 3 }) {
        SCOPED_TRACE(8 + extra);
        TearDown();
        ASSERT_TRUE(dir.remove());
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        seedShop(extra);
        start();
        ASSERT_FALSE(ui::reduceMotion(window.get()));
        unlock();
        app->router().go(app_state::Location::parse(QStringLiteral("/categories")));
        // The catalogue's usage comes from a worker: the page is built again once it is there.
        ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("categories-reorder")) != nullptr; }));
        ui::KSliverPage* page = shownPage();
        ASSERT_NE(page, nullptr);
        settle();
        wheelToTheEnd(*page);
        ASSERT_GT(page->scrollOffset(), 0);
        settle();

        click(QStringLiteral("categories-reorder"));
        // The fades run on their own timers: the bar is looked at once none runs any more.
        settle();
        ASSERT_NE(find(QStringLiteral("categories-done")), nullptr) << "the page is in reorder mode";
        ui::KSliverPage* rebuilt = shownPage();
        ASSERT_NE(rebuilt, nullptr);
        QWidget* slot = rebuilt->bar()->findChild<QWidget*>(QStringLiteral("kpage-bar-title"));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
            << "one title in the bar";
    }
}

} // namespace

} // namespace scrolled_page_test
