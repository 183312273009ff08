#pragma once

// The offer form without its widgets: what the user has entered, the products chosen with the
// prices they were seen with, the rules that decide what may be chosen (the amount currency,
// the percentage, the preview), the time window on the store's clock and the save with its
// checks. Failures are kept as the offer failure codes ("promoPercentInvalid", ...), which the
// page turns into texts; an absent code stands for a failure without a code of its own.

#include "core/format/datetime.h"
#include "core/money/currency.h"
#include "core/sale/promotion.h"
#include "data/repositories/promotion_repository.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {
class CouponRepository;
}

namespace tarlex::offers {

// A failure with its offer failure code; none is a failure that has no text of its own.
struct OfferFailure {
    std::optional<QString> code;
    friend bool operator==(const OfferFailure&, const OfferFailure&) = default;
};

// The failure of a repository call: its code for an offer refusal, none for anything else.
OfferFailure failureOf(const std::exception& error);

// The days the day picker offers: from 1 January of the year before today's to 1 January five
// years after it, as day keys.
struct DayRange {
    QString first;
    QString last;
    bool contains(const QString& dayKey) const;
};
DayRange offerDayRange(const QString& todayKey);

// Hour and minute of a time text ("00:00" when there is none); a part that is not a number
// counts 0.
std::pair<int, int> timeParts(const std::optional<QString>& time);
QString timeText(int hour, int minute);

struct OfferStore {
    QString currency;
    ZoneSetting zone;
};

// What a save needs: the repositories and the clock's now.
struct OfferSaveParts {
    PromotionRepository* promotions = nullptr;
    CouponRepository* coupons = nullptr;
    std::function<int64_t()> nowMs;
};

struct OfferSaveResult {
    enum class Kind { ignored, inlineError, noticeError, saved };
    Kind kind = Kind::ignored;
    // The notice of a notice error, or the failure of making the codes after a saved offer.
    std::optional<OfferFailure> failure;
    std::optional<QString> offerId;
};

enum class ScanResult { ignored, unknown, added, removed };

class OfferForm {
public:
    OfferForm(std::optional<QString> offerId, std::vector<QString> preselected);

    bool editing() const { return m_offerId.has_value(); }
    const std::optional<QString>& offerId() const { return m_offerId; }

    // Copies the offer to edit (or, for a new offer, the preselection) into the fields, once.
    // `prices` gives the stored prices of product ids, for the amount currency.
    void apply(const std::optional<PromotionView>& view, const OfferStore& store);
    bool applied() const { return m_applied; }

    // ---- Products -----------------------------------------------------------------------
    const std::vector<QString>& selected() const { return m_selected; }
    bool isSelected(const QString& productId) const { return m_selectedSet.contains(productId); }
    // The prices a product was shown with; a selected product without them has no price.
    void rememberPrices(const QString& productId, std::vector<StoredPrice> prices);
    void toggle(const QString& productId);
    void clearSelection();
    // Adds the ids not selected yet, keeping the order.
    void addAll(const std::vector<QString>& productIds);
    // The product found for a scanned code (none: no product has it) selected or unselected.
    ScanResult scanned(const std::optional<QString>& productId);

    // ---- Derived values -----------------------------------------------------------------
    bool wholeBill() const { return coupon && target == QStringLiteral("invoice"); }
    std::optional<QString> amountCurrency(const QString& storeCurrency) const;
    std::optional<int64_t> percentValue() const;
    std::optional<PromotionRule> previewRule(const QString& storeCurrency) const;

    // ---- Choices ------------------------------------------------------------------------
    void setCoupon(bool on);
    void setKind(const QString& kind, const QString& storeCurrency);
    void chooseStartNow();
    void chooseStartAt(int64_t nowMs, const ZoneSetting& zone);
    void setNoEnd(bool on, int64_t nowMs, const ZoneSetting& zone);
    // False (and nothing changed) for a day outside the picker's range.
    bool pickDay(bool end, const QString& dayKey, const QString& todayKey);
    void pickTime(bool end, int hour, int minute);
    // Drops back to a percentage when an amount has no currency left.
    void selectionChanged(const QString& storeCurrency);

    OfferSaveResult save(const OfferSaveParts& parts, const OfferStore& store);
    bool busy() const { return m_busy; }

    // ---- Entered values (the page binds its fields to them) -----------------------------
    QString percent;
    QString amount;
    QString name;
    QString minTotal;
    QString code;
    QString limit;
    QString count = QStringLiteral("10");
    bool coupon = false;
    QString target = QStringLiteral("invoice");
    bool singleUse = false;
    QString kind = QStringLiteral("percent");
    bool startNow = true;
    std::optional<QString> startDay;
    std::optional<QString> startTime;
    bool noEnd = true;
    std::optional<QString> endDay;
    std::optional<QString> endTime;

    std::optional<OfferFailure> percentError;
    std::optional<OfferFailure> amountError;
    std::optional<OfferFailure> endError;
    std::optional<OfferFailure> codeError;
    std::optional<OfferFailure> limitError;
    std::optional<OfferFailure> countError;

private:
    std::optional<int64_t> wholeNumber(const QString& text) const;

    std::optional<QString> m_offerId;
    std::vector<QString> m_preselected;
    std::vector<QString> m_selected;
    QSet<QString> m_selectedSet;
    QHash<QString, std::vector<StoredPrice>> m_prices;
    bool m_applied = false;
    bool m_busy = false;
};

} // namespace tarlex::offers
