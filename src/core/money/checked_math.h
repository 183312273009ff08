#pragma once

#include <cstdint>

namespace tarlex {

// Exact intermediate type for products of two int64 values (money × rate, quantity × price).
__extension__ using Int128 = __int128;

// Checked int64 arithmetic: a result that does not fit int64 raises a RangeError
// ("Ganzzahlüberlauf"), it never wraps.
int64_t checkedAdd(int64_t a, int64_t b);
// Adds `amount` to the running `sum`, with checkedAdd's overflow error.
inline void addTo(int64_t& sum, int64_t amount)
{
    sum = checkedAdd(sum, amount);
}
int64_t checkedSub(int64_t a, int64_t b);
int64_t checkedMul(int64_t a, int64_t b);
int64_t checkedNeg(int64_t a);

// 128-bit steps for longer exact computations; they raise on 128-bit overflow.
Int128 checkedAdd128(Int128 a, Int128 b);
Int128 checkedMul128(Int128 a, Int128 b);

// Brings an exact intermediate back to int64, raising when it does not fit.
int64_t narrowToInt64(Int128 value);

// The int64 nearest to `value`: the value itself when it fits, else the end of the range on its
// side. For figures read back from stored rows (sums of a ledger), which must read even when
// the rows hold more than 64 bits carry; never for a result that is booked.
int64_t saturatedInt64(Int128 value);
inline int64_t saturatedAdd(int64_t a, int64_t b)
{
    return saturatedInt64(Int128(a) + b);
}
inline int64_t saturatedSub(int64_t a, int64_t b)
{
    return saturatedInt64(Int128(a) - b);
}

// 10^exponent for 0 <= exponent <= 18; any other exponent raises a RangeError.
int64_t pow10Int64(int exponent);

// Decimal text of a 128-bit value, for error messages and tests.
const char* int128Text(Int128 value, char (&buffer)[48]);

} // namespace tarlex
