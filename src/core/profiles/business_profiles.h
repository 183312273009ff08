#pragma once

#include "core/profiles/business_profile.h"

#include <optional>
#include <vector>

namespace tarlex {

// The built-in trades, in table order ("SUPERMARKET" first, "MOBILE" last). Built once on
// first use; the key of each entry is its `key`.
const std::vector<BusinessProfile>& businessProfiles();

// The same list, for choosers that show every trade.
const std::vector<BusinessProfile>& profileList();

// The profile of exactly that key, or nullptr.
const BusinessProfile* findBusinessProfile(const QString& key);

// The profile of the key (case-sensitive); no key, the empty text or an unknown key gives
// the "SUPERMARKET" profile. Never fails.
const BusinessProfile& profileFor(const std::optional<QString>& key);
const BusinessProfile& profileFor(const QString& key);

} // namespace tarlex
