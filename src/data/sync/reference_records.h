#pragma once

// The reference block of a pulled page: the master data the server holds for the device's
// store (the store with its organisation, currencies, exchange rates, staff, terminals, the
// floor plan and the devices that need an update), read into insert-or-update records and
// written over the local tables while local edits still waiting in the outbox survive.
// Also the member record that is pushed. Currencies, the store's currencies and exchange
// rates are their columns alone: currencyFromPull, storeCurrencyFromPull and
// exchangeRateFromPull are generated from the schema.

#include "data/db/app_database.h"
#include "data/sync/floor_plan_records.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tarlex {

struct PulledReference {
    StoresCompanion store; // every column present
    std::vector<CurrenciesCompanion> currencies;
    std::vector<StoreCurrenciesCompanion> storeCurrencies;
    std::vector<ExchangeRatesCompanion> exchangeRates;
    // None when the block holds no "members" (or "terminals") array: then the local staff
    // (terminals) stay as they are, rather than being taken for an empty list.
    std::optional<std::vector<MembersCompanion>> members;
    std::optional<std::vector<TerminalsCompanion>> terminals;
    std::optional<PulledFloorPlan> floorPlan; // only when the block has a "floorPlan" array
    nlohmann::ordered_json devicesNeedingUpdate = nlohmann::ordered_json::array();

    const QString& storeId() const { return store.id.value(); }
};

// `now`: the corrected time at the start of the page; it stamps the pulled members and the
// floor-plan elements without a time of their own.
PulledReference referenceFromPull(const nlohmann::ordered_json& block, const QDateTime& now);
// A missing update time takes the device's own UTC time. A "logoPath" is kept only as a
// bare file name inside our image folder; a value with a separator, ".." or an absolute
// path is dropped.
StoresCompanion storeFromPull(const nlohmann::ordered_json& store, const nlohmann::ordered_json& organization);

// The pulled reference over the local tables, inside the caller's transaction (the page's).
// `now` marks floor-plan elements that the server no longer lists as deleted.
void applyPulledReference(AppDatabase& app, const PulledReference& reference, const QDateTime& now);

// "pinHash" only `withPin` (null for a member without PIN), "discountPolicy" only
// `withPolicy`.
nlohmann::ordered_json memberToPush(const MemberRow& row, bool withPin, bool withPolicy);

} // namespace tarlex
