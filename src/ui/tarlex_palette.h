#pragma once

#include <QColor>

#include <array>

namespace tarlex::ui {

// The three surfaces the program draws on: the office in light and in dark mode, and the
// till in dark mode. `light` is the only light one.
enum class TarlexSurface { light, dark, pos };

// Every colour a screen uses, as pairs of a fill and the colour drawn on it, plus the
// neutral, status, chart and sidebar roles. Screens never use literal colours of their own.
struct TarlexPalette {
    TarlexSurface surface;
    QColor background;
    QColor foreground;
    QColor card;
    QColor cardForeground;
    QColor popover;
    QColor popoverForeground;
    QColor primary;
    QColor primaryForeground;
    QColor secondary;
    QColor secondaryForeground;
    QColor accent;
    QColor accentForeground;
    QColor muted;
    QColor mutedForeground;
    QColor border;
    QColor input;
    QColor ring;
    QColor destructive;
    QColor destructiveForeground;
    QColor success;
    QColor warning;
    QColor danger;
    QColor info;
    QColor successForeground;
    QColor warningForeground;
    QColor dangerForeground;
    QColor infoForeground;
    std::array<QColor, 5> chart;
    QColor sidebar;
    QColor sidebarForeground;
    QColor sidebarPrimary;
    QColor sidebarPrimaryForeground;
    QColor sidebarAccent;
    QColor sidebarAccentForeground;
    QColor sidebarBorder;

    static const TarlexPalette& light();
    static const TarlexPalette& dark();
    static const TarlexPalette& pos();
    static const TarlexPalette& of(TarlexSurface surface);

    bool isLight() const { return surface == TarlexSurface::light; }

    // A soft, opaque fill of `color`: the colour at alpha `amount` laid over `background`.
    QColor tint(const QColor& color, double amount = 0.12) const;

    bool operator==(const TarlexPalette&) const = default;
};

// `color` with its alpha replaced by `alpha` (0 to 1).
QColor withAlpha(const QColor& color, double alpha);

// `over` laid onto the opaque `base` by source-over blending; the result is opaque.
QColor blendOver(const QColor& over, const QColor& base);

// The colour `t` of the way from `from` to `to` (0 to 1), alpha included: the steps of a
// colour that eases from one state to the next.
QColor mixColors(const QColor& from, const QColor& to, double t);

} // namespace tarlex::ui
