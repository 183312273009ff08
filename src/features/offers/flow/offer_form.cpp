/*
 * Holds what the user enters for an offer and turns it into a draft for the repositories. apply
 * fills the fields once from a stored offer or from preselected products, the picking and choosing
 * methods then change them, and save checks everything before it writes. The selection and the
 * remembered prices together decide the currency of a fixed amount, so selectionChanged has to
 * follow a change to either. Days and times are kept as text in the store's time zone and become
 * instants only in save.
 */
#include "features/offers/flow/offer_form.h"

#include "core/money/input.h"
#include "core/sale/coupon.h"
#include "core/sale/offer_rules.h"
#include "data/repositories/coupon_repository.h"
#include "ui/controls/amount_field.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace tarlex::offers {

namespace {

const QString kPercent = QStringLiteral("percent");
const QString kAmount = QStringLiteral("amount");

// Pads each part with zeros, as in "2025-01-01", which is what lets day keys be compared as text.
QString dayKeyOf(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

} // namespace

// Only a PromotionException carries a code; any other exception gives a failure without one.
OfferFailure failureOf(const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const PromotionException*>(&error))
        return { refusal->code() };
    return {};
}

bool DayRange::contains(const QString& dayKey) const
{
    // Day keys of four-digit years compare as text in calendar order.
    return dayKey.size() == 10 && dayKey >= first && dayKey <= last;
}

DayRange offerDayRange(const QString& todayKey)
{
    const int year = todayKey.left(4).toInt();
    // For a today of "2025-03-10" the range runs from "2024-01-01" to "2030-01-01", both days
    // included.
    return { dayKeyOf(year - 1, 1, 1), dayKeyOf(year + 5, 1, 1) };
}

std::pair<int, int> timeParts(const std::optional<QString>& time)
{
    // A missing or unreadable part counts as 0: "09:30" gives 9 and 30, "7" gives 7 and 0. The
    // numbers are not checked against the limits of a clock.
    const QStringList parts = time.value_or(QStringLiteral("00:00")).split(QLatin1Char(':'));
    bool ok = false;
    const int hour = parts.value(0).toInt(&ok);
    const int h = ok ? hour : 0;
    const int minute = parts.value(1).toInt(&ok);
    return { h, ok ? minute : 0 };
}

QString timeText(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

OfferForm::OfferForm(std::optional<QString> offerId, std::vector<QString> preselected)
    : m_offerId(std::move(offerId))
    , m_preselected(std::move(preselected))
{
}

void OfferForm::apply(const std::optional<PromotionView>& view, const OfferStore& store)
{
    // Only the first call fills the form, so a later one cannot overwrite what the user has
    // changed since.
    if (m_applied)
        return;
    m_applied = true;
    if (!editing() || !view) {
        addAll(m_preselected);
        return;
    }
    const PromotionRow& row = view->promotion;
    kind = row.kindKey;
    // The stored percent is in hundredths of a percent, so 1500 shows as "15".
    percent = row.percentBp ? QString::number(*row.percentBp / 100) : QString();
    amount = ui::amountToInput(row.amountMinor.value_or(0), row.currencyCode.value_or(QString()));
    name = row.name.value_or(QString());
    coupon = row.requiresCode;
    if (coupon) {
        target = row.targetKey;
        if (row.minTotalMinor.value_or(0) > 0)
            minTotal = ui::amountToInput(*row.minTotalMinor, store.currency);
        if (row.usageLimit)
            limit = QString::number(*row.usageLimit);
    }
    // A stored offer has a definite start, shown as the store's local day and time. save converts
    // it back with the store's zone, so both need the same zone.
    startNow = false;
    const auto [day, time] = storeLocalParts(row.startsAt, store.zone);
    startDay = day;
    startTime = time;
    noEnd = !row.endsAt.has_value();
    if (row.endsAt) {
        const auto [endD, endT] = storeLocalParts(*row.endsAt, store.zone);
        endDay = endD;
        endTime = endT;
    }
    addAll(view->productIds);
}

void OfferForm::rememberPrices(const QString& productId, std::vector<StoredPrice> prices)
{
    m_prices.insert(productId, std::move(prices));
}

// m_selectedSet answers quickly whether a product is selected and m_selected keeps the order of
// choosing. Both must change together; remove returns true only if the product was in the set.
void OfferForm::toggle(const QString& productId)
{
    if (m_selectedSet.remove(productId)) {
        m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), productId), m_selected.end());
        return;
    }
    m_selectedSet.insert(productId);
    m_selected.push_back(productId);
}

void OfferForm::clearSelection()
{
    m_selected.clear();
    m_selectedSet.clear();
}

void OfferForm::addAll(const std::vector<QString>& productIds)
{
    for (const QString& id : productIds) {
        // Skips products already selected, so a repeated id appears once in the list.
        if (!m_selectedSet.contains(id)) {
            m_selectedSet.insert(id);
            m_selected.push_back(id);
        }
    }
}

ScanResult OfferForm::scanned(const std::optional<QString>& productId)
{
    if (!productId)
        return ScanResult::unknown;
    // Has to be read before the toggle, which reverses it.
    const bool wasSelected = isSelected(*productId);
    toggle(*productId);
    return wasSelected ? ScanResult::removed : ScanResult::added;
}

// A coupon's amount is in the store's currency whatever is selected. Otherwise the selected
// products' remembered prices decide, and a product without any contributes an empty list. No
// result means that a fixed amount cannot be used, which setKind, selectionChanged and save all
// rely on.
std::optional<QString> OfferForm::amountCurrency(const QString& storeCurrency) const
{
    if (coupon)
        return storeCurrency;
    std::vector<std::vector<StoredPrice>> perProduct;
    perProduct.reserve(m_selected.size());
    for (const QString& id : m_selected)
        perProduct.push_back(m_prices.value(id));
    return offerAmountCurrency(perProduct, storeCurrency);
}

std::optional<int64_t> OfferForm::wholeNumber(const QString& text) const
{
    // The whole text must be one to nine ASCII digits, so "12a", "-5" and an empty text are
    // refused. The largest value is 999999999, which cannot overflow the conversion.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}")));
    const QString t = normalizeDigits(text.trimmed());
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

std::optional<int64_t> OfferForm::percentValue() const
{
    const std::optional<int64_t> value = wholeNumber(percent);
    if (!value || *value < 1 || *value > 90)
        return std::nullopt;
    return value;
}

// Gives no rule while the input is incomplete or out of range, and unlike save it sets no error,
// so it can run while the user is still typing.
std::optional<PromotionRule> OfferForm::previewRule(const QString& storeCurrency) const
{
    if (kind == kPercent) {
        if (const auto p = percentValue())
            return draftRule(kPercent, *p);
        return std::nullopt;
    }
    const std::optional<QString> currency = amountCurrency(storeCurrency);
    if (kind != kAmount || !currency)
        return std::nullopt;
    const int64_t minor = ui::readAmount(amount, *currency);
    if (minor <= 0)
        return std::nullopt;
    return draftRule(kAmount, std::nullopt, minor, *currency);
}

void OfferForm::setCoupon(bool on)
{
    coupon = on;
    // The amount is now read in the store's currency, so an error from the earlier reading no
    // longer applies.
    if (on && kind == kAmount)
        amountError.reset();
}

void OfferForm::setKind(const QString& newKind, const QString& storeCurrency)
{
    if (newKind == kAmount && !amountCurrency(storeCurrency))
        return;
    kind = newKind;
}

void OfferForm::chooseStartNow()
{
    startNow = true;
    endError.reset();
}

void OfferForm::chooseStartAt(int64_t nowMs, const ZoneSetting& zone)
{
    startNow = false;
    const auto [day, time] = storeLocalParts(nowMs, zone);
    // Only empty fields are filled, so a day or time picked earlier survives switching back and
    // forth.
    if (!startDay)
        startDay = day;
    if (!startTime)
        startTime = time;
    endError.reset();
}

void OfferForm::setNoEnd(bool on, int64_t nowMs, const ZoneSetting& zone)
{
    noEnd = on;
    endError.reset();
    if (on)
        return;
    // Suggests an end 24 hours from now, again only where nothing has been picked.
    const auto [day, time] = storeLocalParts(nowMs + 24 * 3600 * 1000LL, zone);
    if (!endDay)
        endDay = day;
    if (!endTime)
        endTime = time;
}

bool OfferForm::pickDay(bool end, const QString& dayKey, const QString& todayKey)
{
    // A day outside the range changes nothing, and the caller learns of it from the result.
    if (!offerDayRange(todayKey).contains(dayKey))
        return false;
    if (end) {
        endDay = dayKey;
        endError.reset();
    } else {
        startDay = dayKey;
    }
    return true;
}

void OfferForm::pickTime(bool end, int hour, int minute)
{
    if (end) {
        endTime = timeText(hour, minute);
        endError.reset();
    } else {
        startTime = timeText(hour, minute);
    }
}

void OfferForm::selectionChanged(const QString& storeCurrency)
{
    // Products whose prices no longer share a usable currency rule out a fixed amount, so the form
    // falls back to percent.
    if (kind == kAmount && !amountCurrency(storeCurrency)) {
        kind = kPercent;
        amountError.reset();
    }
}

// All checks come before m_busy is set, so their early returns need not reset it. The first failed
// check ends the run.
OfferSaveResult OfferForm::save(const OfferSaveParts& parts, const OfferStore& store)
{
    using Kind = OfferSaveResult::Kind;
    if (m_busy)
        return {};
    // An inline error is stored in the field's own slot and the result carries only its kind,
    // whereas a notice error travels inside the result.
    const auto inlineError = [](std::optional<OfferFailure>& slot, const char* code) {
        slot = OfferFailure { QString::fromLatin1(code) };
        return OfferSaveResult { Kind::inlineError, std::nullopt, std::nullopt };
    };
    const auto noticeError = [](const char* code) {
        return OfferSaveResult { Kind::noticeError, OfferFailure { QString::fromLatin1(code) }, std::nullopt };
    };

    std::optional<int64_t> amountMinor;
    std::optional<int64_t> percentWhole;
    if (kind == kPercent) {
        percentWhole = percentValue();
        if (!percentWhole)
            return inlineError(percentError, "promoPercentInvalid");
    } else {
        const std::optional<QString> currency = amountCurrency(store.currency);
        if (!currency)
            return noticeError("promoCurrencyMixed");
        amountMinor = ui::readAmount(amount, *currency);
        if (*amountMinor < 1)
            return inlineError(amountError, "amountPositive");
    }
    if (m_selected.empty() && !wholeBill())
        return noticeError("promoNoProducts");

    std::optional<int64_t> minTotalMinor;
    std::optional<int64_t> usageLimit;
    std::optional<int64_t> codeCount;
    QString ownCode;
    if (coupon) {
        // A minimum that reads as less than 1 means no minimum and is not an error.
        const int64_t min = ui::readAmount(minTotal, store.currency);
        if (min >= 1)
            minTotalMinor = min;
        // A blank limit means unlimited, but a typed "0" is refused. Single-use codes ignore the
        // field.
        if (!singleUse && !limit.trimmed().isEmpty()) {
            usageLimit = wholeNumber(limit);
            if (!usageLimit || *usageLimit < 1)
                return inlineError(limitError, "couponLimitInvalid");
        }
        if (!editing() && singleUse) {
            // Unreadable text becomes 0 and so fails the same check as a number outside 1 to 500.
            codeCount = wholeNumber(count).value_or(0);
            if (*codeCount < 1 || *codeCount > 500)
                return inlineError(countError, "couponCountInvalid");
        }
        if (!editing() && !singleUse) {
            // The normalized form is what gets checked and later stored. An empty code passes and
            // reaches addSharedCode as it is.
            ownCode = couponCodeNormalize(code);
            if (!ownCode.isEmpty()) {
                if (!couponCodeValid(ownCode))
                    return inlineError(codeError, "couponCodeInvalid");
                if (parts.coupons && parts.coupons->codeTaken(ownCode))
                    return inlineError(codeError, "couponCodeTaken");
            }
        }
    }

    // Read once, so the start and the end are measured against the same moment.
    const int64_t now = parts.nowMs();
    std::optional<QDateTime> startsAt;
    if (startNow) {
        if (editing())
            startsAt = instantFromMs(now);
    } else {
        startsAt = storeLocalToInstant(startDay.value_or(QString()), startTime.value_or(QString()), store.zone);
    }
    std::optional<QDateTime> endsAt;
    if (!noEnd) {
        endsAt = storeLocalToInstant(endDay.value_or(QString()), endTime.value_or(QString()), store.zone);
        // A new offer that starts now has no start in the draft, so its end is compared with the
        // current time. An end equal to the start is refused as well.
        const int64_t from = startsAt ? startsAt->toMSecsSinceEpoch() : now;
        if (endsAt->toMSecsSinceEpoch() <= from)
            return inlineError(endError, "promoEndBeforeStart");
    }

    PromotionDraft draft;
    draft.requiresCode = coupon;
    draft.targetKey = coupon ? target : QStringLiteral("items");
    draft.minTotalMinor = minTotalMinor;
    draft.usageLimit = usageLimit;
    draft.id = m_offerId;
    draft.name = name;
    draft.kindKey = kind;
    draft.percent = percentWhole;
    draft.amountMinor = amountMinor;
    draft.startsAt = startsAt;
    draft.endsAt = endsAt;
    // Products may still be selected when the offer covers the whole bill; they are left out of
    // the draft.
    if (!wholeBill())
        draft.productIds = m_selected;

    // Stays set during both writes, so a call to save that arrives meanwhile returns an empty
    // result at once.
    m_busy = true;
    OfferSaveResult result { Kind::saved, std::nullopt, std::nullopt };
    try {
        result.offerId = parts.promotions->save(draft);
    } catch (const std::exception& error) {
        m_busy = false;
        return { Kind::noticeError, failureOf(error), std::nullopt };
    }
    if (coupon && !editing() && parts.coupons) {
        // The offer stays saved when its codes cannot be made; the notice says why.
        try {
            // codeCount has a value here, because the same conditions made the check above fill
            // it.
            if (singleUse)
                parts.coupons->generateSingleUse(*result.offerId, *codeCount);
            else
                parts.coupons->addSharedCode(*result.offerId, ownCode);
        } catch (const std::exception& error) {
            // The kind stays saved beside this failure, so a caller has to look at both.
            result.failure = failureOf(error);
        }
    }
    m_busy = false;
    return result;
}

} // namespace tarlex::offers
