/*
 * Checks the texts a customer is sent, the account statement and the payment reminder, and the
 * links that carry a chat message or a call. Statements are built from one small base input that
 * each test extends, then split into lines and checked by position, so an added or dropped line
 * shifts the later indexes. Links go first to a recording function and, in the last test, through
 * the desktop's own opener to a script that logs what it is given.
 */
#include "core/money/format.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/customer_links.h"
#include "features/customers/face/customer_texts.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/icons.h"

#include "support/event_loop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

namespace customer_texts_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

// Built at the first call and kept for the whole run, so the returned reference stays valid in
// each test.
const AppLocalizations& english()
{
    static const AppLocalizations t = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    return t;
}

QDateTime atUtc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone::utc());
}

// The sign of the amount carries the direction: positive adds to the debt, negative takes from it.
// A reference needs both its type and its id, since the id is what finds the order number.
TimelineEntry line(const char* id, const char* type, int64_t amount, int64_t after, QDateTime at,
    std::optional<QString> refType = {}, std::optional<QString> refId = {})
{
    TimelineEntry entry;
    entry.entry.id = QString::fromLatin1(id);
    entry.entry.typeKey = QString::fromLatin1(type);
    entry.entry.currencyCode = QStringLiteral("IQD");
    entry.entry.amountMinor = amount;
    entry.entry.createdAt = at;
    entry.entry.refType = std::move(refType);
    entry.entry.refId = std::move(refId);
    entry.balanceAfter = after;
    return entry;
}

// The smallest input used here: no phone, no balances and no entries, so each of these that a test
// adds brings its own lines.
StatementInput input()
{
    StatementInput in;
    in.customer.name = QStringLiteral("Ali Hassan");
    in.localeTag = QStringLiteral("en");
    in.now = atUtc(20, 9);
    in.primaryCurrency = QStringLiteral("IQD");
    in.storeName = QStringLiteral("Laden am Markt");
    in.storeTimeZone = QStringLiteral("Asia/Baghdad");
    return in;
}

// Strips the two invisible marks that isolate a left-to-right run (U+2066 opens, U+2069 closes),
// so that numbers can be compared as plain text.
QString plain(QString text)
{
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

TEST(StatementText, AnEmptyAccountShowsItsHeaderAndZeroDue)
{
    // Six lines: store, title, date, a blank, the balance and the thanks. Even without any balance
    // the due line is printed, with a zero.
    const QStringList lines = plain(buildStatementText(english(), input())).split(u'\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Laden am Markt"));
    EXPECT_EQ(lines[1], english().customersStatementTitle(QStringLiteral("Ali Hassan")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Date: "))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Balance due: "))) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains(u'0'));
    EXPECT_EQ(lines[5], english().customersStatementThanks());
}

TEST(StatementText, ListsTheNewestTenOldestFirstWithNumbersIsolated)
{
    StatementInput in = input();
    in.customer.phone = QStringLiteral("+9647705558899");
    in.balances = { { QStringLiteral("IQD"), 20'000 } };
    in.orderNumbers = { { QStringLiteral("o1"), QStringLiteral("INV-42") } };
    // 25 entries of which the newest 10 come in, newest first.
    for (int i = 0; i < 10; ++i)
        in.entries.push_back(
            line(QByteArray::number(i).constData(), "CHARGE", 1000, 20'000 - 1000 * i, atUtc(19, 10, i)));
    // The newest entry becomes the reversal of a sale. Its reference id "o1" is looked up in
    // orderNumbers, which is how INV-42 gets into the text.
    in.entries[0] = line("void", "CHARGE", -5000, 20'000, atUtc(19, 11), QStringLiteral("void"), QStringLiteral("o1"));
    in.entries[1].entry.amountMinor = 0;
    // The total counts the whole account and not just the entries passed in, so 25 minus the 10
    // here leaves 15 for the line about older ones.
    in.total = 25;
    const QString text = buildStatementText(english(), in);
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(plain(lines[2]), QStringLiteral("Phone: +964 770 555 8899"));
    EXPECT_EQ(lines[5], english().customersStatementOlder(15));
    // Oldest first: the last shown line is the newest, the voided sale with its number.
    const QString newest = lines[15];
    EXPECT_TRUE(plain(newest).contains(QStringLiteral("Sale voided INV-42"))) << newest.toStdString();
    // The isolating marks must enclose the number itself, or right-to-left text around it could
    // reorder its parts.
    EXPECT_TRUE(newest.contains(QChar(0x2066) + QStringLiteral("INV-42") + QChar(0x2069)));
    EXPECT_TRUE(plain(newest).contains(QChar(0x2212)) || plain(newest).contains(u'-')) << "a payment shows its minus";
    const QString zero = plain(lines[14]);
    EXPECT_FALSE(zero.contains(u'+') || zero.contains(QChar(0x2212))) << "0 carries no sign: " << zero.toStdString();
    EXPECT_TRUE(plain(lines[6]).contains(u'+')) << lines[6].toStdString();
    EXPECT_TRUE(lines[6].contains(english().customersBalanceAfter()));
    EXPECT_EQ(lines[16], QString());
    EXPECT_TRUE(plain(lines[17]).startsWith(QStringLiteral("Balance due: ")));
    EXPECT_EQ(lines.size(), 19);

    // Keeps the three newest. With the total equal to what is shown the line about older entries
    // goes away: five lines of header, three entries, a blank, the balance and the thanks make 11.
    in.entries.resize(3);
    in.total = 3;
    const QStringList few = buildStatementText(english(), in).split(u'\n');
    EXPECT_FALSE(few.join(u'\n').contains(QStringLiteral("older")));
    EXPECT_EQ(few.size(), 3 + 3 + 1 + 1 + 1 + 2);
}

TEST(StatementText, WhatTheShopOwesTheCustomerReadsAsTheirCreditWithoutAMinus)
{
    StatementInput in = input();
    in.balances = { { QStringLiteral("IQD"), -3000 }, { QStringLiteral("USD"), 1250 } };
    const QStringList lines = plain(buildStatementText(english(), in)).split(u'\n');
    // One line more than the empty account, because each of the two currencies has its own balance
    // line.
    ASSERT_EQ(lines.size(), 7);
    // The stored -3000 is printed as 3000 after the word for credit; the word carries the
    // direction and the sign is dropped.
    EXPECT_EQ(lines[4],
        english().customersBalanceCredit() + QStringLiteral(" ")
            + formatMoney(3000, QStringLiteral("IQD"), QStringLiteral("en")));
    EXPECT_FALSE(lines[4].contains(u'-') || lines[4].contains(QChar(0x2212))) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Balance due: "))) << lines[5].toStdString();
}

TEST(ReminderText, JoinsTheBalancesAndPutsTheNameInItsPlace)
{
    const QString text
        = buildReminderText(english(), { { QStringLiteral("IQD"), 25'000 }, { QStringLiteral("USD"), 1250 } },
            QStringLiteral("en"), QStringLiteral("Sara"));
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Hello Sara"));
    // The plus sign stands between the closing mark of one amount and the opening mark of the
    // next, so each amount is isolated on its own. 1250 minor units of USD read as 12.50.
    EXPECT_TRUE(lines[1].contains(QChar(0x2069) + QStringLiteral(" + ") + QChar(0x2066))) << lines[1].toStdString();
    EXPECT_TRUE(plain(lines[1]).contains(QStringLiteral("12.50")));
}

TEST(CustomerLinks, AddressesAreBuiltOnlyFromDialableNumbers)
{
    std::vector<QUrl> opened;
    // The opener is passed in, so addresses are recorded and nothing is launched. Six calls leave
    // four addresses: the two refused numbers never reach it.
    PlatformCustomerLinks links([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(links.whatsapp(QStringLiteral("9647705558899")));
    EXPECT_TRUE(links.whatsapp(QStringLiteral("9647705558899"), QString()));
    // These characters have a meaning inside an address. A bare & would end the text and a bare +
    // can be read as a blank, so they must arrive as %26 and %2B.
    EXPECT_TRUE(links.whatsapp(QStringLiteral("9647705558899"), QStringLiteral("Hi & 5+5 = 10?")));
    EXPECT_FALSE(links.whatsapp(QStringLiteral("96477&text=x")));
    EXPECT_TRUE(links.call(QStringLiteral("0770 555 8899")));
    EXPECT_FALSE(links.call(QStringLiteral("call me")));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://wa.me/9647705558899"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://wa.me/9647705558899"));
    EXPECT_EQ(opened[2].toString(QUrl::FullyEncoded),
        QStringLiteral("https://wa.me/9647705558899?text=Hi%20%26%205%2B5%20%3D%2010%3F"));
    // The leading 0 of the local number gives way to the country code, and the blanks go: 0770 555
    // 8899 becomes +9647705558899.
    EXPECT_EQ(opened[3].toString(), QStringLiteral("tel:+9647705558899"));

    // An opener that throws counts as a link that was not opened: the caller gets false and no
    // exception.
    PlatformCustomerLinks refusing([](const QUrl&) -> bool { throw std::runtime_error("no launcher"); });
    EXPECT_FALSE(refusing.call(QStringLiteral("+9647705558899")));

    QWidget rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(backArrow(&rtl), icons::arrowRight.codePoint);
    EXPECT_EQ(forwardChevron(&rtl), icons::chevronLeft.codePoint);
    // Set, not inherited: the application's direction is whatever the test before left.
    QWidget ltr;
    ltr.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(backArrow(&ltr), icons::arrowLeft.codePoint);
}

TEST(CustomerLinks, TheDesktopsOpenerHandsTheAddressesToXdgOpen)
{
    // A recording xdg-open first on the search path stands in for the desktop's handler.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends its first argument as one line to the log, so two links give two lines.
    // It must be closed and made executable before anything can run it.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old search path, the script is found before an installed xdg-open, while
    // other programs are still found.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CURRENT_DESKTOP");

    PlatformCustomerLinks links;
    const bool chat = links.whatsapp(QStringLiteral("9647705558899"), QStringLiteral("Hello"));
    const bool dial = links.call(QStringLiteral("+9647705558899"));
    QStringList seen;
    // The script runs as a process of its own, so the calls return before the log is written. The
    // wait ends at two lines or after five seconds; a log that does not exist yet just means
    // waiting on.
    test::processEventsUntil(
        [&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            seen = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
            return seen.size() >= 2;
        },
        5000);
    // The environment belongs to the whole process, so it is put back before the skip and the
    // checks below can leave the test.
    qputenv("PATH", path);
    if (!desktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    // Skips only when both links were refused. If just one was, the checks below run and fail.
    if (!chat && !dial)
        GTEST_SKIP() << "this platform plugin opens no links";
    EXPECT_TRUE(seen.contains(QStringLiteral("https://wa.me/9647705558899?text=Hello")))
        << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("tel:+9647705558899"))) << seen.join(u' ').toStdString();
}

} // namespace

} // namespace customer_texts_test
