/*
 * Converts between the number typed or read from a label and the quantity in a product's unit,
 * driven by one constant table with a row per measured unit. The accessors and conversions fetch
 * their row through a lookup that throws for an unknown key, while isMeasured and formatQuantity
 * accept any key. Quantities coming from input or labels are rounded to thousandths, the same
 * grain that quantityToMilli stores as an integer.
 */
#include "core/catalog/measure.h"

#include "core/errors.h"
#include "core/format/number.h"
#include "core/money/js_math.h"

#include <cmath>

namespace tarlex {

namespace {

struct Measured {
    const char* key;
    const char* inputUnit;
    // Input units in one product unit: 1000 for kg, because it is typed in grams.
    double factor;
    double step;
    std::vector<double> presets;
    bool decimalInput;
};

const std::vector<Measured>& measuredTable()
{
    static const std::vector<Measured> table = {
        { "kg", "g", 1000, 50, { 50, 100, 500, 1000 }, false },
        { "g", "g", 1, 10, { 10, 20, 100, 200 }, false },
        { "liter", "ml", 1000, 100, { 100, 200, 1000, 2000 }, false },
        { "ml", "ml", 1, 10, { 10, 20, 100, 200 }, false },
        { "meter", "m", 1, 1, { 0.5, 1, 5, 10 }, true },
    };
    return table;
}

const Measured* find(const QString& unitKey)
{
    // The returned pointer leads into the static table, so it stays valid after the call.
    for (const Measured& m : measuredTable()) {
        if (unitKey == QLatin1String(m.key)) {
            return &m;
        }
    }
    return nullptr;
}

const Measured& of(const QString& unitKey)
{
    const Measured* m = find(unitKey);
    if (m == nullptr) {
        throw ArgumentError(QStringLiteral("unit"), unitKey, QStringLiteral("Keine gemessene Einheit"));
    }
    return *m;
}

double toThousandths(double value)
{
    // Rounding here removes floating point residue, so that later conversion to integer
    // thousandths starts from a clean value.
    return jsRoundDouble(value * 1000.0) / 1000.0;
}

} // namespace

bool isMeasured(const QString& unitKey)
{
    return find(unitKey) != nullptr;
}

QString inputUnit(const QString& unitKey)
{
    return QString::fromLatin1(of(unitKey).inputUnit);
}

bool inputAllowsDecimal(const QString& unitKey)
{
    return of(unitKey).decimalInput;
}

double stepSize(const QString& unitKey)
{
    return of(unitKey).step;
}

std::vector<double> stepButtons(const QString& unitKey)
{
    return of(unitKey).presets;
}

double inputFromQuantity(const QString& unitKey, double quantity)
{
    // The row is fetched before the number is looked at, so an unknown unit throws even when the
    // quantity is not finite.
    const Measured& m = of(unitKey);
    if (!std::isfinite(quantity)) {
        return 0;
    }
    if (!m.decimalInput) {
        return static_cast<double>(jsRound(quantity * m.factor));
    }
    return toThousandths(quantity);
}

double quantityFromInput(const QString& unitKey, double typed)
{
    const Measured& m = of(unitKey);
    if (!std::isfinite(typed) || typed <= 0) {
        return 0;
    }
    // Typing 1250 for kg gives 1250 / 1000 = 1.25. Very small input can round to nothing: 0.4 g is
    // 0.0004 kg and yields 0.
    return toThousandths(typed / m.factor);
}

double quantityFromLabel(const QString& unitKey, int64_t labelValue)
{
    const Measured& m = of(unitKey);
    if (labelValue < 1) {
        return 0;
    }
    // A metre label carries centimetres; the others carry the input sub-unit.
    const double divisor = m.decimalInput ? 100.0 : m.factor;
    // A label value of 250 means 2.5 for a metre product and 0.25 for a kilogram product.
    return toThousandths(static_cast<double>(labelValue) / divisor);
}

int64_t quantityToMilli(double quantity)
{
    return jsRound(quantity * 1000.0);
}

QString formatQuantity(const QString& unitKey, const QString& localeTag, double quantity)
{
    DecimalFormat format;
    // The key is tested first, so an unmeasured unit is formatted without decimals instead of
    // raising the lookup error.
    const int digits = isMeasured(unitKey) ? 3 : 0;
    format.minFractionDigits = digits;
    format.maxFractionDigits = digits;
    return formatDecimal(quantity, localeTag, format);
}

QString formatQuantityFor(const UnitDef& def, const QString& localeTag, double quantity)
{
    DecimalFormat format;
    format.minFractionDigits = 0;
    format.maxFractionDigits = def.decimal ? 3 : 0;
    return formatDecimal(quantity, localeTag, format);
}

} // namespace tarlex
