#include "core/format/datetime.h"
#include "core/format/number.h"
#include "core/money/format.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/message_retext.h"
#include "l10n/value_retext.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarlex {
namespace value_retext_test {
namespace {

const char* const kLanguages[] = { "ar", "ckb", "kmr", "en", "de" };

struct Case {
    const char* name;
    std::function<QString(const QString& language)> write;
    // The text reads as two values in this language (a day and a number): it is left as it is.
    std::function<bool(const QString& language)> twoWays = [](const QString&) { return false; };
};

QString dayTime(const QString& language)
{
    return formatDayTime(QVariant(QDateTime::fromString(QStringLiteral("2026-12-29T11:39:00Z"), Qt::ISODate)), language,
        QStringLiteral("Asia/Baghdad"));
}

// Every pair of languages: a value the program's own formatters wrote in one language reads
// back and is written as the formatters write it in the other. The program writes ASCII digits
// in every language; the forms differ in grouping and decimal marks, the sign's mark, the
// currency's symbol and place, and the order of day, month and year.
TEST(ValueRetext, WritesEachValueOfTheFormattersAsTheOtherLanguageWritesIt)
{
    const Case cases[] = {
        { "an amount without minor digits",
            [](const QString& l) { return formatMoney(1500, QStringLiteral("IQD"), l); } },
        { "a large amount", [](const QString& l) { return formatMoney(1234567890, QStringLiteral("IQD"), l); } },
        { "an amount below a thousand", [](const QString& l) { return formatMoney(250, QStringLiteral("IQD"), l); } },
        { "a negative amount", [](const QString& l) { return formatMoney(-1225, QStringLiteral("IQD"), l); } },
        { "an amount with its plus",
            [](const QString& l) { return formatMoney(225, QStringLiteral("IQD"), l, SignDisplay::exceptZero); } },
        { "dollars and cents", [](const QString& l) { return formatMoney(123450, QStringLiteral("USD"), l); } },
        { "negative cents", [](const QString& l) { return formatMoney(-5, QStringLiteral("USD"), l); } },
        { "euros", [](const QString& l) { return formatMoney(987650, QStringLiteral("EUR"), l); } },
        { "three minor digits", [](const QString& l) { return formatMoney(1005, QStringLiteral("JOD"), l); } },
        { "zero dollars", [](const QString& l) { return formatMoney(0, QStringLiteral("USD"), l); } },
        { "a grouped number", [](const QString& l) { return formatDecimal(int64_t(1500), l); } },
        { "a number with decimals", [](const QString& l) { return formatDecimal(1234.567, l); } },
        { "a negative number", [](const QString& l) { return formatDecimal(-0.25, l); } },
        { "a rate",
            [](const QString& l) { return formatDecimal(1530.5, l, DecimalFormat { .maxFractionDigits = 6 }); } },
        { "a date", [](const QString& l) { return formatDayKey(QStringLiteral("2026-12-29"), l); } },
        { "a date in March", [](const QString& l) { return formatDayKey(QStringLiteral("2025-03-07"), l); } },
        { "a date and its time", dayTime },
        { "a month", [](const QString& l) { return formatMonthKey(QStringLiteral("2025-03"), l); } },
        { "a day of the year with a leading zero",
            [](const QString& l) { return formatDayKey(QStringLiteral("2026-03-07"), l, true); } },
        // English writes "29.12" for the day and for the number alike.
        { "a day of the year", [](const QString& l) { return formatDayKey(QStringLiteral("2026-12-29"), l, true); },
            [](const QString& l) { return l == u"en"; } },
        { "a month that reads as a number",
            [](const QString& l) { return formatMonthKey(QStringLiteral("2026-12"), l); },
            [](const QString& l) { return l == u"en"; } },
    };
    for (const char* fromCode : kLanguages) {
        for (const char* toCode : kLanguages) {
            const QString from = QString::fromLatin1(fromCode);
            const QString to = QString::fromLatin1(toCode);
            for (const Case& c : cases) {
                const QString before = c.write(from);
                const QString expected = c.twoWays(from) ? before : c.write(to);
                const QString said = rewriteValue(before, from, to).value_or(before);
                EXPECT_EQ(said, expected)
                    << fromCode << " → " << toCode << ": " << c.name << " «" << before.toStdString() << "»";
            }
        }
    }
}

TEST(ValueRetext, LeavesWhatIsNoValueOfTheFormatters)
{
    struct Kept {
        const char* from;
        const char* to;
        QString text;
    };
    const Kept kept[] = {
        { "de", "ckb", QStringLiteral("Karwan Aziz") },
        { "en", "ar", QStringLiteral("EID2027") },
        { "en", "de", QStringLiteral("0750 123 4567") },
        { "en", "de", QStringLiteral("6291041500213") }, // a barcode: ungrouped, read the same
        { "en", "de", QStringLiteral("1.4.2") },
        { "en", "de", QStringLiteral("0123") },
        { "en", "de", QStringLiteral("1,50") }, // groups of three or none
        { "de", "en", QStringLiteral("14:30") },
        { "ar", "de", QStringLiteral(u"\u200F١٬٥٠٠\u00A0د.ع.\u200F") }, // digits the program never writes
        { "en", "de", QStringLiteral(u"$\u00A05.0") }, // dollars have two minor digits
        { "en", "de", QStringLiteral(u"$\u00A05.00") }, // no space after "$" in English
        { "de", "en", QStringLiteral(u"5,00\u00A0XYZ") },
        { "de", "en", QStringLiteral(u"-0,00\u00A0€") },
        { "de", "ar", QStringLiteral("31.02.2026") },
        { "ar", "de", QStringLiteral(u"2026.12.29") }, // without its mark: no date of Arabic's
        { "en", "ar", QStringLiteral("29.12") },
        { "de", "de", QStringLiteral("29.12.2026") },
        { "en", "ar", QString() },
    };
    for (const Kept& k : kept) {
        const std::optional<QString> said
            = rewriteValue(k.text, QString::fromLatin1(k.from), QString::fromLatin1(k.to));
        EXPECT_FALSE(said.has_value()) << k.from << " → " << k.to << " «" << k.text.toStdString() << "» became «"
                                       << said.value_or(QString()).toStdString() << "»";
    }
}

// Values inside a message and values a screen joined are written in the new forms as the
// message is said again.
TEST(ValueRetext, MessagesSayTheirAmountsAndDatesInTheNewForms)
{
    const AppLocalizations de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const AppLocalizations ckb = lookupAppLocalizations(AppLocale(QStringLiteral("ckb")));
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    const AppLocalizations ar = lookupAppLocalizations(AppLocale(QStringLiteral("ar")));
    const auto money = [](int64_t minor, const char* language) {
        return formatMoney(minor, QStringLiteral("IQD"), QString::fromLatin1(language));
    };
    const auto day = [](const char* key, const char* language, bool shortForm = false) {
        return formatDayKey(QString::fromLatin1(key), QString::fromLatin1(language), shortForm);
    };
    const MessageRetext& deToCkb = *MessageRetext::between(QStringLiteral("de"), QStringLiteral("ckb"));
    const MessageRetext& enToAr = *MessageRetext::between(QStringLiteral("en"), QStringLiteral("ar"));
    EXPECT_EQ(deToCkb.translate(de.posEquals(money(1500, "de"))), ckb.posEquals(money(1500, "ckb")));
    EXPECT_EQ(enToAr.translate(en.posGoesToDebtBook(money(-25000, "en"))), ar.posGoesToDebtBook(money(-25000, "ar")));
    EXPECT_EQ(
        enToAr.translate(en.backupLastSaved(day("2026-12-29", "en"))), ar.backupLastSaved(day("2026-12-29", "ar")));
    EXPECT_EQ(deToCkb.translate(de.posExact() + QStringLiteral(" · ") + money(2000, "de")),
        ckb.posExact() + QStringLiteral(" · ") + money(2000, "ckb"));
    EXPECT_EQ(deToCkb.translate(day("2026-12-01", "de", true) + QStringLiteral(" – ") + day("2026-12-29", "de", true)),
        day("2026-12-01", "ckb", true) + QStringLiteral(" – ") + day("2026-12-29", "ckb", true));
    // An amount shown alone; a name stays a name.
    EXPECT_EQ(enToAr.translate(money(1500, "en")), money(1500, "ar"));
    EXPECT_FALSE(deToCkb.translate(QStringLiteral("Karwan Aziz")).has_value());
}

} // namespace
} // namespace value_retext_test
} // namespace tarlex
