/*
 * Pins down the wording of printed documents: labels, amounts, payment methods, ledger kinds,
 * dates and the clean-up of free text. A PrintLabels object is built from a language code, which
 * settles its locale, its reading direction and the translations behind it, and the tests then ask
 * it for finished strings. Expected strings are mostly written out by hand, so a changed
 * translation or number format shows up here. One test instead walks the payment method and ledger
 * tables, so a new row there is checked without editing this code. printText stands apart and
 * needs no language.
 */
#include "platform/printing/print_labels.h"

#include "core/customers/ledger_kinds.h"
#include "core/sale/payment_methods.h"

#include <gtest/gtest.h>

namespace tarlex::printing {
namespace print_labels_test {
namespace {

// The code is matched exactly: "EN" is not folded to "en" and lands on Arabic, just as "fr" and an
// empty code do. The fallback changes locale and direction together, so an unknown language also
// prints right to left.
TEST(PrintLabelsTest, UnknownLanguagesPrintInArabic)
{
    struct Case {
        const char* name;
        QString code;
        QString locale;
        bool rtl;
    };
    const Case cases[] = {
        { "French", QStringLiteral("fr"), QStringLiteral("ar"), true },
        { "no language", QString(), QStringLiteral("ar"), true },
        { "upper case is not a code", QStringLiteral("EN"), QStringLiteral("ar"), true },
        { "Central Kurdish", QStringLiteral("ckb"), QStringLiteral("ckb"), true },
        { "Northern Kurdish", QStringLiteral("kmr"), QStringLiteral("kmr"), true },
        { "English", QStringLiteral("en"), QStringLiteral("en"), false },
        { "German", QStringLiteral("de"), QStringLiteral("de"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintLabels labels(c.code);
        EXPECT_EQ(labels.locale(), c.locale);
        EXPECT_EQ(labels.l10n().localeName(), c.locale);
        EXPECT_EQ(labels.rtl(), c.rtl);
    }
    // A matching locale name does not prove that the German texts are in use, so one translated
    // word is read as well.
    EXPECT_EQ(PrintLabels(QStringLiteral("de")).l10n().printingReceiptCopy(), QStringLiteral("KOPIE"));
}

TEST(PrintLabelsTest, AmountsSignsAndUnknownCurrencies)
{
    const PrintLabels en(QStringLiteral("en"));
    // Zero carries neither sign, whereas 1500 gets a plus in a known currency.
    EXPECT_FALSE(en.signedMoney(0, QStringLiteral("IQD")).contains(QLatin1Char('+')));
    EXPECT_FALSE(en.signedMoney(0, QStringLiteral("IQD")).contains(QLatin1Char('-')));
    EXPECT_TRUE(en.signedMoney(1500, QStringLiteral("IQD")).contains(QLatin1Char('+')));
    // minus() takes the positive amount and adds the sign itself, so callers pass 1500 and not
    // -1500.
    EXPECT_TRUE(en.minus(1500, QStringLiteral("IQD")).contains(QStringLiteral("-")));
    EXPECT_TRUE(en.minus(1500, QStringLiteral("IQD")).contains(QStringLiteral("1,500")));
    // A currency without a known format falls back to the bare integer and the code: no grouping,
    // no decimals. signedMoney() also leaves out the plus there, while minus() still puts its sign
    // in front.
    EXPECT_EQ(en.money(1500, QStringLiteral("XYZ")), QStringLiteral("1500 XYZ"));
    EXPECT_EQ(en.plainMoney(1500, QStringLiteral("XYZ")), QStringLiteral("1500"));
    EXPECT_EQ(en.signedMoney(1500, QStringLiteral("XYZ")), QStringLiteral("1500 XYZ"));
    EXPECT_EQ(en.minus(1500, QStringLiteral("XYZ")), QStringLiteral("-1500 XYZ"));
    // Amounts are whole numbers of the smallest printed unit. For USD the last two digits are
    // cents, so -250050 becomes -2,500.50.
    EXPECT_EQ(en.plainMoney(-250050, QStringLiteral("USD")), QStringLiteral("-2,500.50"));

    // The right-to-left number profile marks its signs; the isolates keep them in place.
    const PrintLabels ar(QStringLiteral("ar"));
    const QString arabicMinus = ar.minus(1500, QStringLiteral("IQD"));
    EXPECT_TRUE(arabicMinus.contains(QChar(0x200E)));
    // The isolate characters bracket the amount, U+2066 or U+2068 in front and U+2069 behind, so
    // text around it cannot move the sign to the other side.
    const QString isolated = isolateSignedMoney(en.minus(500, QStringLiteral("IQD")));
    EXPECT_EQ(isolated.front(), QChar(0x2066));
    EXPECT_EQ(isolated.back(), QChar(0x2069));
    // In a purely Latin amount the leading U+200E is dropped and a left-to-right isolate (U+2066)
    // wraps the rest. With an Arabic currency sign, as in the next check, the mark stays and the
    // isolate is U+2068, which takes its direction from the first strong character inside.
    EXPECT_EQ(isolateSignedMoney(QStringLiteral("\u200E-500 IQD")), QStringLiteral("\u2066-500 IQD\u2069"));
    EXPECT_EQ(isolateSignedMoney(QStringLiteral("\u200E-500 د.ع")), QStringLiteral("\u2068\u200E-500 د.ع\u2069"));
}

TEST(PrintLabelsTest, MethodsLedgerKindsAndPapers)
{
    const PrintLabels en(QStringLiteral("en"));
    const PrintLabels ar(QStringLiteral("ar"));
    struct Case {
        const char* method;
        QString english;
    };
    // The last row is a key without a label of its own: it comes back unchanged, so the receipt
    // still names the method. The debt row takes its expected text from the translations and
    // checks only that the key leads there.
    const Case cases[] = {
        { "cash", QStringLiteral("Cash") },
        { "cash_iqd", QStringLiteral("Cash IQD") },
        { "cash_usd", QStringLiteral("Cash USD") },
        { "debt", en.l10n().printingMethodDebt() },
        { "card", QStringLiteral("Card") },
        { "bank", QStringLiteral("Bank") },
        { "transfer", QStringLiteral("Transfer") },
        { "fib", QStringLiteral("FIB") },
        { "zaincash", QStringLiteral("ZainCash") },
        { "qi", QStringLiteral("Qi") },
        { "voucher", QStringLiteral("voucher") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(en.method(QString::fromLatin1(c.method)), c.english);
    }
    EXPECT_EQ(ar.method(QStringLiteral("zaincash")), QStringLiteral("ZainCash"));
    EXPECT_NE(ar.method(QStringLiteral("cash")), QStringLiteral("Cash"));

    EXPECT_EQ(en.ledger(QStringLiteral("OPENING")), QStringLiteral("Opening balance"));
    EXPECT_EQ(en.ledger(QStringLiteral("CHARGE")), QStringLiteral("Credit purchase"));
    EXPECT_EQ(en.ledger(QStringLiteral("WRITE_OFF")), QStringLiteral("Written off"));
    // A ledger kind without a label prints its raw key, like an unknown payment method.
    EXPECT_EQ(en.ledger(QStringLiteral("REFUND")), QStringLiteral("REFUND"));
    EXPECT_EQ(en.paper(PaperSize::roll58), QStringLiteral("58 mm"));
    EXPECT_EQ(ar.paper(PaperSize::a4), QStringLiteral("A4"));
}

// The receipt prints every method and ledger kind the tables hold by its own text, in each
// print language.
TEST(PrintLabelsTest, EveryMethodAndLedgerKindOfTheTablesPrintsItsOwnText)
{
    for (const char* code : { "en", "de", "ar", "ckb", "kmr" }) {
        const PrintLabels labels(QString::fromLatin1(code));
        for (const PaymentMethod& method : paymentMethods()) {
            const QString key = QString::fromUtf16(method.key);
            SCOPED_TRACE(key.toStdString() + " in " + code);
            const QString printed = labels.method(key);
            EXPECT_FALSE(printed.trimmed().isEmpty());
            // Since an unknown key is returned as it is, a printed text equal to the key means
            // that the table has a row for which the labels have no case.
            EXPECT_NE(printed, key);
            if (method.receiptBrand)
                EXPECT_EQ(printed, QString::fromUtf16(method.receiptBrand)) << "a brand reads alike everywhere";
        }
        for (const LedgerKind& kind : ledgerKinds()) {
            const QString key = QString::fromUtf16(kind.key);
            SCOPED_TRACE(key.toStdString() + " in " + code);
            const QString printed = labels.ledger(key);
            EXPECT_FALSE(printed.trimmed().isEmpty());
            EXPECT_NE(printed, key);
        }
    }
}

TEST(PrintLabelsTest, DaysFollowThePrintLanguage)
{
    const QString instant = QStringLiteral("2025-03-07T11:05:00Z");
    const QString zone = QStringLiteral("Asia/Baghdad");
    // Arabic puts the year first and leads with U+200E, which keeps the groups of digits in order
    // inside a right-to-left line.
    EXPECT_EQ(PrintLabels(QStringLiteral("ar")).day(instant, zone), QStringLiteral("\u200E2025.03.07"));
    EXPECT_EQ(PrintLabels(QStringLiteral("de")).day(instant, zone), QStringLiteral("07.03.2025"));
    // The instant is in UTC and is shown in the given zone: 11:05Z is 14:05 in Baghdad, three
    // hours ahead. Text that cannot be parsed gives an empty string.
    EXPECT_EQ(PrintLabels(QStringLiteral("en")).dayTime(instant, zone), QStringLiteral("07.03.2025 14:05"));
    EXPECT_EQ(PrintLabels(QStringLiteral("en")).dayTime(QStringLiteral("not a time"), zone), QString());
}

TEST(PrintTextTest, ControlCharactersNeverReachThePaper)
{
    struct Case {
        const char* name;
        QString text;
        QString printed;
    };
    // Characters that separate words (line feed, carriage return, tab, U+0085) turn into one space
    // apiece, so "\r\n" leaves two spaces. Other control characters vanish without a gap.
    // Direction marks such as U+200F are not control characters and must survive, or mixed lines
    // would be reordered. The null row passes its length of 5, because fromUtf16 would otherwise
    // stop at the null.
    const Case cases[] = {
        { "line breaks of an address", QStringLiteral("Street 1\nFloor 2\r\nDoor 3"),
            QStringLiteral("Street 1 Floor 2  Door 3") },
        { "tab", QStringLiteral("Tea\tlarge"), QStringLiteral("Tea large") },
        { "escape and bell",
            QStringLiteral("Piz\x1B"
                           "za\a"),
            QStringLiteral("Pizza") },
        { "null and delete", QString::fromUtf16(u"a\u0000b\u007Fc", 5), QStringLiteral("abc") },
        { "C1 controls", QStringLiteral("x\u0085y\u009Bz"), QStringLiteral("x yz") },
        { "Arabic and marks are kept", QStringLiteral("\u200Fشاي"), QStringLiteral("\u200Fشاي") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printText(c.text), c.printed);
    }
}

} // namespace
} // namespace print_labels_test
} // namespace tarlex::printing
