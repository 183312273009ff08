/*
 * Resolves currency codes against a fixed table first and then against a process-wide registry
 * that grows at run time. Registration refuses codes of the fixed table, so the two sources never
 * overlap. Each function that touches the registry takes the lock itself and hands out copies, so
 * callers hold nothing that a later registration could change. The stored names of the cash
 * rounding modes are converted here too.
 */
#include "core/money/currency.h"

#include "core/errors.h"

#include <QHash>

#include <map>
#include <mutex>
#include <shared_mutex>

namespace tarlex {

QString Currency::toString() const
{
    return QStringLiteral("Currency(%1, %2, %3)").arg(code).arg(minorUnits).arg(roundingStepMinor);
}

size_t qHash(const Currency& currency, size_t seed) noexcept
{
    // Covers the same four fields as operator==, so equal currencies hash equally.
    return qHashMulti(seed, currency.code, currency.minorUnits, currency.roundingStepMinor, currency.symbol);
}

const std::vector<Currency>& builtInCurrencies()
{
    // Built once on the first call, which the language makes thread-safe, and constant afterwards,
    // so it is read without a lock. Steps count minor units: 25 for AED is 0.25, while 250 for
    // IQD, which has no minor digits, is 250 whole units.
    static const std::vector<Currency> table = {
        { QStringLiteral("IQD"), 0, 250, QStringLiteral(u"د.ع") },
        { QStringLiteral("USD"), 2, 1, QStringLiteral("$") },
        { QStringLiteral("EUR"), 2, 1, QStringLiteral(u"€") },
        { QStringLiteral("TRY"), 2, 1, QStringLiteral(u"₺") },
        { QStringLiteral("AED"), 2, 25, QStringLiteral(u"د.إ") },
        { QStringLiteral("SAR"), 2, 5, QStringLiteral(u"\uFDFC") },
        { QStringLiteral("JOD"), 3, 5, QStringLiteral(u"د.ا") },
        { QStringLiteral("EGP"), 2, 25, QStringLiteral(u"ج.م") },
    };
    return table;
}

namespace {

const Currency* findBuiltIn(const QString& code)
{
    for (const Currency& c : builtInCurrencies()) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

// The registry is only grown from the event loop, but worker threads (exports, backups)
// may format amounts, so reads and writes are guarded.
struct Registry {
    // Readers share this mutex; registerCurrency takes it exclusively.
    std::shared_mutex mutex;
    std::map<QString, Currency> byCode;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

std::optional<Currency> tryGetCurrency(const QString& code)
{
    if (const Currency* builtIn = findBuiltIn(code))
        return *builtIn;
    Registry& r = registry();
    // Held until the return value has been copied out of the map.
    std::shared_lock lock(r.mutex);
    const auto it = r.byCode.find(code);
    if (it == r.byCode.end())
        return std::nullopt;
    return it->second;
}

Currency getCurrency(const QString& code)
{
    if (auto c = tryGetCurrency(code))
        return *std::move(c);
    throw ArgumentError(QStringLiteral("code"), code, QStringLiteral("Unbekannte Waehrung: ") + code);
}

std::vector<Currency> knownCurrencies()
{
    // Starts from a copy of the fixed table; the map then adds its entries sorted by code, and
    // none can repeat a built-in one.
    std::vector<Currency> out = builtInCurrencies();
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    for (const auto& [code, currency] : r.byCode)
        out.push_back(currency);
    return out;
}

void registerCurrency(const Currency& currency)
{
    // This check keeps a registered row from changing the digits or cash step of a built-in
    // currency.
    if (findBuiltIn(currency.code))
        return;
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.byCode.insert_or_assign(currency.code, currency);
}

bool registerRowCurrency(const Currency& currency)
{
    // Four minor digits are accepted, five are not. Unlike registerCurrency, which replaces, a
    // code already known keeps its present entry. The lookup has released its shared lock before
    // registerCurrency asks for the exclusive one.
    if (currency.minorUnits < 0 || currency.minorUnits > kMaxRowCurrencyMinorUnits || tryGetCurrency(currency.code))
        return false;
    registerCurrency(currency);
    return true;
}

QString cashRoundingModeName(CashRoundingMode mode)
{
    switch (mode) {
    case CashRoundingMode::up:
        return QStringLiteral("up");
    case CashRoundingMode::down:
        return QStringLiteral("down");
    case CashRoundingMode::nearest:
        return QStringLiteral("nearest");
    }
    // Reached only by a value outside the three enumerators, for example one made by a cast.
    return QStringLiteral("up");
}

QString toString(CashRoundingMode mode)
{
    return QStringLiteral("CashRoundingMode.") + cashRoundingModeName(mode);
}

CashRoundingMode cashRoundingModeOf(const std::optional<QString>& text, CashRoundingMode fallback)
{
    if (!text)
        return fallback;
    // Comparing with cashRoundingModeName keeps reading and writing in step. A new mode must join
    // this list, or its stored name would read as the fallback.
    for (CashRoundingMode m : { CashRoundingMode::up, CashRoundingMode::down, CashRoundingMode::nearest }) {
        if (*text == cashRoundingModeName(m))
            return m;
    }
    return fallback;
}

} // namespace tarlex
