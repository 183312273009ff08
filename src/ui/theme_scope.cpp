/*
 * Hangs a theme on a widget as a direct child object and finds it again by climbing the parents,
 * so a control gets the theme of its closest themed ancestor. applyTheme also sets Qt's own
 * palette, font and direction, which the lookups never read.
 */
#include "ui/theme_scope.h"

#include <QWidget>

namespace tarlex::ui {

ThemeScope::ThemeScope(TarlexTheme theme, QWidget* owner)
    : QObject(owner)
    , m_theme(std::move(theme))
{
}

void ThemeScope::setTheme(TarlexTheme theme)
{
    m_theme = std::move(theme);
    Q_EMIT changed();
}

ThemeScope& applyTheme(QWidget& root, const TarlexTheme& theme)
{
    ThemeScope* scope = root.findChild<ThemeScope*>(QString(), Qt::FindDirectChildrenOnly);
    // Set before the scope is replaced, so a slot on changed() already sees the new palette, font
    // and direction.
    root.setPalette(theme.qtPalette());
    root.setFont(theme.defaultFont());
    root.setLayoutDirection(theme.direction());
    if (scope == nullptr) {
        // A new scope emits nothing.
        scope = new ThemeScope(theme, &root);
    } else {
        scope->setTheme(theme);
    }
    root.update();
    return *scope;
}

ThemeScope* themeScopeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* scope = w->findChild<ThemeScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope;
        }
    }
    return nullptr;
}

const TarlexTheme& themeOf(const QWidget* widget)
{
    const ThemeScope* scope = themeScopeOf(widget);
    return scope != nullptr ? scope->theme() : TarlexTheme::fallback();
}

const TarlexThemeData& tarlexOf(const QWidget* widget)
{
    return themeOf(widget).data();
}

const TarlexPalette& paletteOf(const QWidget* widget)
{
    return themeOf(widget).palette();
}

} // namespace tarlex::ui
