/*
 * Converts a product row's optional level columns into pack levels, keeping absent values null
 * instead of empty or zero, and extracts the code from a failed offer write.
 */
#include "data/repositories/catalog_models.h"

#include "data/repositories/promotion_repository.h"

namespace tarlex {

RawValue rawText(const std::optional<QString>& text)
{
    return text ? RawValue(text->toStdString()) : RawValue();
}

RawValue rawNumber(const std::optional<int64_t>& number)
{
    return number ? RawValue(*number) : RawValue();
}

Levels levelsOfProduct(const ProductRow& row)
{
    return storedLevels(rawText(row.packLabel), rawText(row.packNameKey), rawNumber(row.packQty), rawNumber(row.midQty),
        rawText(row.midNameKey), rawText(row.midLabel));
}

std::optional<Pack> packOfProduct(const ProductRow& row)
{
    return levelsOfProduct(row).pack;
}

std::optional<QString> offerFailureCode(const std::exception_ptr& failure)
{
    // Rethrowing a null pointer is undefined behaviour, so that case is answered first.
    if (!failure)
        return std::nullopt;
    try {
        // An exception_ptr reveals its type only by being rethrown and caught.
        std::rethrow_exception(failure);
    } catch (const PromotionException& error) {
        return error.code();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tarlex
