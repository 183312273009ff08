/*
 * Builds the three fixed colour sets and does the arithmetic that derives further colours from
 * them. Lookup by surface leads to one of three accessors, which builds its set on the first call
 * and then hands out the same constant object. The till's set starts as a copy of the dark one, so
 * an edit to the dark values reaches both. Tints chain two of the free functions: the colour first
 * gets its alpha, then is flattened onto the set's own background.
 */
#include "ui/tarlex_palette.h"

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The value is read as 0xAARRGGBB with its alpha kept, so a literal needs the leading FF to be
// opaque; 0x00FFFFFF would be fully transparent.
QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The initialisers must stay in the order the struct declares its fields, and a colour left out
// would compile as an invalid QColor.
TarlexPalette makeLight()
{
    return TarlexPalette {
        .surface = TarlexSurface::light,
        .background = rgb(0xFFF8FAFC),
        .foreground = rgb(0xFF1E3A8A),
        .card = rgb(kWhite),
        .cardForeground = rgb(0xFF1E3A8A),
        .popover = rgb(kWhite),
        .popoverForeground = rgb(0xFF1E3A8A),
        .primary = rgb(0xFF1E40AF),
        .primaryForeground = rgb(kWhite),
        .secondary = rgb(0xFF3B82F6),
        .secondaryForeground = rgb(kWhite),
        .accent = rgb(0xFFD97706),
        .accentForeground = rgb(kWhite),
        .muted = rgb(0xFFE9EEF6),
        .mutedForeground = rgb(0xFF64748B),
        .border = rgb(0xFFDBEAFE),
        .input = rgb(0xFFDBEAFE),
        .ring = rgb(0xFF1E40AF),
        .destructive = rgb(0xFFDC2626),
        .destructiveForeground = rgb(kWhite),
        .success = rgb(0xFF059669),
        .warning = rgb(0xFFD97706),
        .danger = rgb(0xFFDC2626),
        .info = rgb(0xFF2563EB),
        .successForeground = rgb(0xFF047857),
        .warningForeground = rgb(0xFF92400E),
        .dangerForeground = rgb(0xFFB91C1C),
        .infoForeground = rgb(0xFF1E40AF),
        .chart = { rgb(0xFF1E40AF), rgb(0xFF3B82F6), rgb(0xFFD97706), rgb(0xFF059669), rgb(0xFFDC2626) },
        .sidebar = rgb(kWhite),
        .sidebarForeground = rgb(0xFF1E3A8A),
        .sidebarPrimary = rgb(0xFF1E40AF),
        .sidebarPrimaryForeground = rgb(kWhite),
        .sidebarAccent = rgb(0xFFE9EEF6),
        .sidebarAccentForeground = rgb(0xFF1E3A8A),
        .sidebarBorder = rgb(0xFFDBEAFE),
    };
}

TarlexPalette makeDark()
{
    return TarlexPalette {
        .surface = TarlexSurface::dark,
        .background = rgb(0xFF020617),
        .foreground = rgb(0xFFF8FAFC),
        .card = rgb(0xFF0E1223),
        .cardForeground = rgb(0xFFF8FAFC),
        .popover = rgb(0xFF0E1223),
        .popoverForeground = rgb(0xFFF8FAFC),
        .primary = rgb(0xFF3B82F6),
        .primaryForeground = rgb(0xFF020617),
        .secondary = rgb(0xFF1E293B),
        .secondaryForeground = rgb(0xFFF8FAFC),
        .accent = rgb(0xFF22C55E),
        .accentForeground = rgb(0xFF0F172A),
        .muted = rgb(0xFF1A1E2F),
        .mutedForeground = rgb(0xFF94A3B8),
        .border = rgb(0xFF334155),
        .input = rgb(0xFF334155),
        .ring = rgb(0xFF94A3B8),
        .destructive = rgb(0xFFEF4444),
        .destructiveForeground = rgb(kWhite),
        .success = rgb(0xFF22C55E),
        .warning = rgb(0xFFF59E0B),
        .danger = rgb(0xFFEF4444),
        .info = rgb(0xFF3B82F6),
        .successForeground = rgb(0xFF22C55E),
        .warningForeground = rgb(0xFFF59E0B),
        .dangerForeground = rgb(0xFFEF4444),
        .infoForeground = rgb(0xFF3B82F6),
        .chart = { rgb(0xFF3B82F6), rgb(0xFF94A3B8), rgb(0xFFF59E0B), rgb(0xFF22C55E), rgb(0xFFEF4444) },
        .sidebar = rgb(0xFF0F172A),
        .sidebarForeground = rgb(0xFFF8FAFC),
        .sidebarPrimary = rgb(0xFF3B82F6),
        .sidebarPrimaryForeground = rgb(0xFF020617),
        .sidebarAccent = rgb(0xFF1E293B),
        .sidebarAccentForeground = rgb(0xFFF8FAFC),
        .sidebarBorder = rgb(0xFF334155),
    };
}

TarlexPalette makePos()
{
    // The till's palette is the dark one but for the text on the accent colour.
    TarlexPalette palette = makeDark();
    // The copy still says dark here; without this line the till's set would report the wrong
    // surface.
    palette.surface = TarlexSurface::pos;
    palette.accentForeground = rgb(0xFF020617);
    return palette;
}

// Clamps before rounding to the nearest whole number, so 221.84 gives 222 and 255.4 gives 255.
int channel(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace

const TarlexPalette& TarlexPalette::light()
{
    // A local static is initialised once, even with several threads calling, and the returned
    // reference stays good until the program's statics are destroyed.
    static const TarlexPalette palette = makeLight();
    return palette;
}

const TarlexPalette& TarlexPalette::dark()
{
    static const TarlexPalette palette = makeDark();
    return palette;
}

const TarlexPalette& TarlexPalette::pos()
{
    static const TarlexPalette palette = makePos();
    return palette;
}

const TarlexPalette& TarlexPalette::of(TarlexSurface surface)
{
    switch (surface) {
    case TarlexSurface::light:
        return light();
    case TarlexSurface::dark:
        return dark();
    case TarlexSurface::pos:
        return pos();
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return light();
}

// With the light set, primary (30, 64, 175) at 0.12 over (248, 250, 252) gives (222, 228, 243).
QColor TarlexPalette::tint(const QColor& color, double amount) const
{
    return blendOver(withAlpha(color, amount), background);
}

// The old alpha is replaced, not multiplied: a half-transparent colour given 0.2 ends at 0.2.
QColor withAlpha(const QColor& color, double alpha)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return result;
}

QColor blendOver(const QColor& over, const QColor& base)
{
    const double a = over.alphaF();
    const auto mix = [a](int top, int bottom) { return channel(top * a + bottom * (1.0 - a)); };
    // The three-argument constructor makes the result opaque; the base's own alpha is never read.
    return QColor(mix(over.red(), base.red()), mix(over.green(), base.green()), mix(over.blue(), base.blue()));
}

// Channels are mixed without weighting by alpha, so white to transparent black passes through
// half-transparent grey at 0.5. To fade without darkening, use the same colour at alpha 0 as the
// other end. The step is not clamped here, so callers keep it within 0 to 1.
QColor mixColors(const QColor& from, const QColor& to, double t)
{
    const auto mix = [t](double a, double b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

} // namespace tarlex::ui
