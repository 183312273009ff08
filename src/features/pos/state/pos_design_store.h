#pragma once

// The device's till layout design under "device.posDesign". Nothing is kept in memory beside
// the providers: every change is written at once and the providers follow the stored row.
// Nothing stored means the default design of the store's trade applies.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "features/pos/state/pos_design.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex {
class KvRepository;
}

namespace tarlex::pos {

inline const QString kPosDesignKey = QStringLiteral("device.posDesign");

// The stored JSON object, or none while the key is absent or holds no JSON object.
extern const state::StreamProvider<std::optional<nlohmann::ordered_json>> posStoredDesignProvider;
// The preset design of the store's trade; standard while there is no store or no setup yet.
extern const state::Provider<PosDesign> posDefaultDesignProvider;
// The design in force: the stored fields over the default design.
extern const state::Provider<PosDesign> posDesignProvider;
// The stored value has been read once (also when nothing is stored).
extern const state::Provider<bool> posDesignReadyProvider;

// Stores the design (insert or replace); none deletes the key.
void savePosDesign(KvRepository& kv, const std::optional<PosDesign>& design);
// With hidden products on, stores the default with them kept on; otherwise deletes the key.
void resetPosDesign(KvRepository& kv, const PosDesign& current, const PosDesign& defaultDesign);

} // namespace tarlex::pos
