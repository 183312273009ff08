#pragma once

// The small key-cap label that till controls show beside their text ("F10" on the pay
// button, "Ctrl+D" on the on-account button). It only decorates: the control it sits on
// carries the meaning for screen readers.

#include <QString>
#include <QWidget>

namespace tarlex::pos {

class KeyHint final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyHint)

public:
    // `onAccent`: the hint sits on a filled accent control (an enabled pay button).
    KeyHint(const QString& text, bool onAccent = false, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool onAccent() const { return m_onAccent; }
    void setOnAccent(bool onAccent);
    // The colour of the text; the border is this colour at half strength.
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont hintFont() const;

    QString m_text;
    bool m_onAccent;
};

} // namespace tarlex::pos
