/*
 * Prepares the store and the repository for the table-bill tests and gives them two ways to add
 * data: drafts that go through the repository, and rows inserted straight into the tables, which
 * skip its rules and its outbox. The read helpers flatten a result column into one string, so a
 * test compares many rows in one expectation. The repository holds pointers to the clock and
 * session of the base fixture, so a change of time or member shows in the next call.
 */
#pragma once

// A restaurant store with two members, two products and the device code "B2", and the
// drafts of round lines, for the table-bill tests.

#include "../db_fixtures.h"
#include "../repo_fixture.h"
#include "data/repositories/table_bill_repository.h"

#include <QStringList>

namespace tarlex::testing {

class TableBillTest : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'RESTAURANT'"));
        addMember(QStringLiteral("m1"), QStringLiteral("OWNER"));
        addMember(QStringLiteral("c1"), QStringLiteral("CASHIER"));
        db().execute(QStringLiteral("UPDATE members SET name = 'Ali' WHERE user_id = 'm1'"));
        // A name of blanks only, for the bill that has to read it as no name.
        db().execute(QStringLiteral("UPDATE members SET name = '   ' WHERE user_id = 'c1'"));
        addProduct(QStringLiteral("p1"));
        addProduct(QStringLiteral("p2"));
        setKv(QStringLiteral("deviceCode"), QStringLiteral("B2"));
        signIn(QStringLiteral("m1"));
        repo = std::make_unique<TableBillRepository>(app(), &clock, &session);
    }

    // Quantities are in thousandths, so the subtotal divides by 1000: 2000 at a price of 500 gives
    // 1000. The pack size does not enter the subtotal. Pack key and label are set even for a pack
    // of one, which lets a test see that the repository drops them there.
    static SaleLineDraft line(const char* id, std::optional<QString> product, int64_t quantityMilli,
        int64_t unitPriceMinor = 1000, int64_t packQty = 1)
    {
        SaleLineDraft l;
        l.id = QString::fromLatin1(id);
        l.productId = std::move(product);
        l.productNameI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Dish ") + l.id } };
        l.quantityMilli = quantityMilli;
        l.unitPriceMinor = unitPriceMinor;
        l.subtotalMinor = unitPriceMinor * quantityMilli / 1000;
        l.packQty = packQty;
        l.packNameKey = QStringLiteral("box");
        l.packLabel = QStringLiteral("Box");
        return l;
    }
    // The user id here is only what the draft claims. A test that books for another member signs
    // that member in as well.
    static TableRoundDraft round(
        const char* roundId, std::vector<SaleLineDraft> lines, const char* table = "t1", const char* user = "m1")
    {
        TableRoundDraft d;
        d.roundId = QString::fromLatin1(roundId);
        d.tableId = QString::fromLatin1(table);
        d.userId = QString::fromLatin1(user);
        d.lines = std::move(lines);
        d.terminalId = QStringLiteral("term1");
        d.channelKey = QStringLiteral("pos-desktop");
        return d;
    }
    // An open order written as a pull would, for bills this device did not open.
    void openOrder(const char* id, const char* table, const char* currency, int64_t createdOffsetMs)
    {
        OrdersCompanion o = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QStringLiteral("WEB-") + QString::fromLatin1(id), QStringLiteral("m1"), QString::fromLatin1(currency),
            at(createdOffsetMs), at(createdOffsetMs));
        o.paymentStatusKey = QStringLiteral("open");
        // Without a table the order is open but must not appear among the table bills.
        o.tableId = table ? std::optional<QString>(QString::fromLatin1(table)) : std::nullopt;
        insert(db(), app().orders(), o);
    }
    // At a unit price of 1000 the subtotal in minor units equals the quantity in thousandths: 4000
    // stands for four pieces costing 4000. The round id is stored as given and need not name an
    // existing round.
    void orderLine(const char* id, const char* order, int64_t quantityMilli, std::optional<QString> roundId = {},
        int64_t sortOrder = 0)
    {
        OrderItemsCompanion i = OrderItemsCompanion::insert(
            QString::fromLatin1(id), QString::fromLatin1(order), quantityMilli, 1000, quantityMilli);
        i.productId = std::optional<QString>(QStringLiteral("p1"));
        i.roundId = std::move(roundId);
        i.sortOrder = sortOrder;
        insert(db(), app().orderItems(), i);
    }
    // The round is put at table t1 whichever order it is given.
    void orderRound(const char* id, const char* order, int64_t createdOffsetMs)
    {
        TableRoundsCompanion r
            = TableRoundsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(order), at(createdOffsetMs));
        r.tableId = std::optional<QString>(QStringLiteral("t1"));
        insert(db(), app().tableRounds(), r);
    }
    void setKv(const QString& key, const QString& value)
    {
        // An existing key is overwritten, so a test can replace the device code stored during
        // set-up.
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    // The first column of every row, joined by ","; null as "null".
    QString column(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        QStringList values;
        for (const ResultRow& row : db().select(sql, args)) {
            const SqlValue& v = row.values().at(0);
            // Whatever is neither text nor a 64-bit integer prints as "null", so queries should
            // select one of these two.
            values << (std::holds_alternative<QString>(v) ? std::get<QString>(v)
                    : std::holds_alternative<int64_t>(v)  ? QString::number(std::get<int64_t>(v))
                                                          : QStringLiteral("null"));
        }
        // No rows give an empty string, which is how the tests recognise an empty queue. One row
        // with empty text looks the same.
        return values.join(QLatin1Char(','));
    }
    QString outboxOf(const char* kind)
    {
        return column(
            QStringLiteral("SELECT entity_id FROM outbox WHERE kind = ? ORDER BY id"), { QString::fromLatin1(kind) });
    }
    // On equal creation times the smaller id wins; without orders the result is empty.
    QString theOrderId() { return column(QStringLiteral("SELECT id FROM orders ORDER BY created_at, id LIMIT 1")); }

    std::unique_ptr<TableBillRepository> repo;
};

} // namespace tarlex::testing
