/*
 * Checks how typed text becomes an amount in minor units, by two routes with different rules.
 * readMoneyInput understands grouping marks and reports ok, empty or invalid, so a caller can tell
 * a blank field from a bad one. moneyInputToMinor follows JavaScript number syntax more closely
 * and turns unreadable text into 0. Both accept local digits, which normalizeDigits maps to ASCII,
 * while parseJsNumber on its own doesn't.
 */
#include "core/errors.h"
#include "core/money/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace money_input_test {

using namespace tarlex;

namespace {

TEST(NormalizeDigits, MapsLocalDigitsAndMarks)
{
    EXPECT_EQ(normalizeDigits(QStringLiteral(u"١٢٫٥")), QStringLiteral("12.5"));
    EXPECT_EQ(normalizeDigits(QStringLiteral(u"۱۲۳")), QStringLiteral("123"));
    EXPECT_EQ(normalizeDigits(QStringLiteral(u"٬")), QStringLiteral(","));
    // The emoji takes two UTF-16 units, and both must survive while the digit after it is still
    // mapped.
    EXPECT_EQ(normalizeDigits(QStringLiteral(u"a😀٩")), QStringLiteral(u"a😀9"));
}

TEST(ParseJsNumber, EcmaScriptNumberConversion)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char16_t* text;
        double expected;
    };
    // Empty text is 0, not NaN, as in JavaScript. Values too large for a double become infinities
    // and 1e-400 becomes 0, but 1e-310 is still representable as a subnormal and must not be
    // flushed to 0.
    const Case cases[] = {
        { u"", 0 }, { u"\u00A042\u3000", 42 }, { u"\uFEFF7", 7 }, // QString::trimmed() keeps U+FEFF
        { u"0x1F", 31 }, { u"0X1f", 31 }, { u"0o17", 15 }, { u"0b101", 5 }, { u"Infinity", inf }, { u"+Infinity", inf },
        { u"-Infinity", -inf }, { u"1e3", 1000 }, { u"5.", 5 }, { u".5", 0.5 }, { u"+7", 7 }, { u"-0.25", -0.25 },
        { u"1e400", inf }, { u"-1e400", -inf }, { u"1e-400", 0 }, { u"1e-310", 1e-310 }, { u"0.1", 0.1 },
        { u"0x10000000000000001", 18446744073709551616.0 }, // rounds to 2^64
        { u"0x20000000000000300", 36893488147419107328.0 }, // sticky bit rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(parseJsNumber(QString::fromUtf16(c.text)), c.expected);
    }

    // The sign bit needs its own check because -0.0 == 0.0, so an equality test would pass with
    // the sign lost.
    EXPECT_TRUE(std::signbit(parseJsNumber(QStringLiteral("-0"))));
}

// Exponents at and beyond the integer limits: beyond the double range either way, so out of
// range (an infinity) or nothing (0), whatever the exponent's own size.
TEST(ParseJsNumber, HugeExponentsAreOutOfRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected;
    };
    // The exponents lie on both sides of the int64 maximum, 9223372036854775807. Mantissas such as
    // 0.001 and 1000 matter because folding their decimal places into the exponent could overflow
    // it, and a zero mantissa must give 0 even with a huge exponent.
    const Case cases[] = {
        { "1e9223372036854775807", inf },
        { "1e9223372036854775806", inf },
        { "-1e9223372036854775807", -inf },
        { "1e9223372036854775808", inf },
        { "12.5e99999999999999999999", inf },
        { "0.001e9223372036854775807", inf },
        { "1e-9223372036854775807", 0 },
        { "1e-9223372036854775808", 0 },
        { "0.001e-9223372036854775807", 0 },
        { "1000e-9223372036854775807", 0 },
        { "0e9223372036854775807", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseJsNumber(QString::fromLatin1(c.text)), c.expected);
    }
    // A tender typed that way counts as nothing rather than as some amount.
    EXPECT_EQ(moneyInputToMinor(QStringLiteral("1e9223372036854775807"), QStringLiteral("IQD")), 0);
    EXPECT_EQ(moneyInputToMinor(QStringLiteral("0.001e9223372036854775807"), QStringLiteral("IQD")), 0);
    // Each entry breaks one rule of the syntax: prefixed numbers take no sign, "Infinity" is
    // case-sensitive, marks and spaces can't group digits, and a prefix or exponent needs digits
    // around it. U+0085 isn't JavaScript white space; its literal joins the "1" below it into a
    // single entry.
    for (const char16_t* nan : { u"0b102", u"-0x10", u"infinity", u"12abc", u"1,5", u"1 000", u"0x", u"e5",
             u"\u0085"
             "1",
             u"0x1p3", u"nan", u"\u0661" }) {
        SCOPED_TRACE(QString::fromUtf16(nan).toStdString());
        EXPECT_TRUE(std::isnan(parseJsNumber(QString::fromUtf16(nan))));
    }
}

TEST(ReadMoneyInput, Table)
{
    struct Case {
        const char16_t* text;
        const char* code;
        MoneyRead expected;
    };
    const MoneyRead empty = MoneyRead::emptyRead();
    const MoneyRead invalid = MoneyRead::invalidRead();
    // With two different marks the last one is the decimal mark, so "1.234,56" is 123456 cents. A
    // single mark before exactly three digits means grouping in USD and IQD, but JOD has three
    // decimals, so there "1.500" is 1.500 dinars, or 1500 minor units. Trailing zeros are dropped
    // before decimals are counted: "1500.0" is valid for IQD, "1500.5" is not. The largest amount
    // accepted is 2147483647 minor units, and an unknown currency gives invalid rather than an
    // exception.
    const Case cases[] = {
        { u"12.5", "USD", MoneyRead::ok(1250) },
        { u"12,50", "USD", MoneyRead::ok(1250) },
        { u"1,234.56", "USD", MoneyRead::ok(123456) },
        { u"1.234,56", "USD", MoneyRead::ok(123456) },
        { u"1,234", "USD", MoneyRead::ok(123400) },
        { u"1,23", "USD", MoneyRead::ok(123) },
        { u"0,500", "USD", invalid },
        { u"12.345", "USD", MoneyRead::ok(1234500) },
        { u"12.3456", "USD", invalid },
        { u"1.2.3", "USD", invalid },
        { u"1,000,000", "USD", MoneyRead::ok(100000000) },
        { u"1,000.000,5", "USD", invalid },
        { u"1,00,000.5", "USD", invalid },
        { u"", "USD", empty },
        { u"   ", "USD", empty },
        { u"\u3000\uFEFF", "USD", empty },
        { u"-5", "USD", invalid },
        { u"21474836.48", "USD", invalid },
        { u"21474836.47", "USD", MoneyRead::ok(2147483647) },
        { u"1.50", "USD", MoneyRead::ok(150) },
        { u"1.505", "USD", MoneyRead::ok(150500) }, // three digits after one mark: grouping
        { u"1.5050", "USD", invalid }, // three decimals after dropping the zero
        { u"1 234,5", "USD", MoneyRead::ok(123450) },
        { u"١٬٢٣٤٫٥", "USD", MoneyRead::ok(123450) },
        { u"5.", "USD", MoneyRead::ok(500) },
        { u".5", "USD", MoneyRead::ok(50) },
        { u"1e3", "USD", invalid },
        { u"0x10", "USD", invalid },
        { u"1e30", "USD", invalid },
        { u"99999999999999999999999999999999999999", "USD", invalid },
        { u"1,500", "IQD", MoneyRead::ok(1500) },
        { u"1.500", "IQD", MoneyRead::ok(1500) },
        { u"1500.0", "IQD", MoneyRead::ok(1500) },
        { u"1500.5", "IQD", invalid },
        { u"250", "IQD", MoneyRead::ok(250) },
        { u"1.500", "JOD", MoneyRead::ok(1500) },
        { u"1,250", "JOD", MoneyRead::ok(1250) },
        { u"0", "XYQ", invalid },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE("\"" + text.toStdString() + "\" in " + c.code);
        // The streamed part runs only when the comparison fails, so the second read serves the
        // message alone.
        EXPECT_EQ(readMoneyInput(text, QString::fromLatin1(c.code)), c.expected)
            << "read as " << readMoneyInput(text, QString::fromLatin1(c.code)).toString().toStdString();
    }
}

TEST(ReadMoneyInput, TextForms)
{
    EXPECT_EQ(MoneyRead::ok(1250).toString(), QStringLiteral("ok(1250)"));
    EXPECT_EQ(MoneyRead::emptyRead().toString(), QStringLiteral("empty"));
    EXPECT_EQ(MoneyRead::invalidRead().toString(), QStringLiteral("invalid"));
    EXPECT_EQ(toString(MoneyReadKind::invalid), QStringLiteral("MoneyReadKind.invalid"));
}

TEST(MoneyInputToMinor, Table)
{
    struct Case {
        const char16_t* text;
        const char* code;
        int64_t expected;
    };
    // A lone comma is a decimal mark here, but grouping isn't understood: "1,000.5" and "1 000"
    // give 0, though readMoneyInput accepts a spaced "1 234,5". Negative amounts and hexadecimal
    // pass, unlike in readMoneyInput.
    const Case cases[] = {
        { u"12,5", "USD", 1250 },
        { u"1,000.5", "USD", 0 },
        { u"-3", "USD", -300 },
        { u"abc", "USD", 0 },
        { u"0", "XYQ", 0 },
        { u"", "XYQ", 0 },
        { u"Infinity", "USD", 0 },
        { u"١٢٫٥", "USD", 1250 },
        { u"2.675", "USD", 268 },
        { u"1 000", "IQD", 0 },
        { u"0x1F", "IQD", 31 },
        // Beyond the money-input cap: rejected like the strict reader does, never an overflow.
        { u"1e30", "USD", 0 },
        { u"-1e30", "USD", 0 },
        { u"21474836.47", "USD", 2147483647 },
        { u"21474836.48", "USD", 0 },
        { u"-21474836.47", "USD", -2147483647 },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE("\"" + text.toStdString() + "\" in " + c.code);
        EXPECT_EQ(moneyInputToMinor(text, QString::fromLatin1(c.code)), c.expected);
    }
    // Only an amount that isn't zero needs a known currency; "0" and empty text return 0 for the
    // same code in the table above.
    EXPECT_THROW(moneyInputToMinor(QStringLiteral("5"), QStringLiteral("XYQ")), ArgumentError);
}

} // namespace

} // namespace money_input_test
