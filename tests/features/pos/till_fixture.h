/*
 * Gives each test its own till backend in a temporary directory. The constructor points the
 * container's database path and clock at the fixture's members, and the helpers then insert rows
 * directly into that database, below the repositories. Code under test that reads the same
 * container sees those rows. Most helpers write for the store "s1", so a test adds the store and
 * its currency before relying on them.
 */
#pragma once

// A state container over a database of its own with a clock that stands still, and the rows
// a till reads: the store with its currencies and rates, the device's ids, products with
// prices, categories and lots.

#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarlex::test {

class TillFixture : public ::testing::Test {
protected:
    // The initialisers use `dir`, `wall` and `stopwatch`, which works because those are declared
    // before `clock` and `container`. The scheduler drops the callbacks it is given, so work
    // handed to it doesn't run by itself.
    TillFixture()
        : clock(std::make_shared<AppClock>(wall, stopwatch))
        , container(std::make_unique<state::ProviderContainer>(
              std::vector<state::Override> {
                  databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("till.sqlite"))),
                  appClockProvider.overrideWithValue(clock),
              },
              state::ContainerOptions { .scheduler = [](std::function<void()>) {} }))
    {
    }

    // 2024-03-01 09:30:00 UTC plus `offsetMs`.
    static QDateTime at(int64_t offsetMs = 0)
    {
        return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
    }

    // Goes through the container on each call, so a test shares the database with the providers it
    // exercises.
    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    Database& db() { return app().db(); }

    // The store "s1" selling in dinar; `change` adjusts the row before it is written.
    void addStore(const std::function<void(StoresCompanion&)>& change = {})
    {
        StoresCompanion store = StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), at());
        if (change)
            change(store);
        // Replacing lets a test call this again with other settings instead of failing on the
        // existing "s1".
        insert(db(), app().stores(), store, InsertMode::insertOrReplace);
    }
    void updateStore(const StoresCompanion& patch) { update(db(), app().stores(), patch); }

    void addCurrencyRow(const QString& code, int64_t minorUnits, int64_t stepMinor = 1)
    {
        CurrenciesCompanion row = CurrenciesCompanion::insert(code, code);
        // Number of decimal places: 0 for dinar, so amounts are whole units, and 2 for a currency
        // with cents.
        row.minorUnits = minorUnits;
        row.roundingStepMinor = stepMinor;
        insert(db(), app().currencies(), row, InsertMode::insertOrReplace);
    }
    void linkCurrency(const QString& code, bool primary, int64_t order = 100, bool active = true)
    {
        StoreCurrenciesCompanion link = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), code);
        link.isPrimary = primary;
        link.displayOrder = order;
        link.isActive = active;
        insert(db(), app().storeCurrencies(), link, InsertMode::insertOrReplace);
    }
    void addRate(
        const QString& id, const QString& base, const QString& quote, int64_t micros, const QDateTime& from = at())
    {
        insert(db(), app().exchangeRates(),
            ExchangeRatesCompanion::insert(id, QStringLiteral("s1"), base, quote, micros, from));
    }
    void setKv(const QString& key, const std::optional<QString>& value)
    {
        // Written through the repository, unlike the rows around it, which are inserted directly.
        container->read(kvRepositoryProvider)->write(key, value);
    }

    // Only id and name are needed. The defaults give an active product at 1000 dinar with no
    // stock.
    struct Product {
        QString id;
        QString name;
        std::optional<QString> categoryId = std::nullopt;
        // The price in dinar; none gives the product no price row.
        std::optional<int64_t> priceIqd = 1000;
        int64_t stockMilli = 0;
        std::optional<QString> imagePath = std::nullopt;
        bool active = true;
        bool deleted = false;
    };
    void addProduct(const Product& p)
    {
        ProductsCompanion row = ProductsCompanion::insert(p.id, QStringLiteral("s1"), at(), at());
        row.nameI18n = LocalizedText { { QStringLiteral("en"), p.name } };
        // The search column is filled here because a direct insert derives nothing from the name.
        // The same lower-casing must be kept for a test that searches by name.
        row.nameSearch = p.name.toLower();
        row.categoryId = p.categoryId;
        row.stockQtyMilli = p.stockMilli;
        row.imagePath = p.imagePath;
        row.isActive = p.active;
        // Set only for a deleted product; otherwise the column is left out of the insert.
        if (p.deleted)
            row.deletedAt = std::optional<QDateTime>(at());
        insert(db(), app().products(), row);
        // Tested for presence, not for value, so a price of 0 still gets a row.
        if (p.priceIqd)
            addPrice(p.id, QStringLiteral("IQD"), *p.priceIqd);
    }
    // A second call for the same product and currency replaces the price, so a test can change it
    // midway.
    void addPrice(const QString& productId, const QString& currency, int64_t sell)
    {
        ProductPricesCompanion row = ProductPricesCompanion::insert(productId, currency, at());
        row.sellMinor = sell;
        insert(db(), app().productPrices(), row, InsertMode::insertOrReplace);
    }
    void addCategory(const QString& id, const QString& colorCode, int64_t order = 100)
    {
        CategoriesCompanion row = CategoriesCompanion::insert(id, QStringLiteral("s1"), at(), at());
        row.colorCode = colorCode;
        row.sortOrder = order;
        insert(db(), app().categories(), row);
    }
    // A lot holding `remainingMilli`, expiring on `expiry` (none: no date).
    void addLot(const QString& id, const QString& productId, std::optional<QString> expiry, int64_t remainingMilli)
    {
        StockLotsCompanion row = StockLotsCompanion::insert(id, productId, at());
        row.expiryDate = std::move(expiry);
        row.qtyRemainingMilli = remainingMilli;
        insert(db(), app().stockLots(), row);
    }
    // Opens a shift at the fixture's start time. A null terminal leaves the shift without one.
    void addShift(const QString& id, const std::optional<QString>& terminalId, const QString& userId)
    {
        CashierShiftsCompanion row = CashierShiftsCompanion::insert(id, QStringLiteral("s1"), userId, at());
        row.terminalId = terminalId;
        insert(db(), app().cashierShifts(), row);
    }

    // Declaration order matters from here on. Members are destroyed in reverse, so the container
    // goes first and the directory holding its database last.
    QTemporaryDir dir;
    // Starts at the same instant that at() gives by default, so rows stamped without an offset are
    // exactly as old as "now". Time moves only when a test moves it.
    FakeClock wall { at() };
    FakeMonotonicClock stopwatch;
    std::shared_ptr<AppClock> clock;
    std::unique_ptr<state::ProviderContainer> container;
};

} // namespace tarlex::test
