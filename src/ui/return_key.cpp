#include "ui/return_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace tarlex::ui {

namespace {

bool isReturn(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier
        && !event.isAutoRepeat();
}

// The focused button a Return that reached `receiver` was meant for, if the key went all the
// way up to its window untaken.
QAbstractButton* pressedBy(QObject& receiver)
{
    auto* window = qobject_cast<QWidget*>(&receiver);
    if (!window || !window->isWindow() || qobject_cast<QDialog*>(window))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->window() != window || !button->isEnabled() || !button->isVisible())
        return nullptr;
    // A check box or a radio button toggles with Space; Return there is the form's own.
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        return nullptr;
    return button;
}

// A keyboard-wedge scanner types a code and an Enter faster than anyone types; at the till it
// scans wherever the keys are, and its Enter must never press the button that happens to have
// them (the payment, a line's removal). Keys closer than this after a run of printable ones
// are the scanner's (the till's own scan detection allows 30 ms between a scanner's keys; a
// quick typist leaves 60 ms or more).
constexpr qint64 kScannerGapMs = 40;
constexpr int kScannerRun = 3;

class ReturnPressesButtons final : public QObject {
public:
    explicit ReturnPressesButtons(QObject* parent)
        : QObject(parent)
    {
        m_clock.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // A key travels up from the focus and passes here at every widget on its way: it is
        // judged once, at its first receiver (the focus, or the window without one).
        QWidget* focus = QApplication::focusWidget();
        if (watched == focus || (!focus && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())) {
            follow(*key);
            m_receiver = focus;
        }
        if (isReturn(*key) && !m_scannersReturn) {
            // Only for the button that had the keys when Return came: a field sends its form on
            // Return and leaves the key to travel on, and the form's answer may have put the keys
            // on another button meanwhile (the one that opened the sheet it closed).
            if (QAbstractButton* button = pressedBy(*watched); button && button == m_receiver) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(const QKeyEvent& key)
    {
        const qint64 now = m_clock.elapsed();
        const bool soon = now - m_lastAt <= kScannerGapMs;
        const bool printable = !key.text().isEmpty() && key.text().at(0).isPrint();
        m_scannersReturn = isReturn(key) && soon && m_run >= kScannerRun;
        m_run = printable ? (soon ? m_run + 1 : 1) : 0;
        m_lastAt = now;
    }

    QElapsedTimer m_clock;
    // When the last key came, and how many printable keys came before it each soon after the
    // one before.
    qint64 m_lastAt = -kScannerGapMs - 1;
    int m_run = 0;
    bool m_scannersReturn = false;
    // The widget that had the keys when the present key came.
    QPointer<QWidget> m_receiver;
};

} // namespace

void installReturnPressesButtons(QApplication& application)
{
    static QPointer<ReturnPressesButtons> installed;
    if (installed)
        return;
    installed = new ReturnPressesButtons(&application);
    application.installEventFilter(installed);
}

} // namespace tarlex::ui
