#pragma once

// The pure rules behind the store settings screens: the values the store form saves and the
// stores companion they become, and the readers and writers of amounts, percentages, the
// invoice prefix, the invoice-number example, the cash-rounding steps and per-language texts.
// Nothing here reads the database, the clock or the screen; no reader throws on user input.

#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::store_settings {

// What the store form hands over on save. Money in minor units of the primary currency,
// percentages in basis points; an absent optional leaves its column untouched.
struct StoreSettingsValues {
    QString name;
    QString phone;
    QString address;
    LocalizedText receiptHeader;
    LocalizedText receiptFooter;
    int receiptWidthMm = 80;
    QString invoicePrefix;
    bool taxEnabled = false;
    int64_t defaultTaxBp = 0;
    bool taxInclusive = false;
    QString vatNumber;
    int64_t cashRoundingStep = 0;
    bool creditSalesEnabled = false;
    std::optional<bool> reservationsEnabled;
    bool shiftsEnabled = false;
    CashRoundingMode cashRoundingMode = CashRoundingMode::up;
    std::optional<bool> serviceFeeEnabled;
    std::optional<int64_t> serviceFeeBp;
    std::optional<QString> serviceFeeMode;
    std::optional<int64_t> serviceFeeFixedMinor;

    // The columns the store form edits; every other column stays absent.
    StoresCompanion toCompanion() const;
};

inline constexpr int64_t kMaxTaxBp = 10'000;
inline constexpr int64_t kMaxServiceFeeBp = 5'000;
inline constexpr int64_t kMaxServiceFeeFixedMinor = 1'000'000'000;

// The minor digits of a currency; 0 for one the money core does not know.
int currencyDigits(const QString& currencyCode);

// A typed amount in minor units by the currency's digit count; none for anything else.
std::optional<int64_t> parseMoneyInput(const QString& text, int digits);
// The amount as an input field shows it: 1250 with 2 digits is "12.50".
QString formatMoneyInput(int64_t minor, int digits);

// A typed percentage in basis points 0..10,000 ("15", "7,5", "١٢٫٥"); none otherwise.
std::optional<int64_t> parseTaxPercent(const QString& text);
// 1500 -> "15", 750 -> "7.5", 5 -> "0.05".
QString formatTaxPercent(int64_t bp);
// As parseTaxPercent, at most 50 %.
std::optional<int64_t> parseServiceFeePercent(const QString& text);

// Trimmed, upper-cased, one to eight Latin capitals or digits; none otherwise.
std::optional<QString> normalizeInvoicePrefix(const QString& text);
// "INV-K2-001242": the number the device's next sale would get.
QString invoiceExample(const QString& prefix, const std::optional<QString>& deviceCode, int64_t lastSequence);

// The cash steps offered for the currency, ascending; a stored step that is not offered is
// added so that it stays selectable.
std::vector<int64_t> roundingStepOptions(const QString& currencyCode, int64_t currentStep);

// The entries with their texts trimmed, empty ones dropped, in their order.
LocalizedText cleanI18n(const LocalizedText& texts);

} // namespace tarlex::store_settings
