#pragma once

// The picture and the tone that a kind of record wears wherever the screens show it (a payment
// method, a debt ledger entry, a stock movement). The tables of kinds name them here; the
// screens' layer turns them into the icon font's glyph and the status colours (ui/kind_look.h),
// so that the rules stay free of anything drawn.

#include <cstdint>

namespace tarlex {

// By the glyph drawn; several kinds may share one.
enum class KindIcon : std::uint8_t {
    banknote,
    bookOpen,
    creditCard,
    landmark,
    arrowLeftRight,
    wallet,
    shoppingCart,
    handCoins,
    trash,
    receipt,
    packagePlus,
    wrench,
    clipboardList,
    calendarX,
};

// The status colour of a kind.
enum class KindTone : std::uint8_t { info, ok, warn, danger, pending };

} // namespace tarlex
