#pragma once

#include <QPushButton>

#include <functional>
#include <optional>

namespace tarlex::ui {

// A primary AppButton of the office size: the page's primary action and the state views'
// calls to action. Kept for callers that only need that one kind.
QPushButton* makeCommandButton(QWidget& parent, const QString& label, std::optional<char32_t> icon,
    std::function<void()> onPressed, bool busy = false);

} // namespace tarlex::ui
