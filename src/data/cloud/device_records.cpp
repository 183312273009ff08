/*
 * Turns the JSON bodies of the device endpoints into typed records, reading fields through the
 * shared JSON helpers. Optional fields fall back to defaults, while a branch ticket missing its
 * essentials gives no record at all.
 */
#include "data/cloud/device_records.h"

#include "data/cloud/cloud_json.h"

namespace tarlex {

DeviceProfileAnswer DeviceProfileAnswer::fromJson(const nlohmann::ordered_json& body)
{
    // A missing profile compares unequal to "owner", so it gives false just as "terminal" does.
    return { .owner = jsonText(body, "profile") == QStringLiteral("owner"), .repull = jsonIsTrue(body, "repull") };
}

std::optional<BranchTicket> BranchTicket::tryParse(const nlohmann::ordered_json& body)
{
    const std::optional<QString> ticket = jsonText(body, "ticket");
    const auto list = body.is_object() ? body.find("branches") : body.end();
    if (!ticket || list == body.end() || !list->is_array())
        return std::nullopt;
    BranchTicket result { .ticket = *ticket,
        .branches = {},
        .currentStoreId = jsonText(body, "currentStoreId"),
        .expiresAt = jsonTime(body, "expiresAt") };
    for (const nlohmann::ordered_json& entry : *list) {
        const std::optional<QString> id = jsonText(entry, "id");
        if (!id)
            continue;
        // Here `id` holds a value, so an absent "currentStoreId" matches no entry and only the
        // entry's own mark counts.
        result.branches.push_back({ .id = *id,
            .name = jsonText(entry, "name").value_or(QString()),
            .businessTypeKey = jsonText(entry, "businessTypeKey").value_or(QString()),
            .current = jsonIsTrue(entry, "current") || result.currentStoreId == id });
    }
    return result;
}

int64_t branchSwitchWaitMinutes(const std::optional<int64_t>& minutes)
{
    return minutes.value_or(15);
}

} // namespace tarlex
