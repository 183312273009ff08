/*
 * Checks how stored settings become usable values, how a write travels back to the providers
 * watching it, and how full screen is kept in step with its stored key. The first test calls plain
 * functions; the second goes through the database and the event loop; the third builds its own
 * container around a fake window that counts how often it is switched.
 */
#include "app_state/preferences/full_screen.h"
#include "app_state/preferences/preferences.h"
#include "app_state_fixture.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "support/event_loop.h"

namespace preferences_test {

using namespace tarlex;
using namespace tarlex::app_state;

namespace {

TEST(Preferences, SettingsReadBackWithDefaults)
{
    struct LocaleCase {
        std::optional<QString> stored;
        const char* expected;
    };
    // Only exact codes are accepted: an unknown language, an empty text and the upper-case EN all
    // fall back to Arabic.
    const LocaleCase locales[] = {
        { std::nullopt, "ar" },
        { QStringLiteral("ckb"), "ckb" },
        { QStringLiteral("de"), "de" },
        { QStringLiteral("fr"), "ar" },
        { QString(), "ar" },
        { QStringLiteral("EN"), "ar" },
    };
    for (const LocaleCase& c : locales) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(localeFromSetting(c.stored), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(themeModeFromSetting(QStringLiteral("dark")), ThemeMode::dark);
    EXPECT_EQ(themeModeFromSetting(QStringLiteral("light")), ThemeMode::light);
    EXPECT_EQ(themeModeFromSetting(QStringLiteral("sepia")), ThemeMode::system);
    EXPECT_EQ(themeModeFromSetting(std::nullopt), ThemeMode::system);
    EXPECT_EQ(autoLockMinutesFromSetting(std::nullopt), 10);
    // A negative number means the default of ten, not off; only 0 itself stays 0.
    EXPECT_EQ(autoLockMinutesFromSetting(-5), 10);
    EXPECT_EQ(autoLockMinutesFromSetting(0), 0);
}

using PreferencesStore = test::AppStateFixture;

TEST_F(PreferencesStore, WritesArriveThroughTheWatchingProviders)
{
    // Both providers are listened to before the writes, and the new values reach them only once
    // the event loop has been drained.
    auto locale = container->listen(localePreferenceProvider, [](const auto*, const auto&) {});
    auto theme = container->listen(themeModePreferenceProvider, [](const auto*, const auto&) {});
    EXPECT_EQ(container->read(localePreferenceProvider).value(), QStringLiteral("ar"));
    auto& preferences = *container->read(preferencesProvider);
    preferences.setLocale(QStringLiteral("en"));
    preferences.setThemeMode(ThemeMode::dark);
    test::drainEvents();
    EXPECT_EQ(container->read(localePreferenceProvider).value(), QStringLiteral("en"));
    EXPECT_EQ(container->read(themeModePreferenceProvider).value(), ThemeMode::dark);
    EXPECT_EQ(kv().preferences().themeMode().get(), QStringLiteral("dark"));
}

// Only set() is counted, and failing makes only isOn() throw, so a test can tell asking the window
// from changing it.
class FakeFullScreen final : public FullScreenPlatform {
public:
    bool supported() const override { return true; }
    bool isOn() override
    {
        if (failing)
            throw std::runtime_error("kaputt");
        return on;
    }
    void set(bool next) override
    {
        ++calls;
        on = next;
    }
    bool on = false;
    bool failing = false;
    int calls = 0;
};

TEST(FullScreen, RestoreAndToggleKeepTheKey)
{
    // Declared before the container, so the directory with the database is removed after the
    // container has gone.
    QTemporaryDir dir;
    auto platform = std::make_shared<FakeFullScreen>();
    state::ProviderContainer container(
        { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            fullScreenPlatformProvider.overrideWithValue(platform) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    auto& controller = container.notifier(fullScreenProvider);
    KvRepository& kv = *container.read(kvRepositoryProvider);

    // With no key stored, restoring leaves the window alone.
    controller.restore();
    EXPECT_FALSE(container.read(fullScreenProvider));
    EXPECT_EQ(platform->calls, 0);

    controller.toggle();
    EXPECT_TRUE(container.read(fullScreenProvider));
    EXPECT_EQ(kv.read(QStringLiteral("device.fullScreen")), QStringLiteral("1"));

    // The count is reset because the toggle above has already called set().
    platform->on = true;
    platform->calls = 0;
    controller.restore();
    EXPECT_EQ(platform->calls, 0) << "already in full screen: the window is not touched";
    EXPECT_TRUE(container.read(fullScreenProvider));

    controller.toggle();
    EXPECT_FALSE(container.read(fullScreenProvider));
    EXPECT_FALSE(kv.read(QStringLiteral("device.fullScreen"))) << "toggling off deletes the key";

    platform->failing = true;
    // Full screen is off and the key is gone at this point, so a toggle that got through would
    // show up as on and as a stored 1.
    controller.toggle();
    EXPECT_FALSE(container.read(fullScreenProvider)) << "a failure changes neither state nor key";
    EXPECT_FALSE(kv.read(QStringLiteral("device.fullScreen")));
}

} // namespace

} // namespace preferences_test
