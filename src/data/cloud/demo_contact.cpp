/*
 * Builds the JSON for a demo registration and its counters, and stores and restores the contact
 * draft as text. Optional texts are written through putFilled, which trims them and leaves blank
 * ones out, so the receiver sees no empty strings or nulls for them. Reading back is lenient: a
 * field of the wrong type is none, and the other fields still load.
 */
#include "data/cloud/demo_contact.h"

#include "core/js_string.h"
#include "core/json_text.h"

#include <algorithm>

namespace tarlex {

namespace {

void putFilled(nlohmann::ordered_json& object, const char* key, const std::optional<QString>& text)
{
    if (const std::optional<QString> value = jsTrimmedOrNone(text))
        object[key] = value->toStdString();
}

std::optional<QString> textAt(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

constexpr int64_t kMaxCount = 10'000'000;

} // namespace

bool DemoContact::isEmpty() const
{
    // A contact holding just a phone country counts as empty, so DemoContactDraft still stores the
    // country but a registration leaves the whole contact out.
    return !jsTrimmedOrNone(name) && !jsTrimmedOrNone(email) && !jsTrimmedOrNone(phone);
}

nlohmann::ordered_json DemoContact::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    putFilled(object, "name", name);
    putFilled(object, "email", email);
    putFilled(object, "phone", phone);
    putFilled(object, "phoneCountry", phoneCountry);
    return object;
}

QString DemoContactDraft::encode() const
{
    // The contact's keys lie at the top level beside the draft's own, so the two sets of names
    // must not overlap. decode reads the same seven keys; a key added here must be added there
    // too.
    nlohmann::ordered_json object = contact.toJson();
    putFilled(object, "sourceKey", sourceKey);
    putFilled(object, "sourceNote", sourceNote);
    putFilled(object, "referralCode", referralCode);
    return QString::fromStdString(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

DemoContactDraft DemoContactDraft::decode(const std::optional<QString>& text)
{
    // Storing and restoring normalizes: " AB12 " comes back as "AB12" and a blank text as none, so
    // a restored draft may differ from the one encoded.
    if (!text || text->isEmpty())
        return {};
    const std::optional<nlohmann::ordered_json> value = readJsonText(*text);
    if (!value || !value->is_object())
        return {};
    DemoContactDraft draft;
    draft.contact.name = textAt(*value, "name");
    draft.contact.email = textAt(*value, "email");
    draft.contact.phone = textAt(*value, "phone");
    draft.contact.phoneCountry = textAt(*value, "phoneCountry");
    draft.sourceKey = textAt(*value, "sourceKey");
    draft.sourceNote = textAt(*value, "sourceNote");
    draft.referralCode = textAt(*value, "referralCode");
    return draft;
}

DemoContactDraft DemoContactDraft::withoutReferral() const
{
    // Works on a copy; the draft it is called on keeps its code.
    DemoContactDraft copy = *this;
    copy.referralCode.reset();
    return copy;
}

nlohmann::ordered_json DemoCounters::toJson() const
{
    // -5 is sent as 0 and 12,000,000 as 10,000,000; the stored counters are not changed.
    const auto clamp = [](int64_t count) { return std::clamp<int64_t>(count, 0, kMaxCount); };
    return { { "sales", clamp(sales) }, { "itemsAdded", clamp(itemsAdded) }, { "itemsDeleted", clamp(itemsDeleted) },
        { "customersAdded", clamp(customersAdded) } };
}

nlohmann::ordered_json DemoRegisterRequest::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["device"] = device;
    object["businessTypeKey"] = businessTypeKey.toStdString();
    object["locale"] = locale.toStdString();
    if (!contact.isEmpty())
        object["contact"] = contact.toJson();
    putFilled(object, "sourceKey", sourceKey);
    // A note left over from an earlier choice is not sent with another source.
    if (sourceKey == QStringLiteral("other"))
        putFilled(object, "sourceNote", sourceNote);
    putFilled(object, "referralCode", referralCode);
    return object;
}

} // namespace tarlex
