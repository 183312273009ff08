#pragma once

// The offer form's small parts that its sections share: a named button and a caption.

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace tarlex::ui {
class AppButton;
enum class AppButtonVariant;
}

namespace tarlex::offers {

// A button named by its key, for the tests and the keys that find it.
ui::AppButton* offerFormButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, std::optional<char32_t> icon = std::nullopt, bool busy = false);
// A section's title, or a muted line of help under a control.
QLabel* offerCaption(const QString& text, QWidget* parent, bool muted = false);

} // namespace tarlex::offers
