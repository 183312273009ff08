#pragma once

#include "ui/tarlex_palette.h"
#include "ui/typography.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QSize>

#include <optional>

namespace tarlex {
class AppLocale;
}

namespace tarlex::ui {

// What the theme tells every control beyond the toolkit's own settings: the palette,
// whether it is drawn for the till, whether the locale is right to left, and the styles of
// figures and of codes.
struct TarlexThemeData {
    TarlexPalette palette {};
    bool till = false;
    bool rtl = false;
    TarlexTextStyle numeric {};
    TarlexTextStyle mono {};

    bool operator==(const TarlexThemeData&) const = default;
};

// The colour scheme roles the standard controls draw with.
struct TarlexColorScheme {
    bool light = true;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor onSurfaceVariant, outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    bool operator==(const TarlexColorScheme&) const = default;
};

enum class ButtonKind { filled, outlined, text, icon };

// A button's state as far as its colours depend on it.
struct ButtonState {
    bool disabled = false;
    bool pressed = false;
    bool hovered = false;
    bool focused = false;
};

// The colours a button draws with in one state. `overlay` is the hover and press
// feedback laid over the fill (transparent when none).
struct ButtonColors {
    QColor fill {};
    QColor content {};
    QColor overlay {};
    std::optional<QColor> borderSide {};
};

// A button style: fill and content colours, border, and its measures.
struct ButtonStyle {
    ButtonKind kind = ButtonKind::filled;
    QColor fill {};
    QColor content {};
    std::optional<QColor> borderSide {};
    int horizontalPadding = 20;
    QSize minimumSize { 64, 48 };
    int iconSize = 20;
    int radius = 6;
};

// The outline of a text field in one state: side colour and width, and the soft ring
// drawn behind it when focused.
struct FieldOutline {
    QColor side {};
    double width = 1;
    std::optional<QColor> ring {};
    int radius = 6;

    bool operator==(const FieldOutline&) const = default;
};

// The component styles of one theme build.
struct TarlexComponentThemes {
    const TarlexPalette* palette;
    const TarlexColorScheme* scheme;
    const TarlexTextTheme* text;

    ButtonStyle button(ButtonKind kind) const;
    ButtonColors buttonColors(const ButtonStyle& style, const ButtonState& state) const;
    // The selection mark of navigation bars, rails, list tiles, chips and segments.
    QColor navIndicator() const;
    QColor fieldFill() const;
    FieldOutline fieldOutline(bool enabled, bool focused, bool error) const;
    // The scrim behind dialogs and sheets.
    QColor barrier() const;
    // The outline of dialogs: none on the light surface.
    std::optional<QColor> dialogOutline() const;
    QColor noticeShadow() const;
    double dangerTintAmount() const;
};

// A theme: the palette and typography for one surface and direction, with the values the
// standard controls draw with. Built whenever the root or the till rebuilds; immutable.
class TarlexTheme {
public:
    static TarlexTheme build(TarlexSurface surface, bool rtl, bool till = false);
    static TarlexTheme light();
    static TarlexTheme forLocale(TarlexSurface surface, const AppLocale& locale);
    // The till follows the theme mode around it: dark draws on the till's own surface.
    static TarlexTheme till(bool dark, const AppLocale& locale);
    static TarlexColorScheme colorSchemeFor(const TarlexPalette& palette);

    // The record of TarlexTheme::light(), made once: what a control outside any themed
    // part of the window draws with.
    static const TarlexTheme& fallback();

    const TarlexThemeData& data() const { return m_data; }
    const TarlexPalette& palette() const { return m_data.palette; }
    const TarlexColorScheme& scheme() const { return m_scheme; }
    const TarlexTextTheme& text() const { return m_text; }
    const TarlexTextTheme& primaryText() const { return m_primaryText; }
    TarlexComponentThemes components() const { return { &m_data.palette, &m_scheme, &m_text }; }

    bool isDark() const { return !m_scheme.light; }
    Qt::LayoutDirection direction() const { return m_data.rtl ? Qt::RightToLeft : Qt::LeftToRight; }
    // The leading family and its fallback, as the design names them.
    QStringList fontFamilies() const;
    QFont defaultFont() const;
    // Till mode taps leave no ink splash.
    bool inkSplash() const { return !m_data.till; }
    QColor disabledColor() const;
    QColor hoverColor() const;
    QColor focusColor() const;
    QColor splashColor() const;
    QColor selectionColor() const;

    // The Qt palette that the standard widgets paint with.
    QPalette qtPalette() const;

private:
    TarlexTheme() = default;

    TarlexThemeData m_data;
    TarlexColorScheme m_scheme;
    TarlexTextTheme m_text;
    TarlexTextTheme m_primaryText;
};

} // namespace tarlex::ui
