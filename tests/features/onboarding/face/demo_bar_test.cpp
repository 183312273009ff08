/*
 * Shows the demo bar, the shell's banners and the demo PIN card in a small window and checks how
 * they look and how they lead out of the demo. DemoDevice prepares the ground: a database in a
 * temporary folder, a local HTTP peer in place of the demo service, a sample shop and a session in
 * the chosen mode. A test puts the widget into the window's layout, clicks its way through the
 * confirmation dialog and reads the outcome from the repositories, the session and the locations
 * passed to the navigation callback. The widget must be made after the device, as it takes its
 * mode from the state prepared there.
 */
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/cloud/demo_api.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/offline_store.h"
#include "features/lock/view/pin_panel.h"
#include "features/onboarding/face/demo_bar.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/shell/view/shell_banners.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/screen_grab.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QCheckBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace demo_bar_test {

namespace {

using namespace tarlex;
using namespace tarlex::onboarding;

// A window in one language over a device of its own, with a shop in the given app mode.
struct DemoDevice {
    // The container's overrides use the temporary folder and the peer's address, so both members
    // have to be declared before it: members are initialised in the order of their declaration,
    // not in that of this list.
    explicit DemoDevice(const char* mode = "demo", const char* tag = "en")
        : container({ databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            // Whatever the demo registration sends goes to this peer only.
            demoApiProvider.overrideWithValue(
                std::make_shared<DemoApi>(peer.url(), std::make_shared<QNetworkAccessManager>())) })
    {
        // Texts, theme and reduced motion are attached to the window before a test adds its
        // widget, so the widget finds them when it is built.
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(window, true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        OfflineStoreDraft draft;
        draft.name = QStringLiteral("Sample");
        draft.businessType = QStringLiteral("SUPERMARKET");
        draft.country = QStringLiteral("IQ");
        draft.primaryCurrency = QStringLiteral("IQD");
        draft.ownerName = QStringLiteral("Owner");
        draft.locale = QString::fromLatin1(tag);
        draft.terminalName = QStringLiteral("Till 1");
        KvRepository& kv = *container.read(kvRepositoryProvider);
        // The shop is made by the app's own function for offline shops in each mode, "cloud"
        // included. The mode is written only afterwards and so has the last word over what that
        // function may store.
        storeId = createOfflineStore(*container.read(appDatabaseProvider), draft,
            *container.read(categoryRepositoryProvider), kv, *container.read(storeRepositoryProvider),
            *container.read(currencyRepositoryProvider), *container.read(outboxDaoProvider))
                      .storeId;
        kv.identity().appMode().set(QString::fromLatin1(mode));
        // These four keys are what a registered demo leaves on the device. The tests on leaving
        // check which of them stay and which go.
        kv.write(QStringLiteral("demo.contact"), QStringLiteral("{\"name\":\"Sara\"}"));
        kv.write(QStringLiteral("demo.id"), QStringLiteral("d1"));
        kv.write(QStringLiteral("demo.token"), QStringLiteral("t1"));
        kv.write(QStringLiteral("demo.lastPingAt"), QStringLiteral("1"));
        // The session comes last because it needs the id of the shop just created. It gets the
        // same mode as the stored one.
        container.notifier(app_state::sessionProvider).configure(QString::fromLatin1(mode), storeId);
        window.resize(900, 600);
        window.show();
        // A widget counts as visible only once its window is shown, and the clicks need a window
        // on screen. EXPECT is used because ASSERT returns from the function and cannot stand in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <class W = QWidget> W* find(const QString& name) const { return window.findChild<W*>(name); }
    void click(const QString& name)
    {
        // Searched as QAbstractButton, so the same call finds the exit both as a tool button and
        // as a button with text. A failed ASSERT ends this helper but not the test that called it.
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        test::drainEvents();
    }
    // Asks the repository each time, so it also tells when the shop has been removed in the
    // meantime.
    bool hasStore() { return container.read(storeRepositoryProvider)->currentStore().has_value(); }

    // The order of these members is needed for destruction too, which runs backwards: the window
    // and its widgets go first, then the container they use, then the folder with the database and
    // the peer.
    test::HttpPeer peer;
    QTemporaryDir dir;
    state::ProviderContainer container;
    QString storeId;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    // The locations asked for by the widget under test, in order, filled by the callback a test
    // passes in.
    QStringList went;
};

TEST(DemoBar, TakesNoRoomOutsideDemoMode)
{
    for (const char* mode : { "offline", "cloud" }) {
        SCOPED_TRACE(mode);
        DemoDevice device(mode);
        auto* bar = new DemoBar(device.container, {}, &device.window);
        device.layout->addWidget(bar);
        test::drainEvents();
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->sizeHint(), QSize(0, 0));
        // Outside the demo the controls are not built at all; a hidden exit button would still be
        // found here.
        EXPECT_EQ(device.find(QStringLiteral("demo-bar-exit")), nullptr);
    }
}

// The title, the chip's icon and the exit control follow the width the bar has.
TEST(DemoBar, NarrowAndWideLayouts)
{
    struct Case {
        const char* name;
        int width;
        bool narrow;
    };
    // The two widths stand on either side of the limit: 439 must give the narrow layout and 440
    // the wide one.
    for (const Case& c : { Case { "one short of wide", 439, true }, Case { "wide from 440", 440, false } }) {
        SCOPED_TRACE(c.name);
        DemoDevice device;
        device.window.resize(c.width, 300);
        auto* bar = new DemoBar(device.container, {}, &device.window);
        device.layout->addWidget(bar);
        // The stretch takes up the rest of the 300 pixels, so the bar's height is its own and not
        // that of the window.
        device.layout->addStretch(1);
        test::drainEvents();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->width(), c.width);
        EXPECT_GE(bar->height(), 44);
        EXPECT_EQ(bar->narrow(), c.narrow);
        auto* shortTitle = device.find<QLabel>(QStringLiteral("demo-bar-short"));
        // The two titles are separate labels, and the short one exists only in the narrow layout.
        // The pointer being null is therefore the expected state when wide.
        EXPECT_EQ(shortTitle != nullptr, c.narrow);
        if (shortTitle) {
            EXPECT_EQ(shortTitle->text(), QStringLiteral("Demo"));
        } else {
            EXPECT_EQ(device.find<QLabel>(QStringLiteral("demo-bar-title"))->text(), QStringLiteral("Demo shop"));
        }
        QWidget* exit = device.find(QStringLiteral("demo-bar-exit"));
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(qobject_cast<QToolButton*>(exit) != nullptr, c.narrow) << "an icon with a tooltip when narrow";
        if (c.narrow) {
            EXPECT_EQ(exit->toolTip(), QStringLiteral("Leave demo"));
        }
        QWidget* chip = device.find(QStringLiteral("demo-bar-create-account"));
        ASSERT_NE(chip, nullptr);
        // The chip may take at most 55 percent of the bar, cut to whole pixels: 241 of 439 and 242
        // of 440.
        EXPECT_LE(chip->width(), int(c.width * 0.55));
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(*bar, QStringLiteral("demo_bar_%1").arg(c.width)).isEmpty());
    }
}

// The bar's exit: a confirmation, then the sample shop is gone and the welcome screen opens;
// cancelled, nothing happens.
TEST(DemoBar, LeavesTheDemoOnlyWhenConfirmed)
{
    // Each pass has a device of its own, since a confirmed exit leaves no shop for another try.
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        DemoDevice device;
        auto* bar = new DemoBar(
            device.container, [&device](const QString& location) { device.went << location; }, &device.window);
        device.layout->addWidget(bar);
        test::drainEvents();
        device.click(QStringLiteral("demo-bar-exit"));
        auto* dialog = device.window.findChild<ui::ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->findChild<QCheckBox*>(QStringLiteral("demo-forget-option")), nullptr);
        // Both answers go through the same dialog, so the checks below differ only by the button
        // pressed: the shop, the session and the navigation must all change together or not at
        // all.
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        test::drainEvents();
        EXPECT_EQ(device.hasStore(), !confirm);
        EXPECT_EQ(device.container.read(app_state::sessionProvider).isConfigured(), !confirm);
        EXPECT_EQ(device.went, confirm ? QStringList { QStringLiteral("/welcome") } : QStringList {});
    }
}

// With the option ticked the demo's identity and contact go with the sample shop and the
// service is asked to forget them; without it they stay for the sign-up.
TEST(DemoBar, TheForgetOptionDropsTheDemosDetails)
{
    for (const bool forget : { false, true }) {
        SCOPED_TRACE(forget ? "ticked" : "not ticked");
        DemoDevice device;
        // The peer answers 503, so the request to forget cannot succeed. The details must leave
        // the device all the same, and the pending mark is expected whether it is read before or
        // after that answer.
        device.peer.answer(test::PeerAnswer::json(503, "{}"));
        auto* bar = new DemoBar(device.container, {}, &device.window);
        device.layout->addWidget(bar);
        test::drainEvents();
        device.click(QStringLiteral("demo-bar-exit"));
        auto* dialog = device.window.findChild<ui::ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        if (forget)
            QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("demo-forget-option")), Qt::LeftButton);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        test::drainEvents();
        EXPECT_FALSE(device.hasStore());
        KvRepository& kv = *device.container.read(kvRepositoryProvider);
        // The four keys share one fate: all gone when the option was ticked, all kept when it was
        // not.
        for (const char* key : { "demo.contact", "demo.id", "demo.token", "demo.lastPingAt" })
            EXPECT_EQ(kv.read(QString::fromLatin1(key)).has_value(), !forget) << key;
        EXPECT_EQ(kv.read(QStringLiteral("demo.forgetPending")).has_value(), forget);
        if (forget) {
            // The request goes out through the event loop and may arrive after the dialog has
            // closed, so it is waited for before its path is read.
            ASSERT_TRUE(test::processEventsUntil([&] { return !device.peer.requests().empty(); }));
            EXPECT_EQ(device.peer.requests().front().target, QByteArrayLiteral("/api/v1/demo/forget"));
        }
    }
}

// The same kind of dialog as on exit, but with another goal: the sample shop goes, the sign-up is
// chosen as the way into the cloud setup, and the visitor's contact is kept.
TEST(DemoBar, CreatingAnAccountOpensTheSignUpWithoutTheSampleShop)
{
    DemoDevice device;
    auto* bar = new DemoBar(
        device.container, [&device](const QString& location) { device.went << location; }, &device.window);
    device.layout->addWidget(bar);
    test::drainEvents();
    device.click(QStringLiteral("demo-bar-create-account"));
    auto* dialog = device.window.findChild<ui::ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(device.hasStore());
    EXPECT_EQ(device.went, QStringList { QStringLiteral("/setup/cloud") });
    // The setup location alone does not say which form to open; the choice is handed over through
    // this provider.
    EXPECT_EQ(device.container.read(cloudEntryProvider), CloudEntry::signUp);
    EXPECT_EQ(device.container.read(kvRepositoryProvider)->read(QStringLiteral("demo.contact")),
        QStringLiteral("{\"name\":\"Sara\"}"))
        << "the contact stays for the sign-up form";
}

// In demo mode the bar stands first among the shell's banners.
TEST(DemoBar, StandsFirstAmongTheShellBanners)
{
    DemoDevice device;
    auto* banners = new shell::ShellBanners(device.container, {}, &device.window);
    device.layout->addWidget(banners);
    test::drainEvents();
    // Calling front() on an empty list is undefined, so the test has to stop here if there are no
    // banners.
    ASSERT_FALSE(banners->banners().isEmpty());
    EXPECT_EQ(banners->banners().front()->objectName(), QStringLiteral("demo-bar"));
}

// A second way out, from the card with the demo PINs. The card gets no navigation callback, so the
// result is read from the welcome step in the container instead of from a list of locations.
TEST(DemoPinsCard, OffersTheWayOutOfTheDemo)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        DemoDevice device("demo", tag);
        QWidget* card = lock::makeDemoPinsCard(device.container, &device.window);
        device.layout->addWidget(card);
        device.layout->addStretch(1);
        test::drainEvents();
        // Searched within the card, so an exit control elsewhere in the window could not satisfy
        // the check.
        auto* exit = card->findChild<DemoExitButton*>(QStringLiteral("demo-exit-button"));
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->button()->variant(), ui::AppButtonVariant::secondary);
        EXPECT_FALSE(
            tarlex::testing::saveScreenGrab(*card, QStringLiteral("demo_pins_card_%1").arg(QString::fromLatin1(tag)))
                .isEmpty());
        QTest::mouseClick(exit->button(), Qt::LeftButton);
        test::drainEvents();
        auto* dialog = device.window.findChild<ui::ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        test::drainEvents();
        EXPECT_FALSE(device.hasStore());
        // The welcome flow has to stand at the choice of mode, where a new shop can be started.
        EXPECT_EQ(device.container.read(welcomeStepProvider), WelcomeStep::mode);
    }
}

} // namespace

} // namespace demo_bar_test
