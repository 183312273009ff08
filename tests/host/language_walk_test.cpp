#include "language_audit.h"

#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/repositories/device_preferences.h"
#include "features/lock/view/lock_route.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/view/screen/pos_screen.h"
#include "host/app_root.h"
#include "host/desktop_host.h"
#include "support/event_loop.h"
#include "support/first_start_shop.h"
#include "support/screen_grab.h"
#include "support/settled.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace language_walk_test {

namespace {

using namespace tarlex;
using language_audit::LanguageAudit;

// The program's own window (a main window whose central widget is the application root),
// started on a data folder, at one of the window sizes a shop's screen has.
class LanguageWalkTest : public ::testing::TestWithParam<std::tuple<const char*, QSize>> {
protected:
    void TearDown() override
    {
        closeSheets();
        app.reset();
        window.reset();
        test::drainEvents();
    }

    QString language() const { return QString::fromLatin1(std::get<0>(GetParam())); }
    QSize size() const { return std::get<1>(GetParam()); }
    QString path() const { return dir.filePath(QStringLiteral("t.sqlite")); }
    QString location() const { return app->router().currentLocation().toString(); }
    QString tag() const { return language() + QStringLiteral("_%1").arg(size().width()); }

    void start()
    {
        window = host::createMainWindow();
        ui::setReduceMotion(*window, true);
        window->resize(size());
        QWidget* root = static_cast<QMainWindow*>(window.get())->centralWidget();
        app = std::make_unique<host::TarlexApp>(
            *root, std::vector<state::Override> { databasePathProvider.overrideWithValue(path()) });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A shop as the first start makes it in the language under test (its categories are named
    // in it), with its owner; the device is left in Arabic, to be switched on the lock screen.
    void seedShop()
    {
        ownerId = test::seedFirstStartShop(path(), language(), [](AppDatabase&, KvRepository& kv, const auto&) {
            kv.preferences().locale().set(QStringLiteral("ar"));
        }).memberId;
    }

    template <class W = QWidget> W* find(const QString& name, QWidget* within = nullptr)
    {
        W* found = nullptr;
        test::processEventsUntil([&] {
            for (W* candidate : (within ? within : window.get())->findChildren<W*>(name)) {
                if (candidate->isVisible()) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr) << "at " << location().toStdString();
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(widget);
                break;
            }
        }
        test::drainEvents();
        QTest::mouseClick(widget, Qt::LeftButton);
        test::drainEvents();
    }
    void click(const QString& name) { click(find(name)); }
    // Enter as a key press and release; what the press closes or rebuilds gets no release.
    static void enter(QWidget* target, int delay)
    {
        const QPointer<QWidget> alive(target);
        QTest::keyPress(alive, Qt::Key_Return, Qt::NoModifier, delay);
        if (alive)
            QTest::keyRelease(alive, Qt::Key_Return);
    }

    // The sheet shown now, without waiting for one; none when none is.
    ui::AdaptiveSheet* shownSheet() const
    {
        ui::AdaptiveSheet* sheet = nullptr;
        for (ui::AdaptiveSheet* candidate : window->findChildren<ui::AdaptiveSheet*>())
            if (candidate->isVisible())
                sheet = candidate;
        return sheet;
    }
    // The sheet that opens, waited for; none when none ever does.
    ui::AdaptiveSheet* openSheet()
    {
        ui::AdaptiveSheet* sheet = nullptr;
        test::processEventsUntil([&] { return (sheet = shownSheet()) != nullptr; });
        return sheet;
    }
    // Whether the sheet shown has gone (its close may run a step of the loop later).
    bool sheetCloses()
    {
        return test::processEventsUntil([&] { return shownSheet() == nullptr; }, 5000);
    }
    void closeSheets()
    {
        if (!window)
            return;
        for (ui::AdaptiveSheet* sheet : window->findChildren<ui::AdaptiveSheet*>())
            sheet->close();
        test::drainEvents();
    }

    // Checks what the window shows now, and leaves a grab of it.
    void look(LanguageAudit& audit, const QString& step)
    {
        test::drainEvents();
        audit.check(*window, step);
        tarlex::testing::saveScreenGrab(*window, QStringLiteral("language_walk_%1_%2").arg(tag(), step));
    }

    // An unknown code typed into the till's search field and Enter: the card that names it is
    // laid over the results at its own size, readable and within the window.
    void checkScanCard(LanguageAudit& audit, pos::PosScreen& till, const QString& step)
    {
        till.actions().codes().closeUnknown();
        test::drainEvents();
        auto* search = find<ui::SearchField>(QStringLiteral("pos-search"));
        ASSERT_NE(search, nullptr);
        search->lineEdit()->setFocus();
        QTest::keyClicks(search->lineEdit(), QStringLiteral("6291041500213"), Qt::NoModifier, 40);
        enter(search->lineEdit(), 40);
        QWidget* card = find(QStringLiteral("pos-scan-not-found"));
        ASSERT_NE(card, nullptr) << step.toStdString();
        test::drainEvents();
        const QRect box(card->mapTo(window.get(), QPoint(0, 0)), card->size());
        EXPECT_GE(card->width(), std::min(560, card->parentWidget()->width() - 24)) << step.toStdString();
        EXPECT_GE(card->height(), card->heightForWidth(card->width())) << step.toStdString();
        EXPECT_TRUE(window->rect().contains(box)) << step.toStdString();
        const bool rtl = window->layoutDirection() == Qt::RightToLeft;
        const QRect area = card->parentWidget()->rect();
        EXPECT_EQ(rtl ? area.right() - card->geometry().right() : card->geometry().left(), 12)
            << "the card stands at the start side, " << step.toStdString();
        look(audit, step);
        till.actions().codes().closeUnknown();
        test::drainEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::TarlexApp> app;
    QString ownerId;
};

// A shop that starts in Arabic switches language on the lock screen; from then on the lock
// screen, the owner's pages, the till, its dialogs, the payment sheet and the sale's success
// view all read as that language does.
TEST_P(LanguageWalkTest, EveryScreenAndSheetFollowsTheLanguageChosenOnTheLockScreen)
{
    seedShop();
    start();
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }))
        << "at " << location().toStdString();
    LanguageAudit arabic(QStringLiteral("ar"));
    look(arabic, QStringLiteral("lock_before"));
    click(QStringLiteral("lock-language"));
    ASSERT_NE(openSheet(), nullptr) << "the language sheet opens";
    look(arabic, QStringLiteral("language_sheet"));
    click(QStringLiteral("language-") + language());
    ASSERT_TRUE(sheetCloses()) << "the language sheet closes";
    EXPECT_TRUE(arabic.findings().isEmpty()) << arabic.report().toStdString();

    LanguageAudit audit(language());
    look(audit, QStringLiteral("lock"));
    click(QStringLiteral("lock-forgot"));
    if (openSheet()) {
        look(audit, QStringLiteral("forgot_pin"));
        closeSheets();
    }

    click(QStringLiteral("lock-member-") + ownerId);
    auto* route = dynamic_cast<lock::LockRoute*>(app->view().currentScreen());
    ASSERT_NE(route, nullptr);
    QWidget* pad = find(QStringLiteral("pin-") + ownerId);
    ASSERT_NE(pad, nullptr);
    look(audit, QStringLiteral("lock_pin"));
    QTest::keyClicks(pad, QStringLiteral("1357"));
    QTest::keyClick(pad, Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/home"); }, 20000))
        << "at " << location().toStdString();
    look(audit, QStringLiteral("home"));

    // Every page of the location table that stands without a parameter.
    for (const app_state::RouteEntry& entry : app_state::routeTable()) {
        if (entry.pattern.contains(u':') || !app->screens().has(entry.screen)
            || entry.screen == QLatin1String(app_state::Screens::lock)
            || entry.screen == QLatin1String(app_state::Screens::splash))
            continue;
        app->router().go(app_state::Location::parse(entry.pattern));
        // The page is looked at once it is built, its data read and laid out.
        EXPECT_TRUE(test::waitUntilSettled([&] { return location() + test::windowsShape(); },
            &app->container().read(appDatabaseProvider)->db().watches()))
            << entry.pattern.toStdString() << " never comes to rest";
        look(audit, QStringLiteral("page") + QString(entry.pattern).replace(u'/', u'_'));
        closeSheets();
    }

    app->router().go(app_state::Location::parse(QStringLiteral("/pos")));
    pos::PosScreen* till = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] {
        till = dynamic_cast<pos::PosScreen*>(app->view().currentScreen());
        return till && find(QStringLiteral("pos-search"));
    })) << "at "
        << location().toStdString();
    look(audit, QStringLiteral("till"));
    checkScanCard(audit, *till, QStringLiteral("scan_not_found"));
    // The narrow layout of a small window carries the card as well.
    window->resize(420, 800);
    test::drainEvents();
    checkScanCard(audit, *till, QStringLiteral("scan_not_found_narrow"));
    window->resize(size());
    test::drainEvents();

    till->actions().cart().customAmount();
    QWidget* custom = find(QStringLiteral("pos-custom-amount"));
    ASSERT_NE(custom, nullptr) << "the custom amount dialog opens";
    look(audit, QStringLiteral("custom_amount"));
    // Typed at a person's pace: keys closer together are a scanner's.
    QTest::keyClicks(
        QApplication::focusWidget() ? QApplication::focusWidget() : custom, QStringLiteral("2500"), Qt::NoModifier, 80);
    test::drainEvents();
    look(audit, QStringLiteral("custom_amount_typed"));
    enter(QApplication::focusWidget() ? QApplication::focusWidget() : custom, 80);
    ASSERT_TRUE(sheetCloses()) << "the amount is added";

    till->actions().payment().pay(true);
    QWidget* payment = find(QStringLiteral("pos-payment-sheet"));
    ASSERT_NE(payment, nullptr) << "the payment sheet opens";
    look(audit, QStringLiteral("payment"));
    // Keys go where the focus is, as a keyboard's do: the amount handed over, then Enter.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3000"), Qt::NoModifier, 80);
    look(audit, QStringLiteral("payment_typed"));
    enter(QApplication::focusWidget(), 80);
    ASSERT_NE(find(QStringLiteral("pos-success")), nullptr) << "the sale is booked";
    look(audit, QStringLiteral("success"));
    closeSheets();
    // With a sale booked the dashboard shows its figures and its week of sales.
    app->router().go(app_state::Location::parse(QStringLiteral("/home")));
    EXPECT_NE(find(QStringLiteral("home-week-chart")), nullptr) << "the week's chart shows the sale";
    look(audit, QStringLiteral("home_after_sale"));

    EXPECT_TRUE(audit.findings().isEmpty()) << audit.report().toStdString();
}

// The first start of a new device in the language chosen on its first page, up to the PIN.
TEST_P(LanguageWalkTest, TheFirstStartReadsAsTheChosenLanguage)
{
    start();
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }))
        << "at " << location().toStdString();
    click(QStringLiteral("welcome-language-") + language());
    LanguageAudit audit(language());
    look(audit, QStringLiteral("welcome"));
    click(QStringLiteral("welcome-next"));
    look(audit, QStringLiteral("start_choices"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/setup/store"); }));
    auto* name = find<ui::KTextField>(QStringLiteral("store-name"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name->lineEdit(), QStringLiteral("Al-Nour"));
    look(audit, QStringLiteral("store_form"));
    click(QStringLiteral("store-next"));
    auto* owner = find<ui::KTextField>(QStringLiteral("setup-owner-name"));
    ASSERT_NE(owner, nullptr);
    QTest::keyClicks(owner->lineEdit(), QStringLiteral("Sara"));
    look(audit, QStringLiteral("owner"));
    click(QStringLiteral("setup-owner-next"));
    look(audit, QStringLiteral("pin"));
    EXPECT_TRUE(audit.findings().isEmpty()) << audit.report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkTest,
    ::testing::Combine(
        ::testing::Values("ar", "ckb", "kmr", "en", "de"), ::testing::Values(QSize(1280, 800), QSize(1440, 900))),
    [](const ::testing::TestParamInfo<std::tuple<const char*, QSize>>& info) {
        return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param).width());
    });

} // namespace

} // namespace language_walk_test
