#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;

namespace tarlex::ui {

class AppButton;
class ConfirmChallenge;

struct ConfirmDialogOptions {
    QString title {};
    QString confirmLabel {};
    QString message {};
    // commonCancel when empty.
    QString cancelLabel {};
    bool destructive = false;
    // Ask for a small sum before the confirm button works.
    bool challenge = false;
    // Builds extra content under the message.
    std::function<QWidget*(QWidget& parent)> extra {};
};

// The dialog's panel: title, content, and the cancel and confirm buttons (stacked when
// they do not fit side by side). The cancel button has the initial focus, so keyboard
// activation without moving the focus cancels.
class ConfirmDialog final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    ConfirmDialog(ConfirmDialogOptions options, std::function<void(bool)> onAnswer, QWidget* parent = nullptr);

    AppButton* cancelButton() const { return m_cancel; }
    AppButton* confirmButton() const { return m_confirm; }
    ConfirmChallenge* challenge() const { return m_challenge; }
    bool buttonsStacked() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void answer(bool confirmed);

    ConfirmDialogOptions m_options;
    std::function<void(bool)> m_answer;
    AppButton* m_cancel = nullptr;
    AppButton* m_confirm = nullptr;
    ConfirmChallenge* m_challenge = nullptr;
    QBoxLayout* m_buttons = nullptr;
    bool m_solved = false;
};

// Asks whether to carry out an action, in a modal dialog over the window of `context`.
// `done` gets true only when the user confirmed; cancel, Escape and a tap outside give false.
// Returns the overlay (which deletes itself once answered), or none without a window, in
// which case `done` is told false at once.
QWidget* showConfirmDialog(QWidget* context, ConfirmDialogOptions options, std::function<void(bool)> done);

} // namespace tarlex::ui
