#pragma once

#include "ui/tarlex_theme.h"

#include <QPushButton>

#include <functional>
#include <optional>

class QTimer;

namespace tarlex::ui {

// What a command means, which decides how it looks: the one main action, an alternative,
// a quiet action inside content, and an action that deletes, voids or resets.
enum class AppButtonVariant { primary, secondary, tertiary, danger };

// Office screens and dialogs, or the till.
enum class AppButtonSize { normal, pos };

int appButtonHeight(AppButtonSize size);
int appButtonPadding(AppButtonSize size);

struct AppButtonOptions {
    QString label {};
    // None means disabled.
    std::function<void()> onPressed {};
    AppButtonVariant variant = AppButtonVariant::primary;
    AppButtonSize size = AppButtonSize::normal;
    std::optional<char32_t> icon {};
    bool busy = false;
    bool expand = false;
    bool autofocus = false;
};

// The colours of a button in one state. A busy button keeps its variant's colours in every
// state, so it looks enabled while it ignores input; a danger button is a soft tint of the
// destructive colour with dark red text, never a solid red block.
ButtonColors appButtonColors(const TarlexTheme& theme, AppButtonVariant variant, bool busy, const ButtonState& state);

// The one command button of the program. It is disabled without an action; while busy it
// ignores presses, keeps the keys and a spinner takes the place of its icon. Its label stays on one line: the button
// asks for the width the label needs and cuts it with an ellipsis only when a layout
// squeezes it narrower.
class AppButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppButton)

public:
    explicit AppButton(AppButtonOptions options, QWidget* parent = nullptr);

    const AppButtonOptions& options() const { return m_options; }
    bool busy() const { return m_options.busy; }
    AppButtonVariant variant() const { return m_options.variant; }
    void setBusy(bool busy);
    void setOnPressed(std::function<void()> onPressed);
    void setLabel(const QString& label);
    // The colours it draws with now.
    ButtonColors currentColors() const;
    bool spinnerShown() const { return m_options.busy; }
    // The label as it is drawn in the width the button has now.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    int leadingWidth() const;

    AppButtonOptions m_options;
    QTimer* m_spin = nullptr;
    int m_spinAngle = 0;
    bool m_autofocusDone = false;
};

} // namespace tarlex::ui
