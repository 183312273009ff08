// The main() of every test executable: a Qt application object first, so that tests may
// use timers, event loops and (in GUI tests) widgets, then GoogleTest.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#ifdef TARLEX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef TARLEX_TEST_PROGRAM
#include "host/program.h"
#include "support/session_bus.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// A test that crashes once in a thousand runs on a loaded machine leaves nothing to go on but
// its name. On a fatal signal the process prints every thread's stack (through gdb, when the
// machine has it) and then the crashing thread's own, and dies of the same signal.
constexpr int kFatalSignals[] { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
char g_pid[32];
bool g_haveGdb = false;

void writeText(const char* text)
{
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
}

void onFatalSignal(int signal)
{
    static volatile std::sig_atomic_t entered = 0;
    if (entered) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    entered = 1;
    writeText("\n*** fatal signal ");
    writeText(strsignal(signal));
    writeText(", stacks follow\n");
    if (g_haveGdb) {
        const pid_t child = fork();
        if (child == 0) {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            execl("/usr/bin/gdb", "gdb", "-batch", "-nx", "-p", g_pid, "-ex", "set confirm off", "-ex",
                "thread apply all bt 30", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child > 0) {
            // gdb reading the symbols of a large test program on a loaded machine can take
            // minutes: after a minute the stacks are given up, so that the crash still ends the
            // test instead of holding the run until its time-out.
            int status = 0;
            bool ended = false;
            for (int tenths = 0; tenths < 600 && !ended; ++tenths) {
                ended = waitpid(child, &status, WNOHANG) == child;
                if (!ended) {
                    const timespec tenth { 0, 100'000'000 };
                    nanosleep(&tenth, nullptr);
                }
            }
            if (!ended) {
                writeText("*** no stacks from gdb within a minute\n");
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
            }
        }
    }
    writeText("*** the crashing thread:\n");
    void* frames[64];
    const int depth = backtrace(frames, 64);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installCrashReport()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers report a crash better themselves.
    return;
#endif
    std::snprintf(g_pid, sizeof g_pid, "%d", static_cast<int>(getpid()));
    g_haveGdb = access("/usr/bin/gdb", X_OK) == 0;
    // The debugger is this process's own child, which a restricted ptrace policy lets in only
    // when asked for.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // The first backtrace loads its unwinder, which must not happen inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    for (const int signal : kFatalSignals)
        std::signal(signal, onFatalSignal);
}

} // namespace

#ifdef TARLEX_ASAN_OPTIONS
// The options a sanitizer build's tests run with (cmake/TarlexSettings.cmake), read by the
// sanitizers before main(); ASAN_OPTIONS and UBSAN_OPTIONS set by hand come on top of them.
extern "C" const char* __asan_default_options()
{
    return TARLEX_ASAN_OPTIONS;
}
extern "C" const char* __ubsan_default_options()
{
    return TARLEX_UBSAN_OPTIONS;
}
// Two leak reports that come from inside system libraries and are none of ours:
// - fontconfig links a pattern's elements and a character set's leaves by offsets from the
//   block that holds them (FcPattern.elts_offset, FcCharSet.leaves_offset), which the leak
//   checker cannot follow, so blocks fontconfig still holds look lost (Qt's fallback font
//   for a character the bundled fonts lack, such as a password field's bullets, and the
//   bundled fonts' own character sets);
// - OpenSSL keeps a per-thread random generator, made when libzip draws a temporary file
//   name on a worker, and frees it from its own thread-exit handler, which at times runs
//   after OpenSSL's exit clean-up; the workers themselves end before main() returns. The
//   library is built without frame pointers, so the report's stack may end inside it before
//   it names the generator: the library itself is matched. None of our code calls OpenSSL
//   (libzip and Qt do), so no leak of ours can hide behind it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libcrypto.so\n";
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the cases before running them; listing needs no application object, and
    // so no display either.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    installCrashReport();
    TestApplication app(argc, argv);
#ifdef TARLEX_TEST_PROGRAM
    // The journeys run the program as main() starts it: under its own name (which names its
    // data folder), with its fonts, style and input filters, and with a desktop session bus
    // of their own whose address is known before anything asks for the bus.
    QCoreApplication::setApplicationName(QStringLiteral("tarlex"));
    tarlex::host::prepareApplication(app);
    const tarlex::test::PrivateSessionBus sessionBus;
#endif
    // Started by a test of this program to run one piece of work (and be killed in it).
    if (const std::optional<int> code = tarlex::test::runChildRoleIfAsked())
        return *code;
    const int result = RUN_ALL_TESTS();
    // Work still on the pool (a preview being drawn, a picture being decoded) ends while the
    // application and its fonts are still there, not while they are being torn down.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
