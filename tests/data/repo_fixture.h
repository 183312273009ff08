#pragma once

// A fresh database with a settable clock and session for repository tests, and the few rows
// most of them start from: the store, members and products.

#include "core/time/app_clock.h"
#include "data/sync/session_actor.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "table_fixture.h"

namespace tarlex::testing {

class RepoTest : public TableTest {
protected:
    // The store "s1" (prefix "INV", dinar, Baghdad), written as a pull would write it.
    void addStore(const QString& id = QStringLiteral("s1"), std::optional<QString> vatNumber = std::nullopt)
    {
        StoresCompanion store
            = StoresCompanion::insert(id, QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), at());
        store.vatNumber = std::move(vatNumber);
        insert(db(), app().stores(), store);
    }
    void addMember(const QString& userId, const QString& role, bool active = true,
        std::optional<DiscountPolicy> policy = std::nullopt)
    {
        MembersCompanion member = MembersCompanion::insert(userId, QStringLiteral("s1"), userId, role, at());
        member.isActive = active;
        member.discountPolicy = std::move(policy);
        insert(db(), app().members(), member);
    }
    void addProduct(const QString& id, const QString& storeId = QStringLiteral("s1"))
    {
        insert(db(), app().products(), ProductsCompanion::insert(id, storeId, at(), at()));
    }
    // Signs `userId` in as the session's acting member.
    void signIn(const QString& userId) { session.set(userId); }

    FakeClock wall { at() };
    FakeMonotonicClock stopwatch;
    AppClock clock { wall, stopwatch };
    SessionActor session;
};

} // namespace tarlex::testing
