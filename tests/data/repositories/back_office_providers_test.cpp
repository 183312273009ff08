/*
 * Checks that repositories read from one container work on the same SQLite file and follow the
 * session's acting member, and that certain lookups use an index. The first test tries a save with
 * nobody signed in, signs a member in, and then saves through several repositories, counting the
 * outbox rows recorded under that member. The second creates the indexes and asks SQLite for its
 * query plans, so it needs no rows in the tables.
 */
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/repo_indexes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace back_office_providers_test {

using namespace tarlex;
using namespace tarlex::state;

namespace {

// The store, payroll, expense, promotion and coupon repositories of the container share the
// one database and act for the member the session has signed in.
TEST(BackOfficeProviders, RepositoriesActForTheSessionMember)
{
    // Declared before the container so that it is destroyed after it, while the database file's
    // directory still exists.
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

    // Taken before anyone signs in and used again afterwards, so the sign-in must work for a
    // repository that already exists. The second read has to give the same object.
    const auto store = container.read(storeRepositoryProvider);
    EXPECT_EQ(container.read(storeRepositoryProvider), store);
    EmployeeDraft employee;
    employee.name = QStringLiteral("Sara");
    employee.salaryCurrency = QStringLiteral("IQD");
    // With no acting member the save is refused by an exception. The same draft succeeds below,
    // where only the session has changed.
    EXPECT_THROW(container.read(employeeRepositoryProvider)->saveEmployee(employee), PayrollException);
    container.read(sessionActorProvider)->set(QStringLiteral("m1"));

    EXPECT_EQ(store->members().size(), 1u);
    EXPECT_FALSE(container.read(employeeRepositoryProvider)->saveEmployee(employee).isEmpty());
    EXPECT_EQ(container.read(expenseRepositoryProvider)->saveCategory(QStringLiteral("Fuel")).size(), 36);
    PromotionDraft coupon;
    coupon.requiresCode = true;
    coupon.targetKey = QStringLiteral("invoice");
    coupon.kindKey = QStringLiteral("percent");
    coupon.percent = 5;
    const QString promotion = container.read(promotionRepositoryProvider)->save(coupon);
    // The code is entered in lower case and comes back in upper case. It is attached to the
    // promotion through the id that the save returned, so the promotion has to be saved first.
    EXPECT_EQ(container.read(couponRepositoryProvider)->addSharedCode(promotion, QStringLiteral("eid")),
        QStringLiteral("EID"));
    // Four saves follow the sign-in: employee, expense category, promotion and code. The total of
    // 4 also shows that the store and member rows inserted directly above add nothing under m1.
    EXPECT_EQ(std::get<int64_t>(app.db()
                                    .select(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE actor_user_id = 'm1'"))
                                    .at(0)
                                    .values()
                                    .at(0)),
        4);
}

// The container's database carries the indexes that the coupon-code and promotion-use checks
// and the expense periods search by.
TEST(BackOfficeProviders, TheChecksFindTheirRowsThroughAnIndex)
{
    QTemporaryDir dir;
    ProviderContainer container(
        std::vector<Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
        ContainerOptions { .scheduler = [](std::function<void()>) {} });
    // The reference points into an object the container provides, so it is used only while the
    // container lives.
    AppDatabase& app = *container.read(appDatabaseProvider);
    // As the worker makes them after the first screen.
    ensureRepositoryIndexes(app);
    struct Case {
        const char* query;
        const char* index;
    };
    // SQLite can use an index on an expression only when the query has the same expression, so the
    // UPPER(barcode) in these queries matters to the result.
    const Case cases[] = {
        { "SELECT 1 FROM products WHERE UPPER(barcode) = ? LIMIT 1", "perf_products_barcode_upper" },
        { "SELECT 1 FROM product_barcodes WHERE UPPER(barcode) = ? LIMIT 1", "perf_product_barcodes_upper" },
        { "SELECT DISTINCT promotion_id FROM order_items WHERE promotion_id IN (?)", "perf_order_items_promotion" },
        { "SELECT * FROM expenses WHERE spent_on >= ? AND spent_on <= ?", "perf_expenses_spent_on" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // With this prefix SQLite reports how it would run the query instead of running it.
        const QString sql = QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(c.query);
        // Counts the placeholders so that each gets a value: two for the expenses query, one for
        // the others. This works as long as no query has a question mark inside a text literal.
        const int params = static_cast<int>(QString::fromLatin1(c.query).count(QLatin1Char('?')));
        const auto plan
            = app.db().select(sql, std::vector<SqlValue>(static_cast<std::size_t>(params), QStringLiteral("x")));
        QString details;
        // The last column of a plan row holds the readable description of that step. The steps are
        // joined, so the index may turn up in any of them, and an empty plan fails the check.
        for (const ResultRow& row : plan)
            details += std::get<QString>(row.values().back()) + QLatin1Char(';');
        EXPECT_TRUE(details.contains(QString::fromLatin1(c.index))) << details.toStdString();
    }
}

} // namespace

} // namespace back_office_providers_test
