#pragma once

// The books a cloud service keeps from what devices push, for the loopback cloud's folding
// mode: one copy of every record by id (a record it already has is a duplicate), sales and
// their voids (a void is folded into its order, which goes back to every device; a second
// void of an order is a duplicate or, when told so, refused), stock as the service counts it
// (every stock movement once, and the product goes back to every device with its quantity),
// debts from the ledger entries, and table bills folded from their rounds, line changes,
// kitchen marks and settlements (a round of a table whose bill another device opened is
// merged into that bill).

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tarlex::test {

class LoopbackBooks final {
public:
    using Json = nlohmann::ordered_json;

    struct Emitted {
        QString kind;
        QString id;
        Json record;
    };
    struct Taken {
        enum class Outcome { stored, duplicate, refused };
        Outcome outcome = Outcome::stored;
        QString reason;
        // The record as the service stores it for the devices that pull it.
        Json record;
        // A round booked into another device's bill: that bill's id and invoice number.
        std::optional<std::pair<QString, QString>> mergedInto;
        // Records the service changed on the way (an order, a product), for every device.
        std::vector<Emitted> emitted;
    };

    explicit LoopbackBooks(QString currencyCode = QStringLiteral("IQD"))
        : m_currency(std::move(currencyCode))
    {
    }

    void refuseSecondVoids(bool refuse = true) { m_refuseSecondVoids = refuse; }
    Taken take(const QString& kind, const QString& id, const Json& record);

    // The service's figures.
    int64_t stockMilli(const QString& productId) const;
    int64_t debtMinor(const QString& customerId) const;
    std::optional<Json> order(const QString& id) const;
    std::vector<QString> orderIds() const;
    // Times the service booked a record of this kind and id (never more than once).
    int booked(const QString& kind, const QString& id) const { return m_known.count({ kind, id }) ? 1 : 0; }

    static int64_t milliOf(const Json& text);
    static std::string milliText(int64_t milli);

private:
    Taken takeVoid(const QString& orderId, const Json& record);
    Taken takeMovement(const Json& record);
    Taken takeRound(const QString& roundId, const Json& record);
    Taken takeLineChange(const Json& record);
    Taken takeKitchenDone(const QString& roundId, const Json& record);
    Taken takeSettlement(const Json& record);
    void recomputeBill(Json& order) const;
    Emitted orderEmitted(const QString& id) const;
    std::optional<Emitted> productEmitted(const QString& productId) const;
    Json productWithStock(const QString& productId) const;

    QString m_currency;
    bool m_refuseSecondVoids = false;
    std::set<std::pair<QString, QString>> m_known;
    std::map<QString, Json> m_orders;
    std::vector<QString> m_orderOrder;
    std::map<QString, QString> m_openBillOfTable; // table id -> order id
    std::map<QString, Json> m_products;
    std::map<QString, int64_t> m_stock;
    std::map<QString, Json> m_ledger;
};

} // namespace tarlex::test
