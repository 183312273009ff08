/*
 * Converts heartbeat telemetry to and from JSON and reads which activity records the server
 * acknowledged. Counts are bounded and filtered by name when written, not when read, so a parsed
 * record can hold values that its next `toJson` cuts down or leaves out. Malformed input gives no
 * record or an empty list instead of an exception for the shape checks made here.
 */
#include "data/cloud/heartbeat_records.h"

#include "data/sync/codec.h"

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// Holds a count within 0 and `cap`: with a cap of 1,000,000, -3 becomes 0 and 2,500,000 becomes
// 1,000,000.
int64_t heldCount(int64_t value, int64_t cap)
{
    return std::clamp<int64_t>(value, 0, cap);
}

} // namespace

Json HeartbeatStats::toJson() const
{
    constexpr int64_t cap = 10000000;
    Json json = Json::object();
    json["storeId"] = storeId.toStdString();
    json["products"] = heldCount(products, cap);
    json["categories"] = heldCount(categories, cap);
    json["customers"] = heldCount(customers, cap);
    json["ordersTotal"] = heldCount(ordersTotal, cap);
    json["orders30d"] = heldCount(orders30d, cap);
    // The key is present even without an order, as null, unlike the optional keys of an activity,
    // which are left out.
    json["lastOrderAt"] = lastOrderAt ? Json(codec::iso(*lastOrderAt).toStdString()) : Json(nullptr);
    return json;
}

bool heartbeatCountAllowed(const QString& name)
{
    return name == u"categories" || name == u"brands" || name == u"products" || name == u"customers" || name == u"stock"
        || name == u"opening";
}

Json HeartbeatActivity::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["kind"] = kind.toStdString();
    json["at"] = codec::iso(at).toStdString();
    if (actorUserId)
        json["actorUserId"] = actorUserId->toStdString();
    if (counts.empty())
        return json;
    Json sorts = Json::object();
    // Names outside the allowed set are dropped, and if none remains "counts" is sent as an empty
    // object. A name listed twice keeps its first position but takes the later value.
    for (const auto& [name, value] : counts) {
        if (heartbeatCountAllowed(name))
            sorts[name.toStdString()] = heldCount(value, 1000000);
    }
    json["counts"] = std::move(sorts);
    return json;
}

std::optional<HeartbeatActivity> HeartbeatActivity::tryParse(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = value.find("id");
    const auto kind = value.find("kind");
    const auto at = value.find("at");
    if (id == value.end() || !id->is_string() || kind == value.end() || !kind->is_string() || at == value.end()
        || !at->is_string())
        return std::nullopt;
    // The date reader may throw on text it cannot read; that is turned into "no record", so one
    // bad entry does not break its caller.
    std::optional<QDateTime> time;
    try {
        time = codec::dateOrNullFromJson(*at);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!time || !time->isValid())
        return std::nullopt;
    HeartbeatActivity item;
    item.id = QString::fromStdString(id->get<std::string>());
    item.kind = QString::fromStdString(kind->get<std::string>());
    item.at = time->toUTC();
    if (const auto actor = value.find("actorUserId"); actor != value.end() && actor->is_string())
        item.actorUserId = QString::fromStdString(actor->get<std::string>());
    if (const auto counts = value.find("counts"); counts != value.end() && counts->is_object()) {
        for (auto entry = counts->begin(); entry != counts->end(); ++entry) {
            const Json& v = entry.value();
            // Numbers of every JSON kind are brought to int64: 2.6 rounds to 3, and an unsigned
            // value above INT64_MAX is capped there. Floats must be finite and below 9.0e18 in
            // size, which keeps the cast within range. A count that is no number, or a float such
            // as 1e19, is skipped without rejecting the record.
            std::optional<int64_t> n;
            if (v.is_number_unsigned())
                n = static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX));
            else if (v.is_number_integer())
                n = v.get<int64_t>();
            else if (v.is_number_float() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) < 9.0e18)
                n = static_cast<int64_t>(std::round(v.get<double>()));
            if (n)
                item.counts.emplace_back(QString::fromStdString(entry.key()), *n);
        }
    }
    return item;
}

// Keeps the order and any duplicates of the list and skips entries that are not text. A missing or
// malformed list gives an empty result, the same as acknowledging nothing.
std::vector<QString> activityAckOf(const Json& body)
{
    std::vector<QString> ids;
    const auto ack = body.is_object() ? body.find("activityAck") : body.end();
    if (!body.is_object() || ack == body.end() || !ack->is_array())
        return ids;
    for (const Json& entry : *ack) {
        if (entry.is_string())
            ids.push_back(QString::fromStdString(entry.get<std::string>()));
    }
    return ids;
}

} // namespace tarlex
