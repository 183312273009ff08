#pragma once

// The small explanatory line inside sheets and forms: a muted text, or a muted icon at the
// top of a text that wraps beside it.

#include <QWidget>

#include <optional>

class QLabel;

namespace tarlex::ui {

class SheetHint final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetHint)

public:
    explicit SheetHint(const QString& text, std::optional<char32_t> icon = std::nullopt, QWidget* parent = nullptr);
    QLabel* textLabel() const { return m_text; }
    bool hasIcon() const { return m_hasIcon; }

private:
    QLabel* m_text = nullptr;
    bool m_hasIcon = false;
};

// The icon the customer sheets give their hints.
inline constexpr char32_t kSheetHintIcon = 0xE0F9; // info

} // namespace tarlex::ui
