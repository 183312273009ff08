#pragma once

#include "core/stock/stock_tracking.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// A stock lot. Days are day keys (YYYY-MM-DD) of the store; "today" always comes from the
// caller, so nothing here depends on the device clock.
struct Lot {
    QString id;
    std::optional<QString> lotNumber;
    std::optional<QString> expiryDate; // none or empty: no expiry
    double quantity = 0; // base units (stored thousandths ÷ 1000)
    int64_t costMinor = 0;
    QString receivedAt; // ISO-8601 UTC

    Lot withQuantity(double newQuantity) const;
    friend bool operator==(const Lot&, const Lot&) = default;
};

struct LotMovement {
    QString typeKey; // "SALE", "TRANSFER", "ADJUSTMENT", ...
    double quantity = 0; // signed base units; negative goes out
    std::optional<QString> lotId;
};

struct FefoResult {
    double remaining = 0; // what valid lots left uncovered
    std::vector<Lot> expired; // expired lots passed over on the way
    friend bool operator==(const FefoResult&, const FefoResult&) = default;
};

enum class ExpiryBucket { expired, week, critical, soon, ok };

struct ExpiryEntry {
    Lot lot;
    std::optional<int64_t> daysLeft;
    ExpiryBucket bucket = ExpiryBucket::ok;
    int64_t valueMinor = 0;
    friend bool operator==(const ExpiryEntry&, const ExpiryEntry&) = default;
};

struct ExpiryParse {
    QString status; // "empty", "invalid" or "ok"
    std::optional<QString> day;
    bool past = false;
    friend bool operator==(const ExpiryParse&, const ExpiryParse&) = default;
};

// Whole days from today to the expiry; none without a readable expiry.
std::optional<int64_t> daysUntilExpiry(const std::optional<QString>& expiry, const QString& today);
// A lot expiring today is not expired; one without expiry never is.
bool isExpired(const std::optional<QString>& expiry, const QString& today);

// Earliest expiry first, dated before undated, then receiving time, then id.
std::vector<Lot> sortFefo(const std::vector<Lot>& lots);

FefoResult allocateFefo(const std::vector<Lot>& lots, const QString& today, double requested);
// The part of a request that only expired stock could serve.
double shortfallFromExpiry(const FefoResult& result);
// As shortfallFromExpiry, with the product's undated stock counted as a lot after all dated ones.
double expiryShortfall(const std::vector<Lot>& lots, const QString& today, double stock, double requested);

double undatedQuantity(const std::vector<Lot>& lots, double stock);
double expiredQuantity(const std::vector<Lot>& lots, const QString& today);
double sellableStock(const std::vector<Lot>& lots, const QString& today, double stock);

// The lots after one stock movement on `day`, given the product's stock before it.
std::vector<Lot> lotsAfterMovement(
    const std::vector<Lot>& lots, const LotMovement& movement, const QString& day, double stockBefore);

std::vector<ExpiryEntry> expiryReport(const std::vector<Lot>& lots, const QString& today);

// Reads an expiry date as people type it (15.08.2026, 8/26, 2026-02, Arabic-Indic digits).
ExpiryParse parseExpiryInput(const QString& text, const QString& today);

} // namespace tarlex
