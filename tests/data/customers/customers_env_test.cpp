/*
 * Checks how a store's environment and a customer's detail are built from plain values, without a
 * database. env() makes a store with IQD as its primary currency and EUR as a second one, and both
 * tests use it. The detail is then built from that environment, a customer with balances and the
 * open charges. A missing store or customer gives an empty optional and not an error.
 */
#include "data/customers/customers_env.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace customers_env_test {

using namespace tarlex;

namespace {

// Without named the currency row stays empty, which makes the label fall back to the code.
StoreCurrencyInfo storeCurrency(const char* code, bool named)
{
    StoreCurrencyInfo info;
    info.storeCurrency.currencyCode = QString::fromLatin1(code);
    if (named) {
        CurrencyRow row;
        row.code = info.storeCurrency.currencyCode;
        row.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Iraqi dinar") },
            { QStringLiteral("ar"), QStringLiteral("دينار عراقي") } };
        info.currency = row;
    }
    return info;
}

CustomersEnv env(std::optional<ExchangeRateRow> rate = std::nullopt)
{
    StoreRow store;
    store.id = QStringLiteral("s1");
    store.primaryCurrencyCode = QStringLiteral("IQD");
    store.timezone = QStringLiteral("Asia/Baghdad");
    // Dereferenced at once, because with a store given the result holds a value.
    return *buildCustomersEnv(store, { storeCurrency("IQD", true), storeCurrency("EUR", false) }, rate, {});
}

std::vector<QString> codes(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromLatin1(t));
    return out;
}

TEST(CustomersEnv, CurrenciesRatesAndLabelsOfTheStore)
{
    EXPECT_FALSE(buildCustomersEnv(std::nullopt, {}, std::nullopt, {}));
    const CustomersEnv plain = env();
    EXPECT_EQ(plain.currencies, codes({ "IQD", "EUR" }));
    EXPECT_FALSE(plain.rate);
    ExchangeRateRow zero;
    zero.baseCode = QStringLiteral("EUR");
    zero.quoteCode = QStringLiteral("IQD");
    EXPECT_FALSE(env(zero).rate) << "a rate of 0 is no rate";
    // In millionths: 1600 dinars for one euro. The same row now gives a rate.
    zero.rateMicros = 1'600'000'000;
    EXPECT_EQ(env(zero).rate, (RateContext { QStringLiteral("EUR"), QStringLiteral("IQD"), 1'600'000'000 }));

    EXPECT_EQ(plain.currencyLabel(QStringLiteral("IQD"), QStringLiteral("ar")), QStringLiteral("دينار عراقي"));
    EXPECT_EQ(plain.currencyLabel(QStringLiteral("EUR"), QStringLiteral("en")), QStringLiteral("EUR"));
    // USD is no currency of this store, and its code serves as the label here too.
    EXPECT_EQ(plain.currencyLabel(QStringLiteral("USD"), QStringLiteral("en")), QStringLiteral("USD"));

    // EUR has no prices: it is listed only for a balance or as the limit currency.
    const Balances usd { { QStringLiteral("USD"), 500 } };
    // The primary currency is listed even without a balance. Currencies of the store come before
    // others such as USD.
    EXPECT_EQ(plain.debtCurrencies(usd), codes({ "IQD", "USD" }));
    EXPECT_EQ(plain.debtCurrencies(usd, QStringLiteral("EUR")), codes({ "IQD", "EUR", "USD" }));
    // A balance of 0 does not bring EUR into the list.
    EXPECT_EQ(plain.debtCurrencies({ { QStringLiteral("EUR"), 0 } }), codes({ "IQD" }));
}

TEST(CustomersEnv, TheDetailOfALiveCustomer)
{
    const CustomersEnv store = env();
    CustomerWithBalance customer;
    customer.customer.id = QStringLiteral("c1");
    customer.customer.creditLimitMinor = 1000;
    customer.balances
        = { { QStringLiteral("IQD"), 1200 }, { QStringLiteral("USD"), -300 }, { QStringLiteral("EUR"), 0 } };
    const int64_t now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const std::vector<LedgerEntry> open { { QStringLiteral("e1"), QStringLiteral("CHARGE"), QStringLiteral("IQD"), 1200,
        QStringLiteral("2024-01-01T10:00:00.000Z") } };
    const auto detail = buildCustomerDetail(store, customer, open, now, {});
    ASSERT_TRUE(detail);
    // The EUR balance of 0 is dropped, while the USD credit stays.
    EXPECT_EQ(detail->balances, (OrderedBalances { { QStringLiteral("IQD"), 1200 }, { QStringLiteral("USD"), -300 } }));
    // 1200 is owed against a limit of 1000. The store has no rate, so the USD credit does not
    // lower the debt.
    EXPECT_EQ(detail->standing, CustomerStanding::overLimit);
    // From the charge to now are 31 + 29 = 60 days in a leap year, which falls in the third
    // bucket.
    EXPECT_EQ(detail->aging, (AgingBuckets { 0, 0, 1200, 0 }));
    EXPECT_EQ(detail->openIn(QStringLiteral("USD")), -300);
    EXPECT_EQ(detail->openIn(QStringLiteral("EUR")), 0);

    // A deletion time hides the customer however old it is; with the same other input there was a
    // detail above.
    customer.customer.deletedAt = QDateTime::fromMSecsSinceEpoch(1, QTimeZone::utc());
    EXPECT_FALSE(buildCustomerDetail(store, customer, open, now, {}));
    EXPECT_FALSE(buildCustomerDetail(store, std::nullopt, open, now, {}));
    EXPECT_TRUE(statusesById(std::nullopt).empty());
}

} // namespace

} // namespace customers_env_test
