/*
 * Runs the customer providers in a container over a SQLite file in a temporary folder and checks
 * that they follow writes to the tables. Rows go in through the table functions or the customer
 * repository, both reached from the same container. A test subscribes to a provider, turns the
 * event loop until a value arrives, writes again and waits for the changed value. Nothing is
 * seeded by default, so a test that needs a store calls seed() before it saves customers.
 */
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/customer_providers.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace customer_providers_test {

using namespace tarlex;
using namespace tarlex::state;

namespace {

class CustomerProviders : public ::testing::Test {
protected:
    // Only the database path is overridden. dir is declared before container, so its path exists
    // here and the folder outlives the container.
    CustomerProviders()
        : container(
            std::vector<Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) })
    {
    }
    AppDatabase& app() { return *container.read(appDatabaseProvider); }
    // Goes from the store to its member to the session: member m1 names store s1, and the actor
    // set last names m1.
    void seed()
    {
        const QDateTime now = container.read(appClockProvider)->now();
        auto store = StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), now);
        store.timezone = QStringLiteral("Asia/Baghdad");
        insert(app().db(), app().stores(), store);
        insert(app().db(), app().members(),
            MembersCompanion::insert(
                QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("Aso"), QStringLiteral("OWNER"), now));
        container.read(sessionActorProvider)->set(QStringLiteral("m1"));
    }
    QString customer(const char* name)
    {
        CustomerDraft draft;
        draft.name = QString::fromUtf8(name);
        return container.read(customerRepositoryProvider)->saveCustomer(draft);
    }
    void book(const QString& id, int64_t amount)
    {
        LedgerEntryDraft entry;
        entry.amountMinor = amount;
        entry.currencyCode = QStringLiteral("IQD");
        entry.customerId = id;
        entry.typeKey = QStringLiteral("OPENING");
        container.read(customerRepositoryProvider)->addLedgerEntry(entry);
    }
    template <class P> auto valueOf(const P& provider, Subscription& keep)
    {
        // The subscription goes to the caller through keep, so the provider stays listened to
        // after the return and later writes can reach it. The callback is empty because the value
        // is polled with read().
        keep = container.listen(provider, [](const auto*, const auto&) {});
        tarlex::test::processEventsUntil([&] { return container.read(provider).hasValue(); });
        return *container.read(provider).valueOrNull();
    }

    QTemporaryDir dir;
    ProviderContainer container;
};

TEST_F(CustomerProviders, WithoutAStoreThereIsNoEnvironmentBookOrDetail)
{
    Subscription env;
    Subscription book;
    // valueOf has waited for a value, so the empty optional is the finished answer and not a
    // loading state.
    EXPECT_FALSE(valueOf(customersEnvProvider, env).has_value());
    EXPECT_FALSE(valueOf(debtBookProvider, book).has_value());
}

TEST_F(CustomerProviders, TheBookAndTheDetailFollowTheLedger)
{
    seed();
    const QString ali = customer("Ali");
    book(ali, 5000);
    Subscription envKeep;
    const std::optional<CustomersEnv> env = valueOf(customersEnvProvider, envKeep);
    ASSERT_TRUE(env);
    EXPECT_EQ(env->currencies, std::vector<QString> { QStringLiteral("IQD") });
    EXPECT_FALSE(env->rate);

    Subscription bookKeep;
    Subscription detailKeep;
    EXPECT_EQ(valueOf(debtBookProvider, bookKeep)->rows.size(), 1u);
    const auto detail = valueOf(customerDetailProvider(ali), detailKeep);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->openIn(QStringLiteral("IQD")), 5000);

    // 5000 - 5000 leaves 0: the customer drops out of the debt book, while the detail stays and
    // turns to settled.
    book(ali, -5000);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto book = container.read(debtBookProvider);
        const auto* value = book.valueOrNull();
        return value && *value && (*value)->rows.empty();
    }));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto detail = container.read(customerDetailProvider(ali));
        const auto* value = detail.valueOrNull();
        return value && *value && (*value)->standing == CustomerStanding::settled;
    }));

    CustomersCompanion gone;
    gone.deletedAt = std::optional<QDateTime>(container.read(appClockProvider)->now());
    update(app().db(), app().customers(), gone, QStringLiteral("\"id\" = ?"), { ali });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto detail = container.read(customerDetailProvider(ali));
        const auto* value = detail.valueOrNull();
        // The pointer tells that a value has arrived, the optional behind it that there is no
        // detail any more.
        return value && !*value;
    }));
}

} // namespace

} // namespace customer_providers_test
