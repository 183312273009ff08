#include "data/device/hwid_reader.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace console_commands_test {

using namespace tarlex;
using std::chrono::milliseconds;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(ConsoleCommands, RealScriptsThroughTheRunner)
{
    struct Case {
        const char* name;
        const char* script;
        std::optional<QString> output;
        milliseconds timeout = milliseconds(20000);
    };
    const Case cases[] = {
        { "plain output", "printf 'abc\\n'", s("abc\n") },
        { "a failing exit", "echo out; exit 3", std::nullopt },
        { "killed at the limit", "exec sleep 30", std::nullopt, milliseconds(300) },
        { "UTF-16LE with its mark", "printf '\\377\\376A\\000b\\000\\376\\000'", s("Ab\u00FE") },
        { "UTF-16LE without a mark", "printf 'c\\000p\\000u\\000=\\000'", s("cpu=") },
        { "UTF-8", "printf 'Erbil \\342\\202\\254'", s("Erbil \u20AC") },
        { "standard error thrown away", "echo noise >&2; printf ok", s("ok") },
        { "much standard error does not block", "head -c 300000 /dev/zero | tr '\\0' x >&2; printf ok", s("ok") },
    };
    SystemHardwareSources sources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(sources.runCommand(s("/bin/sh"), { s("-c"), s(c.script) }, c.timeout), c.output);
        // A hung program costs its limit and the few seconds of draining, never its own time.
        EXPECT_LT(elapsed.elapsed(), c.timeout.count() + 10000);
    }
    EXPECT_EQ(sources.runCommand(s("/nonexistent/tool"), {}, milliseconds(2000)), std::nullopt);
    EXPECT_EQ(sources.runCommand(s("/bin/sh"), { s("-c"), s("echo $0") }, milliseconds(5000)), s("/bin/sh\n"))
        << "arguments go to the program as they are";
    EXPECT_EQ(sources.runCommand(s("/bin/echo"), { s("a;b $(x)") }, milliseconds(5000)), s("a;b $(x)\n"))
        << "no shell reads them";
}

TEST(ConsoleCommands, DecodingAndNoise)
{
    EXPECT_EQ(decodeConsoleOutput(QByteArray("A")), s("A")) << "one byte is UTF-8";
    EXPECT_EQ(decodeConsoleOutput(QByteArray("\xFF\xFE"
                                             "A\0B",
                  5)),
        s("A"))
        << "a last odd byte is dropped";
    EXPECT_EQ(decodeConsoleOutput(QByteArray("\xC3\x28ok")), s("\uFFFD(ok")) << "malformed UTF-8 is replaced";
    EXPECT_EQ(stripConsoleNoise(QStringLiteral("\u00FF\u00FEab\u0000c\uFEFF")), s("abc"));
    EXPECT_EQ(stripConsoleNoise(s("a\u00FF\u00FE")), s("a\u00FF\u00FE")) << "only a leading mark";
    EXPECT_EQ(cleanHardwareId(s("\u00FF\u00FE  C02XK1ABJG5H \r")), s("C02XK1ABJG5H"));
    EXPECT_EQ(parseWmicValue(decodeConsoleOutput(QByteArray("\xFF\xFEU\0U\0I\0D\0\r\0\n\0\r\0\n\0"
                                                            "4\0"
                                                            "C\0"
                                                            "4\0"
                                                            "C\0"
                                                            "4\0"
                                                            "5\0",
                                 30)),
                  s("UUID")),
        s("4C4C45"));
}

} // namespace

} // namespace console_commands_test
