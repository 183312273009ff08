/*
 * Maps the kinds' icons and tones to what the controls draw. kindGlyph holds the whole icon table;
 * kindIcon takes its code point, and paymentMethodGlyph goes through both after looking up the
 * method's icon. A new icon needs a case here and an entry in kAllKindIcons, or the font check
 * passes it by.
 */
#include "ui/kind_look.h"

#include "core/sale/payment_methods.h"
#include "ui/controls/state_views.h"
#include "ui/kit_icons.h"

namespace tarlex::ui {

TarlexIcon kindGlyph(KindIcon icon)
{
    switch (icon) {
    case KindIcon::banknote:
        return icons::banknote;
    case KindIcon::bookOpen:
        return icons::bookOpen;
    case KindIcon::creditCard:
        return icons::creditCard;
    case KindIcon::landmark:
        // Spelled out in place, as the icon headers have no constant for it; the same goes for the
        // other literal pairs below.
        return { 0xE23A, "landmark" };
    case KindIcon::arrowLeftRight:
        return { 0xE24A, "arrow-left-right" };
    case KindIcon::wallet:
        return icons::wallet;
    case KindIcon::shoppingCart:
        return icons::cart;
    case KindIcon::handCoins:
        return icons::handCoins;
    case KindIcon::trash:
        return icons::trash;
    case KindIcon::receipt:
        return icons::receipt;
    case KindIcon::packagePlus:
        return { 0xE268, "package-plus" };
    case KindIcon::wrench:
        return { 0xE1B1, "wrench" };
    case KindIcon::clipboardList:
        return { 0xE086, "clipboard-list" };
    case KindIcon::calendarX:
        return { 0xE2BE, "calendar-x" };
    }
    // Reached only by a value outside the cases. With no default label, a compiler that checks
    // enum switches can report a forgotten one.
    return icons::wallet;
}

char32_t kindIcon(KindIcon icon)
{
    return kindGlyph(icon).codePoint;
}

char32_t paymentMethodGlyph(QStringView methodKey)
{
    // The key becomes a KindIcon and then a code point: a method whose icon is landmark gives
    // 0xE23A.
    return kindIcon(paymentMethodIcon(methodKey));
}

StatusTone kindStatusTone(KindTone tone)
{
    switch (tone) {
    case KindTone::info:
        return StatusTone::info;
    case KindTone::ok:
        return StatusTone::ok;
    case KindTone::warn:
        return StatusTone::warn;
    case KindTone::danger:
        return StatusTone::danger;
    case KindTone::pending:
        return StatusTone::pending;
    }
    // A tone outside the cases is shown as plain information.
    return StatusTone::info;
}

} // namespace tarlex::ui
