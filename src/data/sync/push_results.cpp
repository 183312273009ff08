/*
 * Reads the answer to a push into typed results: parseAll walks the kinds and fromJson fills one
 * result for each, using small helpers that tolerate wrong types.
 */
#include "data/sync/push_results.h"

#include "data/sync/codec.h"

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// Unlike objs, this keeps every element, turning those that are not strings into text.
std::vector<QString> idTexts(const Json& object, const char* key)
{
    std::vector<QString> ids;
    const Json& list = codec::field(object, key);
    if (list.is_array()) {
        for (const Json& id : list)
            ids.push_back(codec::textOf(id));
    }
    return ids;
}

// The object elements of a list member; anything else is dropped.
std::vector<Json> objs(const Json& object, const char* key)
{
    std::vector<Json> out;
    const Json& list = codec::field(object, key);
    if (list.is_array()) {
        for (const Json& e : list) {
            if (e.is_object())
                out.push_back(e);
        }
    }
    return out;
}

QString textAt(const Json& object, const char* key)
{
    return codec::textOf(codec::field(object, key));
}

} // namespace

PushKindResult PushKindResult::fromJson(const Json& object)
{
    PushKindResult r;
    r.accepted = idTexts(object, "accepted");
    r.duplicates = idTexts(object, "duplicates");
    for (const Json& e : objs(object, "renamed"))
        r.renamed.push_back({ textAt(e, "id"), textAt(e, "invoiceNumber") });
    for (const Json& e : objs(object, "rejected")) {
        RejectedEntity rejected;
        rejected.id = textAt(e, "id");
        const Json& reason = codec::field(e, "reason");
        // Only null becomes "unknown"; any other value is kept as text.
        rejected.reason = reason.is_null() ? QStringLiteral("unknown") : codec::textOf(reason);
        const Json& inUse = codec::field(e, "inUse");
        if (inUse.is_object()) {
            // Set before the loop, so an empty object gives an empty list, which differs from no
            // counts at all.
            rejected.inUse.emplace();
            for (const auto& [name, count] : inUse.items()) {
                // is_number_integer also accepts unsigned values, and one above INT64_MAX would
                // not fit the int64_t. So 3 is kept, while 2.5 and 9223372036854775808 are
                // dropped.
                if (count.is_number_integer()
                    && !(count.is_number_unsigned() && count.get<uint64_t>() > uint64_t(INT64_MAX)))
                    rejected.inUse->emplace_back(QString::fromStdString(name), count.get<int64_t>());
            }
        }
        r.rejected.push_back(std::move(rejected));
    }
    for (const Json& e : objs(object, "merged"))
        r.merged.push_back({ textAt(e, "id"), textAt(e, "orderId"), textAt(e, "invoiceNumber") });
    for (const Json& e : objs(object, "split"))
        r.split.push_back({ textAt(e, "id"), textAt(e, "newOrderId") });
    return r;
}

std::map<QString, PushKindResult> PushKindResult::parseAll(const Json& results)
{
    std::map<QString, PushKindResult> map;
    if (!results.is_object())
        return map;
    for (const auto& [kind, value] : results.items()) {
        // Kind names are not checked. A kind with an empty object still gets an entry, with all
        // lists empty.
        if (value.is_object())
            map[QString::fromStdString(kind)] = fromJson(value);
    }
    return map;
}

} // namespace tarlex
