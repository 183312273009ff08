/*
 * Wraps AppButton's options in one call and returns the new button, which its parent widget owns
 * and deletes.
 */
#include "ui/controls/command_button.h"

#include "ui/controls/app_button.h"

namespace tarlex::ui {

QPushButton* makeCommandButton(
    QWidget& parent, const QString& label, std::optional<char32_t> icon, std::function<void()> onPressed, bool busy)
{
    return new AppButton({ .label = label, .onPressed = std::move(onPressed), .icon = icon, .busy = busy }, &parent);
}

} // namespace tarlex::ui
