#pragma once

// What a demo registration tells the cloud service besides the device: the contact the user
// gave (if any), how they heard of the program, a partner's referral code, and the demo's
// usage counters sent with each ping. The draft is what the demo screens keep between visits.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace tarlex {

struct DemoContact {
    std::optional<QString> name {};
    std::optional<QString> email {};
    std::optional<QString> phone {};
    // An ISO country code, set with the phone.
    std::optional<QString> phoneCountry {};

    // Name, e-mail and phone all blank; the country alone does not count.
    bool isEmpty() const;
    // "name", "email", "phone", "phoneCountry": each trimmed, only when not blank.
    nlohmann::ordered_json toJson() const;
    bool operator==(const DemoContact&) const = default;
};

struct DemoContactDraft {
    DemoContact contact {};
    // How the user heard of the program; "other" asks for a note.
    std::optional<QString> sourceKey {};
    std::optional<QString> sourceNote {};
    std::optional<QString> referralCode {};

    // One flat JSON object of the trimmed, non-blank values.
    QString encode() const;
    // The draft of `encode`'s text; an empty draft for none, empty or unreadable text.
    static DemoContactDraft decode(const std::optional<QString>& text);
    DemoContactDraft withoutReferral() const;
    bool operator==(const DemoContactDraft&) const = default;
};

struct DemoCounters {
    int64_t sales = 0;
    int64_t itemsAdded = 0;
    int64_t itemsDeleted = 0;
    int64_t customersAdded = 0;

    // Each count clamped to 0..10,000,000.
    nlohmann::ordered_json toJson() const;
    bool operator==(const DemoCounters&) const = default;
};

struct DemoRegisterRequest {
    // The device description (DeviceInfo::toRegisterJson).
    nlohmann::ordered_json device = nlohmann::ordered_json::object();
    QString businessTypeKey {};
    QString locale {};
    DemoContact contact {};
    std::optional<QString> sourceKey {};
    std::optional<QString> sourceNote {};
    std::optional<QString> referralCode {};

    // "device", "businessTypeKey", "locale", then "contact" when not empty, "sourceKey" when
    // not blank, "sourceNote" only for the source "other", "referralCode" when not blank.
    nlohmann::ordered_json toJson() const;
};

} // namespace tarlex
