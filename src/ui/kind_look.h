#pragma once

// How the tables of kinds (payment methods, ledger entry kinds, stock movement types) are drawn:
// the glyph of the icon font for a record's icon and the status tone for its tone. The one place
// that turns the rules' names of pictures into glyphs.

#include "core/kind_icon.h"
#include "ui/icons.h"

#include <QStringView>

#include <array>

namespace tarlex::ui {

enum class StatusTone;

// The glyph of a kind's icon, with its name in the font's code point map.
TarlexIcon kindGlyph(KindIcon icon);
// Its code point, as the controls take it.
char32_t kindIcon(KindIcon icon);

StatusTone kindStatusTone(KindTone tone);

// The glyph of a payment method wherever one is drawn (the till, orders, shifts, reports); a key
// the table of methods does not hold wears the one they share.
char32_t paymentMethodGlyph(QStringView methodKey);

// Every icon a kind may wear, for the check against the committed font.
inline constexpr std::array kAllKindIcons { KindIcon::banknote, KindIcon::bookOpen, KindIcon::creditCard,
    KindIcon::landmark, KindIcon::arrowLeftRight, KindIcon::wallet, KindIcon::shoppingCart, KindIcon::handCoins,
    KindIcon::trash, KindIcon::receipt, KindIcon::packagePlus, KindIcon::wrench, KindIcon::clipboardList,
    KindIcon::calendarX };

} // namespace tarlex::ui
