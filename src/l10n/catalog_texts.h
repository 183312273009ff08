#pragma once

// The catalog's rule texts: input errors, stock levels, stock amounts with their unit and
// pack names, and offer failures. Templates over the catalogue, like labels.h.

#include "core/catalog/catalog_input.h"
#include "core/catalog/stock_text.h"
#include "core/catalog/unit_text.h"
#include "core/format/datetime.h"
#include "core/js_string.h"
#include "core/sale/promotion.h"
#include "l10n/labels.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace tarlex {

template <typename L> std::optional<QString> inputErrorText(const L& l, const std::optional<InputError>& error)
{
    if (!error)
        return std::nullopt;
    switch (*error) {
    case InputError::required:
        return l.commonValidationRequired();
    case InputError::invalidNumber:
        return l.commonValidationInvalidNumber();
    case InputError::invalidAmount:
        return l.catalogInvalidAmount();
    case InputError::notPositive:
        return l.catalogQtyPositive();
    case InputError::notWhole:
        return l.catalogQtyWhole();
    case InputError::negative:
        return l.catalogQtyNotNegative();
    case InputError::percentRange:
        return l.catalogFormPercentInvalid();
    case InputError::duplicate:
        return l.catalogFormBarcodeTwice();
    }
    return std::nullopt;
}

template <typename L> QString stockLevelLabel(const L& l, StockLevel level)
{
    switch (level) {
    case StockLevel::inactive:
        return l.catalogStockInactive();
    case StockLevel::untracked:
        return l.taxStockUntracked();
    case StockLevel::empty:
        return l.catalogStockEmpty();
    case StockLevel::low:
        return l.catalogStockLow();
    case StockLevel::ok:
        break;
    }
    return l.catalogStockOk();
}

// The number (isolated left to right), a space and the unit's short name.
template <typename L>
QString stockPhrase(
    const L& l, const QString& languageCode, const UnitText& units, const QString& unitKey, int64_t milli)
{
    return isolateLtr(formatStockMilli(languageCode, units.def(unitKey), milli)) + u' ' + units.shortName(l, unitKey);
}

// The amount over the product's pack levels with the catalogue's names; none without a pack.
template <typename L>
std::optional<QString> levelStockText(const L& l, const QString& languageCode, const Levels& levels, int64_t milli,
    const QString& unitKey, const UnitText& units)
{
    LevelNames names;
    if (levels.pack)
        names.pack = packName(l, levels.pack->nameKey, levels.pack->label);
    if (levels.mid)
        names.mid = packName(l, levels.mid->nameKey, levels.mid->label);
    names.unitShort = units.shortName(l, unitKey);
    return levelStockText(languageCode, levels, milli, units.def(unitKey), names);
}

// The text of an offer or coupon failure by its code; any other failure (no code), and a
// code without a text of its own ("promoInvalid"), give the generic text.
template <typename L> QString offerErrorText(const L& l, const std::optional<QString>& code)
{
    if (code) {
        const QString& c = *code;
        if (c == u"forbidden")
            return l.promotionsErrorForbidden();
        if (c == u"promoPercentInvalid")
            return l.promotionsErrorPromoPercentInvalid();
        if (c == u"amountPositive")
            return l.promotionsErrorAmountPositive();
        if (c == u"promoCurrencyMixed")
            return l.promotionsErrorPromoCurrencyMixed();
        if (c == u"promoEndBeforeStart")
            return l.promotionsErrorPromoEndBeforeStart();
        if (c == u"promoNoProducts")
            return l.promotionsErrorPromoNoProducts();
        if (c == u"promoMissing")
            return l.promotionsErrorPromoMissing();
        if (c == u"promoUsed")
            return l.promotionsErrorPromoUsed();
        if (c == u"couponNotCoupon")
            return l.couponsErrorNotCoupon();
        if (c == u"couponCodeInvalid")
            return l.couponsErrorCodeInvalid();
        if (c == u"couponCodeTaken")
            return l.couponsErrorCodeTaken();
        if (c == u"couponCountInvalid")
            return l.couponsErrorCountInvalid();
        if (c == u"couponLimitInvalid")
            return l.couponsErrorLimitInvalid();
    }
    return l.commonErrorGeneric();
}

// An offer's title: its trimmed name, else "{percent}% off" (whole percent) for a percentage,
// else "{amount} off" with the caller's money text of the amount (0 when absent; the screen
// formats it in the offer's currency).
template <typename L>
QString offerTitle(const L& l, const std::optional<QString>& name, const QString& kindKey,
    const std::optional<int64_t>& percentBp, const QString& amountText)
{
    if (name) {
        if (const QString trimmed = jsTrim(*name); !trimmed.isEmpty())
            return trimmed;
    }
    if (kindKey == u"percent")
        return l.promotionsDefaultNamePercent(QString::number(percentBp.value_or(0) / 100));
    return l.promotionsDefaultNameAmount(amountText);
}

// "−15%" for a percentage, "−{amount}" with the caller's money text otherwise.
template <typename L>
QString offerDiscountText(
    const L& l, const QString& kindKey, const std::optional<int64_t>& percentBp, const QString& amountText)
{
    if (kindKey == u"percent")
        return l.promotionsDiscountPercent(QString::number(percentBp.value_or(0) / 100));
    return l.promotionsDiscountAmount(amountText);
}

// From the start to the effective end (the earlier of the planned end and the early stop),
// each as day and time in the store's zone; "From {start} · no end" without an end.
template <typename L>
QString offerRangeText(const L& l, const PromotionRule& rule, const QString& languageCode, const ZoneSetting& zone)
{
    const auto at = [&](int64_t ms) { return formatDayTime(QVariant(instantFromMs(ms)), languageCode, zone); };
    const std::optional<int64_t> end = promotionEffectiveEnd(rule);
    if (!end)
        return l.promotionsRangeOpen(at(rule.startsAt));
    return l.promotionsRange(at(rule.startsAt), at(*end));
}

} // namespace tarlex
