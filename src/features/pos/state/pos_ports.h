#pragma once

// What the till's settings and sheets need from the program beside the cart: the till's
// design and the customer display's mode in the device's store, a customer added from the
// picker, the exchange rate set at the till, and the members who may approve a discount.
// Each function reads its repository or provider when it runs, so a member signing in again
// meanwhile is the one who writes.

#include "core/sale/discount_policy.h"
#include "data/db/generated/store_tables.g.h"
#include "data/repositories/customer_models.h"
#include "features/pos/state/pos_design.h"
#include "platform/customer_display/customer_display_settings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

struct PosPorts {
    // The design in force, and the preset design of the store's trade.
    std::function<PosDesign()> design;
    std::function<PosDesign()> defaultDesign;
    // Stores the design; none deletes it.
    std::function<void(const std::optional<PosDesign>&)> saveDesign;
    // With hidden products on, stores the default with them kept on; otherwise deletes it.
    std::function<void(const PosDesign& current, const PosDesign& defaults)> resetDesign;
    // The stored customer display settings; the default while they are not read yet.
    std::function<platform::CustomerDisplaySettings()> displaySettings;
    std::function<void(const platform::CustomerDisplaySettings&)> saveDisplaySettings;
    // Adds a customer of the store and gives its id.
    std::function<QString(const CustomerDraft&)> saveCustomer;
    // The member signed in now.
    std::function<std::optional<QString>()> userId;
    std::function<std::optional<MemberRow>(const QString& userId)> member;
    // Closes the pair's open rate and opens a new one set by `userId`.
    std::function<void(
        const QString& baseCode, const QString& quoteCode, int64_t rateMicros, const std::optional<QString>& userId)>
        setRate;
    // The active owners who may approve, and a member's discount rule as stored now.
    std::function<std::vector<MemberRow>()> approvers;
    std::function<DiscountPolicy(const QString& userId)> discountPolicy;
};

PosPorts posPorts(state::ProviderContainer& container);

} // namespace tarlex::pos
