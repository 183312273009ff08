#pragma once

// Small pieces the account screen and its sheets share: a note whose text can change (shown
// only with a text, announced when it appears), and a group of password fields that one
// reveal button shows or hides together.

#include "ui/controls/state_views.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::settings_account {

class AccountNote final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountNote)

public:
    AccountNote(ui::StatusTone tone, const QString& text, QWidget* parent);
    // Hidden while empty; a new text is announced to assistive technology.
    void setText(const QString& text);
    void setTone(ui::StatusTone tone);
    QString text() const;
    ui::StatusTone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void colour();

    ui::StatusTone m_tone;
    QLabel* m_icon;
    QLabel* m_text;
};

// The password fields of one sheet: obscured together, the first one carrying the reveal.
class SecretFields final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretFields)

public:
    explicit SecretFields(QObject* parent);
    // The reveal button for the first field; the group owns its state.
    QToolButton* makeReveal(const QString& objectName, QWidget* parent);
    void add(ui::KTextField* field);
    bool obscured() const { return m_obscured; }
    void toggle();

private:
    void apply();

    bool m_obscured = true;
    std::vector<QPointer<ui::KTextField>> m_fields;
    QPointer<QToolButton> m_reveal;
};

// Tells assistive technology about a text that appeared (a live region).
void announce(QWidget* widget);

} // namespace tarlex::settings_account
