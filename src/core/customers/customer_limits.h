#pragma once

// What the customer form lets a customer hold, for every other way a customer comes in (an
// import) to hold no more.

#include "core/money/input.h"

#include <cstdint>

namespace tarlex {

// Characters of the name (trimmed), the phone as typed, the address and the note.
inline constexpr int kCustomerNameMax = 200;
inline constexpr int kCustomerPhoneMax = 60;
inline constexpr int kCustomerAddressMax = 500;
inline constexpr int kCustomerNoteMax = 1000;
// The highest credit limit in minor units, as the form's amount field takes it.
inline constexpr int64_t kCustomerCreditLimitMaxMinor = kMaxMoneyInputMinor;

} // namespace tarlex
