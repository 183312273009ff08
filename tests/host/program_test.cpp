/*
 * Builds a whole host::Program on a temporary database, a loopback server address and a made-up
 * screen, then reads its providers and window to see that desktop pieces and service hooks are
 * both in place.
 */
#include "app_state/preferences/full_screen.h"
#include "data/cloud/server_url.h"
#include "data/providers/data_providers.h"
#include "host/app_root.h"
#include "host/bootstrap.h"
#include "host/program.h"
#include "platform/printing/print_dialog.h"
#include "support/event_loop.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace program_test {

using namespace tarlex;

// The program main() builds: the desktop's pieces are in and the application's own service
// hooks are whole (the desktop adds to them, it never takes any away).
TEST(Program, TheDesktopAddsToTheApplicationsPiecesAndTakesNoneAway)
{
    // Declared before the program, so it is destroyed after it: the database's folder outlasts the
    // program that uses it.
    QTemporaryDir dir;
    host::ProgramOptions options;
    // A fixed screen keeps the window size expected below independent of the machine's real
    // display; 1280 by 800 fits within 1440 by 900.
    options.screen = [] { return std::optional<QRect>(QRect(0, 0, 1440, 900)); };
    options.overrides.push_back(databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))));
    options.overrides.push_back(serverBaseUrlProvider.overrideWithValue(QUrl(QStringLiteral("http://127.0.0.1:9"))));
    host::Program program(std::move(options));
    state::ProviderContainer& container = program.app().container();

    const host::AppServiceHooks hooks = container.read(host::appServiceHooksProvider);
    // Checks only that the three hooks are set; none is called here.
    EXPECT_TRUE(hooks.startSync && hooks.stopSync && hooks.checkForUpdate);
    EXPECT_TRUE(container.read(app_state::fullScreenPlatformProvider)->supported());
    EXPECT_TRUE(container.notifier(app_state::fullScreenProvider).supported());
    EXPECT_NE(container.read(printing::printDialogProvider), nullptr);
    EXPECT_EQ(program.window().size(), QSize(1280, 800));
    EXPECT_EQ(program.window().windowTitle(), QStringLiteral("Tarlex"));
    // Runs what is still queued while the program and its folder exist, since both go at the end
    // of this scope.
    test::drainEvents();
}

} // namespace program_test
