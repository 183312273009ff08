#pragma once

#include "ui/tarlex_theme.h"

#include <QObject>

class QWidget;

namespace tarlex::ui {

// The theme a part of the window is drawn with. The window root (and the till, for its own
// subtree) owns one as a direct child; every control below reads it through tarlexOf and
// paletteOf. Replacing the theme emits changed(), so that painted controls repaint.
class ThemeScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeScope)

public:
    ThemeScope(TarlexTheme theme, QWidget* owner);

    const TarlexTheme& theme() const { return m_theme; }
    void setTheme(TarlexTheme theme);

Q_SIGNALS:
    void changed();

private:
    TarlexTheme m_theme;
};

// Puts `theme` on `root`: its scope (created on first use), Qt palette, font and layout
// direction, which the widgets below inherit.
ThemeScope& applyTheme(QWidget& root, const TarlexTheme& theme);

// The theme of the nearest scope at or above `widget`; the fallback light theme (the same
// record on every call) when there is none.
const TarlexTheme& themeOf(const QWidget* widget);
const TarlexThemeData& tarlexOf(const QWidget* widget);
const TarlexPalette& paletteOf(const QWidget* widget);
// The nearest scope, or none.
ThemeScope* themeScopeOf(const QWidget* widget);

} // namespace tarlex::ui
