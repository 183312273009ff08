/*
 * Derives from one palette what the controls draw with: a colour scheme, two text themes,
 * component styles and a Qt palette. The named factories all end in build(), which fills a theme
 * once, and the accessors then read or compute from it. The component functions reach the palette
 * through a pointer into the theme that handed them out, so that theme must outlive them. Where
 * light and dark need different values, the palette's isLight() decides.
 */
#include "ui/tarlex_theme.h"

#include "l10n/locale_rules.h"
#include "ui/fonts.h"

namespace tarlex::ui {

namespace {

const QColor kThemeBlack = QColor(0, 0, 0);
const QColor kThemeWhite = QColor(255, 255, 255);
const QColor kThemeTransparent = QColor(0, 0, 0, 0);

// Compares eight-bit channels, alpha included. QColor's own equality also looks at the colour
// model and the finer stored values, so two colours that paint alike could differ there.
bool sameRgba(const QColor& a, const QColor& b)
{
    return a.rgba() == b.rgba();
}

} // namespace

ButtonColors TarlexComponentThemes::buttonColors(const ButtonStyle& style, const ButtonState& state) const
{
    const TarlexPalette& p = *palette;
    ButtonColors colors {
        .fill = style.fill, .content = style.content, .overlay = kThemeTransparent, .borderSide = style.borderSide
    };
    // Disabled outranks the other states: the early return leaves the overlay transparent, so a
    // disabled button under the pointer shows no hover. The border stays as the style gave it.
    if (state.disabled) {
        // Only a style with a visible fill turns muted; an outlined or text button stays
        // see-through instead of gaining a box.
        colors.fill = style.fill.alpha() > 0 ? p.muted : kThemeTransparent;
        colors.content = withAlpha(p.mutedForeground, 0.75);
        return colors;
    }
    // A see-through fill, or one equal to the card, has no contrasting content colour to tint
    // with, so feedback takes the foreground. Pressing a filled button lays primaryForeground at
    // 0.14 over it; pressing an outlined one lays foreground at 0.14.
    const bool quietFill = style.fill.alpha() == 0 || sameRgba(style.fill, p.card);
    const QColor feedback = style.kind == ButtonKind::icon || quietFill ? p.foreground : style.content;
    // The first match wins and the tints never add up: a button both hovered and focused gets
    // 0.08, not 0.10 or 0.18.
    if (state.pressed) {
        colors.overlay = withAlpha(feedback, 0.14);
    } else if (state.hovered) {
        colors.overlay = withAlpha(feedback, 0.08);
    } else if (state.focused) {
        colors.overlay = withAlpha(feedback, 0.10);
    }
    return colors;
}

// Fields left out keep ButtonStyle's defaults, so a text button narrows its padding from 20 to 12
// but still measures at least 64 by 48, and only the outlined kind carries a border.
ButtonStyle TarlexComponentThemes::button(ButtonKind kind) const
{
    const TarlexPalette& p = *palette;
    switch (kind) {
    case ButtonKind::filled:
        return { .kind = kind, .fill = p.primary, .content = p.primaryForeground };
    case ButtonKind::outlined:
        return { .kind = kind, .fill = kThemeTransparent, .content = p.foreground, .borderSide = p.input };
    case ButtonKind::text:
        return { .kind = kind,
            .fill = kThemeTransparent,
            .content = p.isLight() ? p.primary : p.foreground,
            .horizontalPadding = 12 };
    case ButtonKind::icon:
        return { .kind = kind,
            .fill = kThemeTransparent,
            .content = p.foreground,
            .horizontalPadding = 0,
            .minimumSize = { 48, 48 } };
    }
    // Reached only by a value outside the enum; it yields the filled kind with invalid colours.
    return {};
}

QColor TarlexComponentThemes::navIndicator() const
{
    return blendOver(withAlpha(palette->primary, 0.14), palette->sidebar);
}

QColor TarlexComponentThemes::fieldFill() const
{
    return palette->isLight() ? palette->card : blendOver(withAlpha(palette->input, 0.3), palette->background);
}

// Disabled is tested first, so a disabled field that is also focused and in error gets the
// half-strength input colour, width 1 and no ring.
FieldOutline TarlexComponentThemes::fieldOutline(bool enabled, bool focused, bool error) const
{
    const TarlexPalette& p = *palette;
    if (!enabled) {
        return { .side = withAlpha(p.input, 0.5) };
    }
    // Must stand before the plain focus test, which would otherwise catch this case and hide the
    // error behind the ordinary focus ring.
    if (focused && error) {
        return { .side = p.destructive, .width = 1.5, .ring = withAlpha(p.destructive, 0.25) };
    }
    if (focused) {
        return { .side = p.ring, .width = 1.5, .ring = withAlpha(p.ring, 0.35) };
    }
    if (error) {
        return { .side = p.destructive };
    }
    return { .side = p.input };
}

QColor TarlexComponentThemes::barrier() const
{
    return withAlpha(kThemeBlack, palette->isLight() ? 0.5 : 0.72);
}

std::optional<QColor> TarlexComponentThemes::dialogOutline() const
{
    if (palette->isLight()) {
        return std::nullopt;
    }
    return palette->border;
}

QColor TarlexComponentThemes::noticeShadow() const
{
    return withAlpha(kThemeBlack, palette->isLight() ? 0.12 : 0.4);
}

double TarlexComponentThemes::dangerTintAmount() const
{
    return palette->isLight() ? 0.12 : 0.18;
}

// Several roles share a colour, so the surface container names form no graded series here: Lowest
// and Low are both the card, the middle one is the sidebar, High is the popover and Highest is
// muted.
TarlexColorScheme TarlexTheme::colorSchemeFor(const TarlexPalette& p)
{
    TarlexColorScheme s;
    s.light = p.isLight();
    s.primary = p.primary;
    s.onPrimary = p.primaryForeground;
    s.primaryContainer = p.tint(p.primary, 0.14);
    s.onPrimaryContainer = p.foreground;
    s.secondary = p.secondary;
    s.onSecondary = p.secondaryForeground;
    s.secondaryContainer = p.sidebarAccent;
    s.onSecondaryContainer = p.sidebarAccentForeground;
    s.tertiary = p.accent;
    s.onTertiary = p.accentForeground;
    s.tertiaryContainer = p.tint(p.accent, 0.14);
    s.onTertiaryContainer = p.foreground;
    s.error = p.destructive;
    s.onError = kThemeWhite;
    s.errorContainer = p.tint(p.destructive);
    s.onErrorContainer = p.dangerForeground;
    s.surface = p.background;
    s.onSurface = p.foreground;
    s.surfaceDim = p.muted;
    s.surfaceContainerHighest = p.muted;
    s.surfaceBright = p.card;
    s.surfaceContainerLowest = p.card;
    s.surfaceContainerLow = p.card;
    s.surfaceContainer = p.sidebar;
    s.surfaceContainerHigh = p.popover;
    s.onSurfaceVariant = p.mutedForeground;
    s.outline = p.input;
    s.outlineVariant = p.border;
    s.shadow = kThemeBlack;
    s.scrim = kThemeBlack;
    // The inverse surface is dark in both modes, which is why a single onInverseSurface serves
    // both; qtPalette() uses the pair for tool tips.
    s.inverseSurface = p.isLight() ? QColor::fromRgba(0xFF0F172A) : QColor::fromRgba(0xFF1E293B);
    s.onInverseSurface = QColor::fromRgba(0xFFF8FAFC);
    s.inversePrimary = QColor::fromRgba(0xFFDBEAFE);
    s.surfaceTint = kThemeTransparent;
    return s;
}

TarlexTheme TarlexTheme::build(TarlexSurface surface, bool rtl, bool till)
{
    TarlexTheme theme;
    const TarlexPalette& palette = TarlexPalette::of(surface);
    theme.m_scheme = colorSchemeFor(palette);
    // Set before m_data, whose numeric and mono styles are derived from this text theme's
    // bodyLarge.
    theme.m_text = tarlexTextTheme(palette.foreground, rtl);
    theme.m_primaryText = tarlexTextTheme(palette.primaryForeground, rtl);
    theme.m_data = TarlexThemeData {
        .palette = palette,
        .till = till || surface == TarlexSurface::pos,
        .rtl = rtl,
        .numeric = tarlexNumericStyle(theme.m_text.bodyLarge),
        .mono = tarlexMonoStyle(theme.m_text.bodyLarge),
    };
    return theme;
}

TarlexTheme TarlexTheme::light()
{
    return build(TarlexSurface::light, false);
}

TarlexTheme TarlexTheme::forLocale(TarlexSurface surface, const AppLocale& locale)
{
    return build(surface, isRtlLocale(locale));
}

TarlexTheme TarlexTheme::till(bool dark, const AppLocale& locale)
{
    // The explicit true matters for the light case: TarlexSurface::light alone would leave till
    // mode off and taps would splash.
    return build(dark ? TarlexSurface::pos : TarlexSurface::light, isRtlLocale(locale), true);
}

const TarlexTheme& TarlexTheme::fallback()
{
    // Built on the first call and kept for the life of the program, so it stays left to right
    // whatever the language becomes.
    static const TarlexTheme theme = light();
    return theme;
}

QStringList TarlexTheme::fontFamilies() const
{
    // Order decides: Qt tries the first family and turns to the second for glyphs the first lacks.
    return m_data.rtl ? QStringList { kFamilyArabic, kFamilySans } : QStringList { kFamilySans, kFamilyArabic };
}

QFont TarlexTheme::defaultFont() const
{
    return m_text.bodyMedium.font();
}

// Fainter than the content of a disabled button, which buttonColors() draws at 0.75 of the same
// colour.
QColor TarlexTheme::disabledColor() const
{
    return withAlpha(palette().mutedForeground, 0.6);
}

QColor TarlexTheme::hoverColor() const
{
    return withAlpha(palette().foreground, 0.05);
}

QColor TarlexTheme::focusColor() const
{
    return withAlpha(palette().primary, 0.12);
}

QColor TarlexTheme::splashColor() const
{
    return withAlpha(palette().foreground, 0.08);
}

QColor TarlexTheme::selectionColor() const
{
    return withAlpha(palette().primary, 0.28);
}

QPalette TarlexTheme::qtPalette() const
{
    const TarlexPalette& p = palette();
    const TarlexComponentThemes parts = components();
    QPalette q;
    q.setColor(QPalette::Window, p.background);
    q.setColor(QPalette::WindowText, p.foreground);
    q.setColor(QPalette::Base, parts.fieldFill());
    q.setColor(QPalette::AlternateBase, p.muted);
    q.setColor(QPalette::Text, p.foreground);
    q.setColor(QPalette::PlaceholderText, p.mutedForeground);
    q.setColor(QPalette::Button, p.card);
    q.setColor(QPalette::ButtonText, p.foreground);
    q.setColor(QPalette::BrightText, p.primaryForeground);
    // selectionColor() is translucent, so it is mixed over the window background here; the text on
    // it can then stay the normal foreground.
    q.setColor(QPalette::Highlight, blendOver(selectionColor(), p.background));
    q.setColor(QPalette::HighlightedText, p.foreground);
    q.setColor(QPalette::ToolTipBase, m_scheme.inverseSurface);
    q.setColor(QPalette::ToolTipText, m_scheme.onInverseSurface);
    q.setColor(QPalette::Link, p.primary);
    q.setColor(QPalette::LinkVisited, p.primary);
    q.setColor(QPalette::Light, p.card);
    q.setColor(QPalette::Midlight, p.border);
    q.setColor(QPalette::Mid, p.border);
    q.setColor(QPalette::Dark, p.input);
    q.setColor(QPalette::Shadow, kThemeBlack);
    // Must follow the calls above, because setColor() without a group writes all groups, Disabled
    // included. The other roles look the same in every group.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        q.setColor(QPalette::Disabled, role, disabledColor());
    }
    return q;
}

} // namespace tarlex::ui
