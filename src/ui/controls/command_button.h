#pragma once

#include <QPushButton>

#include <functional>
#include <optional>

namespace tarlex::ui {

// A filled command button in the theme's primary colours, 48 high, radius 6, padded 20
// at the sides, with an optional icon before its label; disabled while busy or without a
// callback. The page's primary action and the state views' calls to action use it.
QPushButton* makeCommandButton(QWidget& parent, const QString& label, std::optional<char32_t> icon,
    std::function<void()> onPressed, bool busy = false);

} // namespace tarlex::ui
