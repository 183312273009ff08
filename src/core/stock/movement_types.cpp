#include "core/stock/movement_types.h"

namespace tarlex {

namespace {

constexpr MovementType kTypes[] = {
    { u"PURCHASE", MovementSign::plus, KindIcon::packagePlus, u"commonMovementPurchase" },
    { u"SALE", MovementSign::minus, KindIcon::shoppingCart, u"commonMovementSale" },
    // Goods a customer brings back arrive like a purchase.
    { u"RETURN", MovementSign::plus, KindIcon::packagePlus, u"commonMovementReturn" },
    { u"ADJUSTMENT", MovementSign::either, KindIcon::wrench, u"commonMovementAdjustment" },
    // Not a check mark: that would read as a selected tile's mark on a tile that is not.
    { u"COUNT", MovementSign::either, KindIcon::clipboardList, u"commonMovementCount" },
    { u"TRANSFER", MovementSign::either, KindIcon::arrowLeftRight, u"commonMovementTransfer" },
    { u"WASTE", MovementSign::minus, KindIcon::trash, u"commonMovementWaste" },
    { u"EXPIRED", MovementSign::minus, KindIcon::calendarX, u"commonMovementExpired" },
};

} // namespace

std::span<const MovementType> movementTypes()
{
    return kTypes;
}

const MovementType* movementTypeOf(QStringView key)
{
    for (const MovementType& type : kTypes) {
        if (QStringView(type.key) == key)
            return &type;
    }
    return nullptr;
}

} // namespace tarlex
