#pragma once

#include "core/security/confirm_challenge.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace tarlex::ui {

class MotionValue;

struct ConfirmChallengeOptions {
    // Told each time the answer turns right or stops being right.
    std::function<void(bool)> onChanged {};
    bool enabled = true;
    // Called by Enter while the answer is right.
    std::function<void()> onSubmit {};
    // Where the task's random fractions come from; libsodium's generator by default.
    confirm_challenge::UnitSource source {};
};

// A small sum that guards a destructive action: the task, an input for the answer (Latin or
// Arabic-script digits, at most three) and a check mark that appears once it is right.
// The task is drawn once, when the control is made, and kept for its whole life.
class ConfirmChallenge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmChallenge)

public:
    explicit ConfirmChallenge(ConfirmChallengeOptions options, QWidget* parent = nullptr);

    confirm_challenge::Challenge task() const { return m_task; }
    bool matched() const { return m_matched; }
    QLineEdit* input() const { return m_input; }
    void setEnabledInput(bool enabled);
    // Whether the check mark is (or is turning) visible.
    bool checkShown() const { return m_matched; }
    // How far the check mark has appeared: its opacity, while it grows from 0.75 to full size.
    MotionValue* checkMotion() const { return m_shown; }
    QWidget* checkMark() const { return m_check; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited();

    ConfirmChallengeOptions m_options;
    confirm_challenge::Challenge m_task;
    QLineEdit* m_input = nullptr;
    QWidget* m_check = nullptr;
    MotionValue* m_shown = nullptr;
    bool m_matched = false;
};

// Keeps the digits (ASCII, Arabic-Indic, Extended Arabic-Indic) of `text`, at most the first three.
QString challengeDigits(const QString& text);

} // namespace tarlex::ui
