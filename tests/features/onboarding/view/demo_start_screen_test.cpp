/*
 * Drives the demo's start screen through its steps: the business type, the contact, the loading
 * and then either a failure or the lock screen. The seeder that would fill the shop is replaced by
 * one that only records the type and keeps the callback, so a test decides when and how a start
 * ends. Values saved on the device are written before the screen is opened, and its moves are
 * caught in a list instead of a router.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/view/demo/demo_start_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace demo_start_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::onboarding;

// The start screen over a device whose seeder the test answers.
struct StartWindow {
    // The container is built from the folder's path, so the folder must be declared before it. The
    // seeder does not answer by itself: the screen stays in its loading phase until a test calls
    // `pending`.
    StartWindow()
        : container({ databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            demoSeederProvider.overrideWithValue(
                DemoSeeder([this](const QString& type, std::function<void(std::optional<DemoSeeded>)> done) {
                    types.push_back(type);
                    pending = std::move(done);
                })) })
    {
        new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
        applyTheme(window, ui::TarlexTheme::light());
        ui::setReduceMotion(window, true);
        layout = new QVBoxLayout(&window);
        window.resize(800, 900);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Opening is separate from the constructor because the screen takes up saved values when it is
    // built; a test writes them first.
    DemoStartScreen* open()
    {
        screen = new DemoStartScreen(
            container, [this](const QString& location) { went << location; }, &window);
        layout->addWidget(screen);
        test::drainEvents();
        return screen;
    }
    void click(const QString& name)
    {
        QAbstractButton* found = nullptr;
        // Buttons of a hidden step can still exist in the window, so only a visible one is
        // clicked. With several visible, the last one found is taken.
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>(name)) {
            if (button->isVisible())
                found = button;
        }
        ASSERT_NE(found, nullptr) << name.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
        test::drainEvents();
    }
    KvRepository& kv() { return *container.read(kvRepositoryProvider); }

    QTemporaryDir dir;
    std::vector<QString> types;
    std::function<void(std::optional<DemoSeeded>)> pending;
    state::ProviderContainer container;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    DemoStartScreen* screen = nullptr;
    QStringList went;
};

// A second visit shows what was given the first time; a type the demo does not offer is
// ignored.
TEST(DemoStartScreen, ASecondVisitShowsWhatWasGiven)
{
    struct Case {
        const char* name;
        const char* saved;
        const char* shown;
    };
    // "BAKERY" is offered and comes back as saved; "GARAGE" is not, and the screen falls back to
    // "SUPERMARKET".
    for (const Case& c :
        { Case { "a demo type", "BAKERY", "BAKERY" }, Case { "not a demo type", "GARAGE", "SUPERMARKET" } }) {
        SCOPED_TRACE(c.name);
        StartWindow start;
        start.kv().write(QStringLiteral("demo.businessType"), QString::fromLatin1(c.saved));
        start.kv().write(QStringLiteral("demo.contact"), QStringLiteral(R"({"name":"Sara","sourceKey":"friend"})"));
        DemoStartScreen* screen = start.open();
        EXPECT_EQ(screen->businessType(), QString::fromLatin1(c.shown));
        EXPECT_EQ(screen->fields().name, QStringLiteral("Sara"));
        EXPECT_TRUE(screen->fields().moreOpen) << "a source opens the details";
    }
}

// The retry after a failed start uses the contact of that start, without checking the form.
TEST(DemoStartScreen, ARetryUsesTheSameContact)
{
    StartWindow start;
    DemoStartScreen* screen = start.open();
    start.click(QStringLiteral("type-tile-CAFE"));
    start.click(QStringLiteral("demo-start-next"));
    ASSERT_EQ(screen->phase(), DemoStartPhase::contact);
    start.click(QStringLiteral("demo-start-submit"));
    EXPECT_EQ(screen->phase(), DemoStartPhase::contact) << "the empty form does not pass";
    // The refused submit must not have reached the seeder either.
    EXPECT_TRUE(start.types.empty());

    for (auto [name, text] : { std::pair { "demo-start-name", "Sara" }, std::pair { "demo-start-phone", "07701234567" },
             std::pair { "demo-start-email", "sara@example.com" } }) {
        auto* field = start.window.findChild<ui::KTextField*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field->lineEdit(), QString::fromLatin1(text));
    }
    start.click(QStringLiteral("demo-start-submit"));
    EXPECT_EQ(screen->phase(), DemoStartPhase::loading);
    ASSERT_EQ(start.types, std::vector<QString> { QStringLiteral("CAFE") });
    // No value stands for a failed start. The phase changes within this call, so there is nothing
    // to wait for.
    start.pending(std::nullopt);
    EXPECT_EQ(screen->phase(), DemoStartPhase::failed);
    EXPECT_FALSE(start.kv().identity().appMode().get());

    ui::ErrorView* error = start.window.findChild<ui::ErrorView*>(QStringLiteral("demo-start-error"));
    ASSERT_NE(error, nullptr);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    test::drainEvents();
    // The retry asked the seeder a second time without a new submit.
    ASSERT_EQ(start.types.size(), 2u);
    start.pending(DemoSeeded { QStringLiteral("store-1"), true });
    // The contact is saved in a normal form: "07701234567" loses its leading 0 and gains +964,
    // with IQ as the country. The text is compared as a whole, so the order of the keys counts,
    // and a source that was not chosen is left out.
    EXPECT_EQ(start.kv().read(QStringLiteral("demo.contact")),
        QStringLiteral(R"({"name":"Sara","email":"sara@example.com","phone":"+9647701234567","phoneCountry":"IQ"})"));
    EXPECT_EQ(start.went, QStringList { QStringLiteral("/lock") });
}

} // namespace

} // namespace demo_start_screen_test
