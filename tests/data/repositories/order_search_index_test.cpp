// The receipt-number index names exactly the orders whose number holds a text (letter case
// aside), after every write, a stopped build and a missing trigger.
#include "data/repositories/order_search_index.h"

#include "../repo_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tarlex {
namespace order_search_index_test {
namespace {

class OrderSearchIndexTest : public testing::RepoTest {
protected:
    void addOrder(const QString& id, const QString& number)
    {
        db().execute(QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                                    "created_at, updated_at) VALUES (?, 's1', ?, 'm1', 'IQD', 0, 0)"),
            { id, number });
    }
    std::set<int64_t> rows(const QString& sql, const std::vector<SqlValue>& args)
    {
        std::set<int64_t> out;
        for (const ResultRow& row : db().select(sql, args))
            out.insert(std::get<int64_t>(row.values()[0]));
        return out;
    }
    // The candidates of the index and the rows whose number holds the text, compared.
    void expectFound(const QString& text, size_t count)
    {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QString> match = orderSearchMatch(text);
        ASSERT_TRUE(match);
        const std::set<int64_t> indexed = rows(orderSearchCandidatesSql(), { *match });
        QString pattern = text;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const std::set<int64_t> scanned
            = rows(QStringLiteral("SELECT rowid FROM orders WHERE LOWER(invoice_number) LIKE ? ESCAPE '\\'"),
                { QLatin1Char('%') + pattern + QLatin1Char('%') });
        EXPECT_EQ(indexed, scanned);
        EXPECT_EQ(indexed.size(), count);
    }
};

TEST_F(OrderSearchIndexTest, TheIndexNamesTheOrdersWhoseNumberHoldsTheText)
{
    addStore();
    db().transaction([&] {
        for (int i = 0; i < 20030; ++i)
            addOrder(QStringLiteral("o%1").arg(i), QStringLiteral("INV-%1").arg(i));
    });
    int batches = 0;
    ensureOrderSearchIndex(db(), [&] { return ++batches < 1; });
    EXPECT_FALSE(orderSearchIndexPresent(db()));
    addOrder(QStringLiteral("late"), QStringLiteral("X-LATE"));
    ensureOrderSearchIndex(db());
    ASSERT_TRUE(orderSearchIndexPresent(db()));
    db().execute(QStringLiteral("UPDATE orders SET invoice_number = 'X-MOVED%' WHERE id = 'o12'"));
    db().execute(QStringLiteral("DELETE FROM orders WHERE id = 'o13'"));
    addOrder(QStringLiteral("later"), QStringLiteral("x-late-2"));

    expectFound(QStringLiteral("inv-2002"), 11); // 2002 and 20020 to 20029
    expectFound(QStringLiteral("x-late"), 2);
    expectFound(QStringLiteral("moved%"), 1);
    expectFound(QStringLiteral("inv-12"), 1110); // 12 itself moved away
    expectFound(QStringLiteral("inv-13"), 1110); // 13 removed
    EXPECT_FALSE(orderSearchMatch(QStringLiteral("-1")));
    EXPECT_FALSE(orderSearchMatch(QString(QChar(0xD800)) + QStringLiteral("abc")));

    // Without a trigger it is not used; laid out again it covers the rows written meanwhile.
    db().execute(QStringLiteral("DROP TRIGGER perf_order_invoices_insert"));
    EXPECT_FALSE(orderSearchIndexPresent(db()));
    addOrder(QStringLiteral("gap"), QStringLiteral("X-LATE-3"));
    ensureOrderSearchIndex(db());
    ASSERT_TRUE(orderSearchIndexPresent(db()));
    expectFound(QStringLiteral("x-late"), 3);

    // Rows written past it (as by a copy without its triggers) make it laid out afresh.
    db().execute(QStringLiteral("INSERT INTO perf_order_invoices (perf_order_invoices, rowid, invoice_number) "
                                "SELECT 'delete', rowid, invoice_number FROM orders WHERE id = 'late'"));
    ensureOrderSearchIndex(db());
    expectFound(QStringLiteral("x-late"), 3);

    dropOrderSearchIndex(db());
    EXPECT_FALSE(orderSearchIndexPresent(db()));
}

} // namespace
} // namespace order_search_index_test
} // namespace tarlex
