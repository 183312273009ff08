#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace tarlex {

enum class FulfillmentType { pickup, delivery };

QString fulfillmentTypeName(FulfillmentType type);

// Pickup or delivery details of a sale. A pickup never carries an address.
struct Fulfillment {
    FulfillmentType type = FulfillmentType::pickup;
    std::optional<QString> name; // at most 60 characters
    std::optional<QString> phone; // at most 40 characters
    std::optional<QString> address; // at most 200 characters, lines joined by "\n"

    // "type" first, then each set field; an absent field is left out.
    nlohmann::ordered_json toJson() const;
    bool operator==(const Fulfillment&) const = default;
};

size_t qHash(const Fulfillment& fulfillment, size_t seed = 0) noexcept;

// "Fulfillment(pickup, name, phone, address)".
QString toString(const Fulfillment& fulfillment);

// No input gives neither; a valid input the fulfilment; an invalid one only the error.
struct FulfillmentResult {
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> error;
};

// Checks and cleans a decoded JSON value (JSON null counts as absent). Never raises.
FulfillmentResult cleanFulfillment(const nlohmann::ordered_json& value);

// The fulfilment of cleanFulfillment, or none for absent or invalid input.
std::optional<Fulfillment> parseFulfillment(const nlohmann::ordered_json& value);

// The kinds the store offers: pickup when on, then delivery when on.
std::vector<FulfillmentType> offeredFulfillments(bool deliveryEnabled, bool pickupEnabled);

} // namespace tarlex
