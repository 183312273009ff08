/*
 * Runs the settings providers against a real SQLite file in a temporary directory, read through a
 * provider container. Apart from the pure sequence parsing and the update channel, the tests first
 * write rows or key-value entries and then subscribe to a provider, pumping the event loop until
 * it has a value. The subscription stays in the caller's hands, so a test can watch a later write
 * arrive, or show that it doesn't. Ids, times and flags are chosen so that a wrong filter or sort
 * order changes the result.
 */
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/settings_providers.h"
#include "support/event_loop.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace settings_providers_test {

using namespace tarlex;
using namespace tarlex::state;
using tarlex::test::drainEvents;

namespace {

class SettingsProviders : public ::testing::Test {
protected:
    // The database path is overridden so that each test opens its own file. The scheduler drops
    // the functions it is given, so work the container hands to it never runs here.
    SettingsProviders()
        : container(
            std::vector<Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
            ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
    }

    // Keeps the provider alive and answers its value once it has one.
    template <class P> typename P::Value::ValueType valueOf(const P& provider, Subscription& keep)
    {
        // The subscription goes into the caller's variable because it must outlive this call.
        // Passing the same variable again replaces the subscription it held.
        keep = container.listen(provider, [](const auto*, const auto&) {});
        tarlex::test::processEventsUntil([&] { return container.read(provider).hasValue(); });
        return *container.read(provider).valueOrNull();
    }

    // Must stay declared before the container: the constructor takes the file path from it, and in
    // reverse destruction order the container goes before the directory is removed.
    QTemporaryDir dir;
    ProviderContainer container;
};

TEST_F(SettingsProviders, InvoiceSequenceIsAWholeNumberOrZero)
{
    struct Case {
        std::optional<QString> stored;
        int64_t seq;
    };
    // A missing entry and any text that isn't wholly a number give 0, and so does "12 " for its
    // trailing space. The Arabic-Indic digits are refused although they spell 42, and the last
    // case, with 20 digits, is beyond the int64_t maximum of 9223372036854775807.
    for (const Case& c :
        { Case { std::nullopt, 0 }, Case { QStringLiteral("41"), 41 }, Case { QStringLiteral("4.5"), 0 },
            Case { QStringLiteral("abc"), 0 }, Case { QStringLiteral(""), 0 }, Case { QStringLiteral("12 "), 0 },
            Case { QStringLiteral("٤٢"), 0 }, Case { QStringLiteral("99999999999999999999"), 0 } }) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(invoiceSeqOf(c.stored), c.seq);
    }
}

TEST_F(SettingsProviders, DeviceFactsAreReadOncePerProviderLife)
{
    std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    kv->identity().deviceCode().set(QStringLiteral("K7"));
    // Unreadable text in the store reaches the facts as sequence 0, not as an error.
    kv->write(QStringLiteral("invoiceSeq"), QStringLiteral("not a number"));
    Subscription keep;
    const DeviceFacts first = valueOf(deviceFactsProvider, keep);
    EXPECT_EQ(first, (DeviceFacts { QStringLiteral("K7"), 0 }));

    // The events are drained after this write so that an update, if one were sent, would have
    // arrived before the comparison. The old facts with sequence 0 must still stand.
    kv->write(QStringLiteral("invoiceSeq"), QStringLiteral("17"));
    drainEvents();
    EXPECT_EQ(*container.read(deviceFactsProvider).valueOrNull(), first);

    // Dropping the listener and invalidating ends the first life of the provider, so the next read
    // builds the facts anew and sees 17.
    keep = {};
    container.invalidate(deviceFactsProvider);
    EXPECT_EQ(valueOf(deviceFactsProvider, keep), (DeviceFacts { QStringLiteral("K7"), 17 }));
}

TEST_F(SettingsProviders, RateHistoryHoldsTheTwelveNewestNewestFirst)
{
    AppDatabase& app = *container.read(appDatabaseProvider);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // Ids run from r00 to r19, one minute apart, and the zero padding makes their text order agree
    // with their time order.
    for (int i = 0; i < 20; ++i) {
        insert(app.db(), app.exchangeRates(),
            ExchangeRatesCompanion::insert(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("s1"),
                QStringLiteral("USD"), QStringLiteral("IQD"), 1'500'000'000 + i, start.addSecs(60 * i)));
    }
    // Two rates of one time come by id, descending; another pair stays apart.
    insert(app.db(), app.exchangeRates(),
        ExchangeRatesCompanion::insert(QStringLiteral("r19b"), QStringLiteral("s1"), QStringLiteral("USD"),
            QStringLiteral("IQD"), 1, start.addSecs(60 * 19)));
    // This is the newest rate so far, at minute 30, so it would come first if the list didn't
    // filter by currency pair.
    insert(app.db(), app.exchangeRates(),
        ExchangeRatesCompanion::insert(QStringLiteral("x"), QStringLiteral("s1"), QStringLiteral("EUR"),
            QStringLiteral("IQD"), 2, start.addSecs(60 * 30)));

    Subscription keep;
    const std::vector<ExchangeRateRow> rows
        = valueOf(rateHistoryProvider({ QStringLiteral("USD"), QStringLiteral("IQD") }), keep);
    // There are 21 rates for the pair. The list keeps r19b and then r19 down to r09, which is 1 +
    // 11 = 12.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].id, QStringLiteral("r19b"));
    EXPECT_EQ(rows[1].id, QStringLiteral("r19"));
    EXPECT_EQ(rows[2].id, QStringLiteral("r18"));
    EXPECT_EQ(rows[11].id, QStringLiteral("r09"));

    // A new rate delivers the list again.
    insert(app.db(), app.exchangeRates(),
        ExchangeRatesCompanion::insert(QStringLiteral("r99"), QStringLiteral("s1"), QStringLiteral("USD"),
            QStringLiteral("IQD"), 3, start.addSecs(60 * 40)));
    // Waits for the new id at the front, not just for a value, because the earlier list can still
    // be the answer until the change has been delivered.
    tarlex::test::processEventsUntil([&] {
        const auto value = container.read(rateHistoryProvider({ QStringLiteral("USD"), QStringLiteral("IQD") }));
        return value.hasValue() && value.valueOrNull()->front().id == u"r99";
    });
    const auto again
        = *container.read(rateHistoryProvider({ QStringLiteral("USD"), QStringLiteral("IQD") })).valueOrNull();
    EXPECT_EQ(again.front().id, QStringLiteral("r99"));
    // The limit holds after the insert as well: the new rate takes a place within the twelve.
    EXPECT_EQ(again.size(), 12u);
}

TEST_F(SettingsProviders, UpdateChannelIsStable)
{
    // Answers at once, with no subscription and no turn of the event loop.
    EXPECT_EQ(container.read(updateChannelProvider), QStringLiteral("stable"));
}

TEST_F(SettingsProviders, CurrenciesLeaveOutInactiveOnesUnlessAskedAndNamesCoverEveryMember)
{
    AppDatabase& app = *container.read(appDatabaseProvider);
    const QDateTime now = container.read(appClockProvider)->now();
    insert(app.db(), app.stores(),
        StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Corner Shop"), QStringLiteral("IQD"), now));
    for (const char* code : { "IQD", "USD", "EUR" }) {
        StoreCurrenciesCompanion link
            = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QString::fromLatin1(code));
        link.isPrimary = QString::fromLatin1(code) == u"IQD";
        // EUR is the one inactive currency, so the active list must have two entries and the full
        // list three.
        link.isActive = QString::fromLatin1(code) != u"EUR";
        insert(app.db(), app.storeCurrencies(), link);
    }
    for (const char* id : { "m1", "m2" }) {
        MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QStringLiteral("Name ") + QString::fromLatin1(id), QStringLiteral("CASHIER"), now);
        // Only m1 is active. The inactive m2 is there to prove that names are still found for
        // members who have been switched off.
        member.isActive = QString::fromLatin1(id) == u"m1";
        insert(app.db(), app.members(), member);
    }
    // One subscription for each provider, since sharing a variable would drop the earlier
    // listener.
    Subscription keepActive;
    Subscription keepAll;
    Subscription keepNames;
    // Reduces the rows to their codes in the order delivered, so the comparison below checks order
    // as well as content.
    auto codes = [](const std::vector<StoreCurrencyInfo>& infos) {
        QStringList list;
        for (const StoreCurrencyInfo& info : infos) {
            list << info.storeCurrency.currencyCode;
        }
        return list;
    };
    EXPECT_EQ(codes(valueOf(storeCurrenciesProvider, keepActive)), (QStringList { "IQD", "USD" }));
    EXPECT_EQ(codes(valueOf(allStoreCurrenciesProvider, keepAll)).size(), 3);
    const QHash<QString, QString> names = valueOf(memberNamesProvider, keepNames);
    EXPECT_EQ(names.size(), 2);
    EXPECT_EQ(names.value(QStringLiteral("m2")), QStringLiteral("Name m2"));
}

} // namespace

} // namespace settings_providers_test
