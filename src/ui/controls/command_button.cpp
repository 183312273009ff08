#include "ui/controls/command_button.h"

#include "ui/fonts.h"
#include "ui/theme_scope.h"

namespace tarlex::ui {

QPushButton* makeCommandButton(
    QWidget& parent, const QString& label, std::optional<char32_t> icon, std::function<void()> onPressed, bool busy)
{
    const TarlexTheme& theme = themeOf(&parent);
    const TarlexPalette& palette = theme.palette();
    auto* button = new QPushButton(label, &parent);
    if (icon) {
        button->setText(iconText(*icon) + QStringLiteral("  ") + label);
    }
    button->setMinimumSize(64, 48);
    button->setFont(theme.text().labelLarge.font());
    button->setEnabled(!busy && static_cast<bool>(onPressed));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 0 20px; } QPushButton:disabled { background: %3; color: %4; }")
                              .arg(palette.primary.name(), palette.primaryForeground.name(), palette.muted.name(),
                                  withAlpha(palette.mutedForeground, 0.75).name(QColor::HexArgb)));
    if (onPressed) {
        QObject::connect(button, &QPushButton::clicked, button, std::move(onPressed));
    }
    return button;
}

} // namespace tarlex::ui
