#pragma once

// The rules of one manual stock booking: the kinds of booking and the movement type each
// writes, the signed change a booking makes, how a typed expiry day is judged, how a typed lot
// number is cleaned, and whether a count starts in packs. Nothing here reads storage or the
// clock: the store's day comes from the caller.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tarlex {

// In this order; the sheet's texts follow it.
enum class StockOp { purchase, adjustment, count, waste, returnFromCustomer };

// The movement type key booked by the operation ("PURCHASE", "ADJUSTMENT", "COUNT", "WASTE",
// "RETURN").
QString stockOpTypeKey(StockOp op);
// "StockOp." followed by the value's name.
QString toString(StockOp op);
// The tiles of the operation grid: every operation but the correction, which has its link.
inline constexpr std::array<StockOp, 4> kStockOpTiles {
    StockOp::purchase,
    StockOp::count,
    StockOp::waste,
    StockOp::returnFromCustomer,
};

enum class ExpiryStep {
    none, // nothing typed
    book, // a readable day, today or later
    askPast, // a readable day before today: to be confirmed
    invalid, // not an acceptable day
};
// "ExpiryStep." followed by the value's name.
QString toString(ExpiryStep step);

struct ExpiryStepOf {
    std::optional<QString> day;
    ExpiryStep step = ExpiryStep::none;
    friend bool operator==(const ExpiryStepOf&, const ExpiryStepOf&) = default;
};

// The signed change: +quantity for a purchase and a return, −quantity for waste, ± for a
// correction by the minus flag, and for a count the counted quantity less the current stock.
int64_t stockDeltaMilli(StockOp op, int64_t quantityMilli, int64_t currentMilli, bool minus);

// The text without surrounding white space, or none when nothing is left.
std::optional<QString> lotNumberOrNull(const QString& text);

// The typed expiry read against the store's today (a day key).
ExpiryStepOf expiryStepOf(const QString& text, const QString& today);

// A count starts in packs only for a product that has a pack and sells by the pack.
bool startCountInPack(bool hasPack, const QString& defaultSaleUnit);

} // namespace tarlex
