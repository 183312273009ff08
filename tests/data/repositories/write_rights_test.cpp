// Every write entry of the repositories, tried signed in as an owner, a manager, a cashier, a
// deactivated member and with nobody signed in. The outcome each session may have comes from
// the role table; a refused write leaves the database as it was, an allowed one records the
// member signed in, whoever the caller named.

#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/reservation_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/held_cart_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/reservation_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/step_up_approvals.h"
#include "data/repositories/stock_repository.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/sale_drafts.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace write_rights_test {

using namespace tarlex;

namespace {

const QString kOwner = QStringLiteral("m-owner");
const QString kManager = QStringLiteral("m-manager");
const QString kCashier = QStringLiteral("m-cash");
const QString kGone = QStringLiteral("m-gone");

// The sessions every write is tried with, in the order of the outcome texts below.
enum class Who { owner, manager, cashier, deactivated, nobody };
constexpr std::array<Who, 5> kEveryone { Who::owner, Who::manager, Who::cashier, Who::deactivated, Who::nobody };

const char* nameOf(Who who)
{
    switch (who) {
    case Who::owner:
        return "owner";
    case Who::manager:
        return "manager";
    case Who::cashier:
        return "cashier";
    case Who::deactivated:
        return "deactivated";
    case Who::nobody:
        return "nobody";
    }
    return "?";
}

std::optional<QString> memberOf(Who who)
{
    switch (who) {
    case Who::owner:
        return kOwner;
    case Who::manager:
        return kManager;
    case Who::cashier:
        return kCashier;
    case Who::deactivated:
        return kGone;
    case Who::nobody:
        return std::nullopt;
    }
    return std::nullopt;
}

QDateTime standing()
{
    return QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
}

// A store opened through the program's database provider: an owner, a manager, a cashier and a
// deactivated cashier (none with a PIN), a customer whose credit limit is 100, a product, an open
// table bill of one 10,000 line, an open shift of every member and a sale of the owner's.
class Shop {
public:
    Shop()
        : m_wall(standing())
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWith(
                [this](state::Ref&) { return std::make_shared<AppClock>(m_wall, m_elapsed); }),
        });
        AppDatabase& db = app();
        StoresCompanion store = StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), standing());
        store.businessTypeKey = QStringLiteral("RESTAURANT");
        store.reservationsEnabled = true;
        insert(db.db(), db.stores(), store);
        insert(db.db(), db.currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        StoreCurrenciesCompanion iqd = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
        iqd.isPrimary = true;
        insert(db.db(), db.storeCurrencies(), iqd);
        const std::vector<std::tuple<QString, const char*, bool>> staff { { kOwner, "OWNER", true },
            { kManager, "MANAGER", true }, { kCashier, "CASHIER", true }, { kGone, "CASHIER", false } };
        for (const auto& [id, role, active] : staff) {
            MembersCompanion member
                = MembersCompanion::insert(id, QStringLiteral("s1"), id, QString::fromLatin1(role), standing());
            member.withoutPin = true;
            member.isActive = active;
            insert(db.db(), db.members(), member);
        }
        container->read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("offline"));
        insert(db.db(), db.products(),
            ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), standing(), standing()));

        // What the tries start from, written by the members who may write it.
        signIn(kOwner);
        CustomerDraft customer;
        customer.id = QStringLiteral("c1");
        customer.name = QStringLiteral("Rawa");
        customer.creditLimitMinor = 100;
        customer.creditLimitCurrency = QStringLiteral("IQD");
        container->read(customerRepositoryProvider)->saveCustomer(customer);
        container->read(tableBillRepositoryProvider)->addRound(round(QStringLiteral("r0"), 10000, kOwner));
        container->read(orderRepositoryProvider)->createSale(test::cashSaleOfAmount(QStringLiteral("o0"), kOwner));
        for (const QString& member : { kOwner, kManager, kCashier, kGone }) {
            insert(db.db(), db.cashierShifts(),
                CashierShiftsCompanion::insert(
                    QStringLiteral("sh-") + member, QStringLiteral("s1"), member, standing()));
        }
        signOut();
    }

    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    void signIn(const QString& userId) { container->read(sessionActorProvider)->set(userId); }
    void signOut() { container->read(sessionActorProvider)->clear(); }
    template <class T> std::shared_ptr<T> read(const state::Provider<std::shared_ptr<T>>& provider)
    {
        return container->read(provider);
    }

    // One round of one line at `price` for the table "t1".
    static TableRoundDraft round(const QString& id, int64_t price, const QString& userId)
    {
        TableRoundDraft draft;
        draft.roundId = id;
        draft.tableId = QStringLiteral("t1");
        draft.userId = userId;
        SaleLineDraft line;
        line.id = id + QStringLiteral("-1");
        line.productId = QStringLiteral("p1");
        line.quantityMilli = 1000;
        line.unitPriceMinor = price;
        line.subtotalMinor = price;
        draft.lines = { line };
        draft.channelKey = QStringLiteral("pos-desktop");
        return draft;
    }

    // Every row of every table, in a fixed order: what a refused write must leave as it was.
    QByteArray contents()
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        Database& db = app().db();
        for (const ResultRow& table :
            db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                     "ORDER BY name"))) {
            const QString name = std::get<QString>(table.values().front());
            hash.addData(name.toUtf8());
            for (const ResultRow& row :
                db.select(QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\" ORDER BY rowid"))) {
                for (const SqlValue& value : row.values()) {
                    if (const QString* text = std::get_if<QString>(&value))
                        hash.addData(text->toUtf8());
                    else if (const int64_t* number = std::get_if<int64_t>(&value))
                        hash.addData(QByteArray::number(static_cast<qlonglong>(*number)));
                    hash.addData("|");
                }
            }
        }
        return hash.result();
    }

    // The text in the first column of the query's first row; none without a row or for null.
    std::optional<QString> text(const char* sql)
    {
        const std::vector<ResultRow> rows = app().db().select(QString::fromLatin1(sql));
        if (rows.empty())
            return std::nullopt;
        if (const QString* value = std::get_if<QString>(&rows.front().values().front()))
            return *value;
        return std::nullopt;
    }

private:
    QTemporaryDir m_dir;
    FakeClock m_wall;
    FakeMonotonicClock m_elapsed;

public:
    std::unique_ptr<state::ProviderContainer> container;
};

// A sale of one 1,000 line, or of what a test changes in it.
SaleDraft sale(const QString& cashierId)
{
    return test::cashSaleOfAmount(QStringLiteral("o1"), cashierId, 1000);
}

SaleDraft discounted(const QString& cashierId, std::optional<QString> approver = std::nullopt)
{
    SaleDraft draft = sale(cashierId);
    draft.discountMinor = 900;
    draft.totalMinor = 100;
    draft.payments.front().amountMinor = 100;
    draft.discountApprovedByUserId = std::move(approver);
    return draft;
}

SaleDraft onCredit(const QString& cashierId)
{
    SaleDraft draft = sale(cashierId);
    draft.customerId = QStringLiteral("c1");
    draft.debtMinor = 1000;
    draft.paymentStatusKey = QStringLiteral("debt");
    draft.payments.front().methodKey = QStringLiteral("debt");
    return draft;
}

// The settlement of the open bill of "t1" (its one round of 10,000) for `paid`.
TableSettlementDraft settlement(const QString& cashierId, int64_t totalMinor, int64_t discountMinor)
{
    TableSettlementDraft draft;
    draft.settlementId = QStringLiteral("set-1");
    draft.tableId = QStringLiteral("t1");
    draft.roundIds = { QStringLiteral("r0") };
    draft.cashierId = cashierId;
    SalePaymentDraft cash;
    cash.methodKey = QStringLiteral("cash");
    cash.currencyCode = QStringLiteral("IQD");
    cash.amountMinor = totalMinor;
    draft.payments = { cash };
    draft.subtotalMinor = 10000;
    draft.discountMinor = discountMinor;
    draft.totalMinor = totalMinor;
    draft.paymentStatusKey = QStringLiteral("paid");
    return draft;
}

ProductDraft product()
{
    ProductDraft draft;
    draft.id = QStringLiteral("p2");
    draft.nameI18n = { { QStringLiteral("en"), QStringLiteral("Tea") } };
    return draft;
}

LedgerEntryDraft ledger(const char* type, int64_t amount)
{
    LedgerEntryDraft entry;
    entry.amountMinor = amount;
    entry.currencyCode = QStringLiteral("IQD");
    entry.customerId = QStringLiteral("c1");
    entry.typeKey = QString::fromLatin1(type);
    entry.userId = kOwner;
    return entry;
}

const Actor kNamedOwner = Actor::member(kOwner);

struct Entry {
    const char* name;
    // The sessions that may make the write: "O" owner, "M" manager, "C" cashier, "D" the
    // deactivated member, "N" nobody; "-" where that session is refused.
    const char* allowed;
    std::function<void(Shop&, const QString& self)> write;
    // Where the write records its member (a query for the one row it wrote); none when it
    // records none.
    const char* recorded = nullptr;
    // Gives the approval of the owner on this device first.
    bool ownerGrant = false;
};

bool allows(const Entry& entry, Who who)
{
    return entry.allowed[static_cast<int>(who)] != '-';
}

// The id the write names where it names the member signed in (nobody has none).
QString selfOf(Who who)
{
    return memberOf(who).value_or(QString());
}

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list {
        // Sales: the member signed in sells and is checked.
        { "sale", "OMC--",
            [](Shop& s, const QString& self) { s.read(orderRepositoryProvider)->createSale(sale(self)); },
            "SELECT cashier_id FROM orders WHERE id = 'o1'" },
        { "sale naming the owner as cashier", "OMC--",
            [](Shop& s, const QString&) { s.read(orderRepositoryProvider)->createSale(sale(kOwner)); },
            "SELECT cashier_id FROM orders WHERE id = 'o1'" },
        { "sale with 90 % off naming the owner as cashier", "OM---",
            [](Shop& s, const QString&) { s.read(orderRepositoryProvider)->createSale(discounted(kOwner)); },
            "SELECT cashier_id FROM orders WHERE id = 'o1'" },
        { "sale with 90 % off naming the owner as approver without a grant", "OM---",
            [](Shop& s, const QString& self) { s.read(orderRepositoryProvider)->createSale(discounted(self, kOwner)); },
            "SELECT cashier_id FROM orders WHERE id = 'o1'" },
        { "sale with 90 % off approved by the owner on this device", "OMC--",
            [](Shop& s, const QString& self) { s.read(orderRepositoryProvider)->createSale(discounted(self, kOwner)); },
            "SELECT cashier_id FROM orders WHERE id = 'o1'", true },
        { "sale over the customer's credit limit naming the owner", "OM---",
            [](Shop& s, const QString&) { s.read(orderRepositoryProvider)->createSale(onCredit(kOwner)); },
            "SELECT user_id FROM customer_ledger_entries WHERE ref_id = 'o1'" },
        { "sale of a 1,000 line booked with total 1", "-----",
            [](Shop& s, const QString& self) {
                SaleDraft draft = sale(self);
                draft.totalMinor = 1;
                draft.payments.front().amountMinor = 1;
                s.read(orderRepositoryProvider)->createSale(draft);
            } },
        { "sale acting for the named owner", "O----",
            [](Shop& s, const QString& self) { s.read(orderRepositoryProvider)->createSale(sale(self), kNamedOwner); },
            "SELECT cashier_id FROM orders WHERE id = 'o1'" },
        { "void", "O----",
            [](Shop& s, const QString&) {
                s.read(orderRepositoryProvider)->voidOrder(QStringLiteral("o0"), std::nullopt, QStringLiteral("x"));
            },
            "SELECT voided_by_user_id FROM orders WHERE id = 'o0'" },

        // Table bills: rounds, line changes and the settlement.
        { "table round", "OMC--",
            [](Shop& s, const QString& self) {
                s.read(tableBillRepositoryProvider)->addRound(Shop::round(QStringLiteral("r1"), 500, self));
            },
            "SELECT created_by_user_id FROM table_rounds WHERE id = 'r1'" },
        { "table round naming the owner", "OMC--",
            [](Shop& s, const QString&) {
                s.read(tableBillRepositoryProvider)->addRound(Shop::round(QStringLiteral("r1"), 500, kOwner));
            },
            "SELECT created_by_user_id FROM table_rounds WHERE id = 'r1'" },
        { "a sent round's line reduced to 0", "OMC--",
            [](Shop& s, const QString&) {
                s.read(tableBillRepositoryProvider)
                    ->changeLine(QStringLiteral("ch1"), QStringLiteral("r0-1"), 0, QStringLiteral("t1"), kOwner);
            },
            "SELECT user_id FROM table_line_changes WHERE id = 'ch1'" },
        { "table settled in full naming the owner", "OMC--",
            [](Shop& s, const QString&) { s.read(tableBillRepositoryProvider)->settle(settlement(kOwner, 10000, 0)); },
            "SELECT cashier_id FROM orders WHERE table_id = 't1'" },
        { "table of 10,000 settled for 1,000 without an approver", "OM---",
            [](Shop& s, const QString& self) {
                s.read(tableBillRepositoryProvider)->settle(settlement(self, 1000, 9000));
            },
            "SELECT cashier_id FROM orders WHERE table_id = 't1'" },
        { "table of 10,000 settled for 1,000 naming the owner without a grant", "OM---",
            [](Shop& s, const QString& self) {
                TableSettlementDraft draft = settlement(self, 1000, 9000);
                draft.discountApprovedByUserId = kOwner;
                s.read(tableBillRepositoryProvider)->settle(draft);
            },
            "SELECT cashier_id FROM orders WHERE table_id = 't1'" },
        { "table of 10,000 settled for 1,000 approved by the owner on this device", "OMC--",
            [](Shop& s, const QString& self) {
                TableSettlementDraft draft = settlement(self, 1000, 9000);
                draft.discountApprovedByUserId = kOwner;
                s.read(tableBillRepositoryProvider)->settle(draft);
            },
            "SELECT cashier_id FROM orders WHERE table_id = 't1'", true },
        { "table of 10,000 put on a customer whose limit is 100", "OM---",
            [](Shop& s, const QString& self) {
                TableSettlementDraft draft = settlement(self, 10000, 0);
                draft.payments.front().methodKey = QStringLiteral("debt");
                draft.customerId = QStringLiteral("c1");
                draft.debtMinor = 10000;
                draft.paymentStatusKey = QStringLiteral("debt");
                s.read(tableBillRepositoryProvider)->settle(draft);
            },
            "SELECT cashier_id FROM orders WHERE table_id = 't1'" },
        { "table of 10,000 settled for 1 with no discount", "-----",
            [](Shop& s, const QString& self) { s.read(tableBillRepositoryProvider)->settle(settlement(self, 1, 0)); } },
        { "reservation", "OMC--",
            [](Shop& s, const QString&) {
                ReservationDraft draft;
                draft.id = QStringLiteral("rv1");
                draft.tableId = QStringLiteral("t2");
                draft.guestName = QStringLiteral("Dara");
                draft.startsAt = standing().addDays(1);
                s.read(reservationRepositoryProvider)->save(draft, kOwner);
            },
            "SELECT created_by_user_id FROM reservations WHERE id = 'rv1'" },

        // Shifts: one's own is opened and closed by every role, another's closed by owners and
        // managers.
        { "open one's own shift", "OMC--",
            [](Shop& s, const QString& self) {
                s.read(shiftRepositoryProvider)->openShift({}, QStringLiteral("till-9"), self);
            },
            "SELECT user_id FROM cashier_shifts WHERE terminal_id = 'till-9'" },
        { "open a shift in the owner's name", "O----",
            [](Shop& s, const QString&) {
                s.read(shiftRepositoryProvider)->openShift({}, QStringLiteral("till-9"), kOwner);
            },
            "SELECT user_id FROM cashier_shifts WHERE terminal_id = 'till-9'" },
        { "open one's own shift acting for the named owner", "O----",
            [](Shop& s, const QString& self) {
                s.read(shiftRepositoryProvider)->openShift({}, QStringLiteral("till-9"), self, kNamedOwner);
            },
            "SELECT user_id FROM cashier_shifts WHERE terminal_id = 'till-9'" },
        { "close one's own shift", "OMC--",
            [](Shop& s, const QString& self) {
                const QString shift = QStringLiteral("sh-") + (self.isEmpty() ? kOwner : self);
                s.read(shiftRepositoryProvider)->closeShift(shift, { { QStringLiteral("IQD"), 0, 5, 5 } }, {});
            } },
        { "close the owner's shift with counts of one's own", "OM---",
            [](Shop& s, const QString&) {
                s.read(shiftRepositoryProvider)
                    ->closeShift(QStringLiteral("sh-") + kOwner, { { QStringLiteral("IQD"), 0, 5, 5 } }, {});
            } },

        // Rates and currencies.
        { "exchange rate", "OMC--",
            [](Shop& s, const QString& self) {
                s.read(currencyRepositoryProvider)
                    ->setRate(QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000, self);
            },
            "SELECT set_by_user_id FROM exchange_rates" },
        { "exchange rate naming the owner", "O----",
            [](Shop& s, const QString&) {
                s.read(currencyRepositoryProvider)
                    ->setRate(QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000, kOwner);
            },
            "SELECT set_by_user_id FROM exchange_rates" },
        { "currency", "O----",
            [](Shop& s, const QString&) {
                s.read(currencyRepositoryProvider)
                    ->upsertCurrency(CurrenciesCompanion::insert(QStringLiteral("USD"), QStringLiteral("$")));
            } },
        { "currency acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                s.read(currencyRepositoryProvider)
                    ->upsertCurrency(
                        CurrenciesCompanion::insert(QStringLiteral("USD"), QStringLiteral("$")), kNamedOwner);
            } },

        // The catalog and its stock.
        { "product", "OM---",
            [](Shop& s, const QString&) { s.read(catalogRepositoryProvider)->saveProduct(product()); } },
        { "product acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                s.read(catalogRepositoryProvider)->saveProduct(product(), { .actingFor = kNamedOwner });
            } },
        { "product switched off acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                s.read(catalogRepositoryProvider)->setProductActive(QStringLiteral("p1"), false, kNamedOwner);
            } },
        { "product deleted acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                s.read(catalogRepositoryProvider)->softDeleteProduct(QStringLiteral("p1"), kNamedOwner);
            } },
        { "category acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                CategoryDraft draft;
                draft.nameI18n = { { QStringLiteral("en"), QStringLiteral("Drinks") } };
                s.read(categoryRepositoryProvider)->saveCategory(draft, kNamedOwner);
            } },
        { "stock adjusted naming the owner as author", "OM---",
            [](Shop& s, const QString&) {
                s.read(stockRepositoryProvider)
                    ->adjustStock(-5000, std::nullopt, QStringLiteral("p1"), QStringLiteral("DAMAGE"), kOwner);
            },
            "SELECT user_id FROM stock_movements WHERE type_key = 'DAMAGE'" },
        { "stock adjusted acting for the named owner", "O----",
            [](Shop& s, const QString& self) {
                s.read(stockRepositoryProvider)
                    ->adjustStock(
                        -5000, std::nullopt, QStringLiteral("p1"), QStringLiteral("DAMAGE"), self, kNamedOwner);
            },
            "SELECT user_id FROM stock_movements WHERE type_key = 'DAMAGE'" },
        { "stock counted acting for the named owner", "O----",
            [](Shop& s, const QString& self) {
                s.read(stockRepositoryProvider)
                    ->countStock(7000, QStringLiteral("p1"), self, std::nullopt, true, kNamedOwner);
            },
            "SELECT user_id FROM stock_movements WHERE type_key = 'COUNT'" },

        // The store's settings and devices.
        { "store settings", "O----",
            [](Shop& s, const QString&) {
                StoresCompanion patch;
                patch.name = QStringLiteral("Other");
                s.read(storeRepositoryProvider)->updateStoreSettings(patch, false);
            } },
        { "store settings acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                StoresCompanion patch;
                patch.name = QStringLiteral("Other");
                s.read(storeRepositoryProvider)->updateStoreSettings(patch, false, kNamedOwner);
            } },
        { "terminal acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                s.read(storeRepositoryProvider)
                    ->upsertTerminal(
                        TerminalsCompanion::insert(QStringLiteral("till-2"), QStringLiteral("Till 2")), kNamedOwner);
            } },

        // Customers and their ledger.
        { "customer", "OMC--",
            [](Shop& s, const QString&) {
                CustomerDraft draft;
                draft.id = QStringLiteral("c2");
                draft.name = QStringLiteral("Hama");
                s.read(customerRepositoryProvider)->saveCustomer(draft);
            } },
        { "a customer's credit limit", "OMC--",
            [](Shop& s, const QString&) {
                CustomerDraft draft;
                draft.id = QStringLiteral("c1");
                draft.name = QStringLiteral("Rawa");
                draft.creditLimitMinor = 50000;
                draft.creditLimitCurrency = QStringLiteral("IQD");
                s.read(customerRepositoryProvider)->saveCustomer(draft);
            } },
        { "debt payment naming the owner", "OMC--",
            [](Shop& s, const QString&) {
                s.read(customerRepositoryProvider)->addLedgerEntry(ledger("PAYMENT", -500));
            },
            "SELECT user_id FROM customer_ledger_entries WHERE type_key = 'PAYMENT'" },
        { "balance lowered by 5,000 as an adjustment", "O----",
            [](Shop& s, const QString&) {
                s.read(customerRepositoryProvider)->addLedgerEntry(ledger("ADJUSTMENT", -5000));
            },
            "SELECT user_id FROM customer_ledger_entries WHERE type_key = 'ADJUSTMENT'" },
        { "balance lowered by 5,000 acting for the named owner", "O----",
            [](Shop& s, const QString&) {
                s.read(customerRepositoryProvider)->addLedgerEntry(ledger("ADJUSTMENT", -5000), kNamedOwner);
            },
            "SELECT user_id FROM customer_ledger_entries WHERE type_key = 'ADJUSTMENT'" },

        // Held carts.
        { "held cart naming the owner", "OMC--",
            [](Shop& s, const QString&) {
                s.read(heldCartRepositoryProvider)->hold(QStringLiteral("later"), JsonMap::object(), kOwner);
            },
            "SELECT user_id FROM held_carts" },
    };
    return list;
}

TEST(WriteRights, EveryWriteActsForTheMemberSignedInAsTheRoleTableAllows)
{
    for (const Entry& entry : entries()) {
        for (const Who who : kEveryone) {
            SCOPED_TRACE(std::string(entry.name) + " as " + nameOf(who));
            Shop shop;
            if (const std::optional<QString> member = memberOf(who))
                shop.signIn(*member);
            if (entry.ownerGrant)
                shop.read(stepUpApprovalsProvider)->grant(kOwner, StepUpApprovals::Proof::tap);
            const QByteArray before = shop.contents();
            QString error;
            try {
                entry.write(shop, selfOf(who));
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            if (!allows(entry, who)) {
                EXPECT_FALSE(error.isEmpty()) << "went through";
                EXPECT_EQ(shop.contents(), before) << "a refused write changed the file";
                continue;
            }
            EXPECT_TRUE(error.isEmpty()) << "refused: " << error.toStdString();
            EXPECT_NE(shop.contents(), before) << "an allowed write left the file unchanged";
            if (entry.recorded) {
                EXPECT_EQ(shop.text(entry.recorded), memberOf(who)) << "recorded another member";
            }
        }
    }
}

} // namespace

} // namespace write_rights_test
