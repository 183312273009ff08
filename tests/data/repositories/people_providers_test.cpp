/*
 * Builds a provider container over a temporary database file and checks that the repositories it
 * hands out share that database, the session's member and the clock. The store and the member are
 * inserted directly, ahead of the repositories' own writes. A status saved through one repository
 * is then carried by a customer saved through another, and the outbox shows both writes under the
 * same member.
 */
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/customer_status_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/report_repository_provider.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace people_providers_test {

using namespace tarlex;
using namespace tarlex::state;

namespace {

// The repositories from the container write into the one database, for the member the
// session has signed in, and stamp with the one clock.
TEST(PeopleProviders, RepositoriesShareTheDatabaseAndTheSessionMember)
{
    // Declared before the container so that it is destroyed after it: the database file lies in
    // this directory. The container's scheduler drops the work it is handed, so nothing put off
    // that way runs during the test.
    QTemporaryDir dir;
    ProviderContainer container(
        std::vector<Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
        ContainerOptions { .scheduler = [](std::function<void()>) {} });
    AppDatabase& app = *container.read(appDatabaseProvider);
    const QDateTime now = container.read(appClockProvider)->now();
    insert(app.db(), app.stores(),
        StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), now));
    insert(app.db(), app.members(),
        MembersCompanion::insert(
            QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("Aso"), QStringLiteral("OWNER"), now));

    const auto statuses = container.read(customerStatusRepositoryProvider);
    EXPECT_EQ(container.read(customerStatusRepositoryProvider), statuses);
    // The same object refuses this call while nobody is signed in and accepts it once the member
    // is set, so it looks the member up at the time of the call instead of keeping the one it was
    // made with.
    EXPECT_THROW(statuses->saveStatus(std::nullopt, QStringLiteral("VIP")), CustomerStatusException);
    container.read(sessionActorProvider)->set(QStringLiteral("m1"));
    const QString vip = statuses->saveStatus(std::nullopt, QStringLiteral("VIP"));

    CustomerDraft draft;
    draft.name = QStringLiteral("Rawa");
    draft.statusId = std::optional<QString>(vip);
    const QString rawa = container.read(customerRepositoryProvider)->saveCustomer(draft);
    EXPECT_EQ(container.read(customerRepositoryProvider)->customerById(rawa)->statusId, vip);
    EXPECT_GE(container.read(customerRepositoryProvider)->customerById(rawa)->createdAt, now);

    // With nothing stored, these reads answer with 0, no limit and an empty result instead of
    // failing.
    EXPECT_EQ(container.read(heldCartRepositoryProvider)->discard(QStringLiteral("none")), 0);
    EXPECT_FALSE(container.read(discountRepositoryProvider)->policyFor(QStringLiteral("m1")).maxPerDay);
    EXPECT_TRUE(container.read(reportRepositoryProvider)->couponCodesFor({ QStringLiteral("x") }).empty());
    // Both marks were made for the signed-in member.
    EXPECT_EQ(std::get<int64_t>(app.db()
                                    .select(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE actor_user_id = 'm1'"))
                                    .at(0)
                                    .values()
                                    .at(0)),
        2);
}

} // namespace

} // namespace people_providers_test
