#pragma once

// A seeded store for the repository tests of customers, statuses, discounts and reports:
// the store "s1" in Asia/Baghdad, an owner, a manager and a cashier, and a clock that stands
// still until a test moves it.

#include "../repo_fixture.h"

namespace tarlex::testing {

class PeopleRepoTest : public RepoTest {
protected:
    void seedStore()
    {
        addStore(kStore);
        addMember(kOwner, QStringLiteral("OWNER"));
        addMember(kManager, QStringLiteral("MANAGER"));
        addMember(kCashier, QStringLiteral("CASHIER"));
    }
    // The outbox marks of a kind, entity ids in queue order.
    std::vector<QString> marked(const QString& kind)
    {
        std::vector<QString> ids;
        for (const OutboxRow& row :
            selectRows(db(), app().outbox(), QStringLiteral("WHERE kind = ? ORDER BY id"), { kind }))
            ids.push_back(row.entityId);
        return ids;
    }
    int64_t outboxRows() { return count(QStringLiteral("SELECT COUNT(*) FROM outbox")); }

    inline static const QString kStore = QStringLiteral("s1");
    inline static const QString kOwner = QStringLiteral("owner-1");
    inline static const QString kManager = QStringLiteral("manager-1");
    inline static const QString kCashier = QStringLiteral("cashier-1");
};

} // namespace tarlex::testing
