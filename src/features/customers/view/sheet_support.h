#pragma once

// What the customer sheets share: the keyboard's done key pressing the frame's own save
// button, the line that tells a failed booking, and the message for a failure.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QVBoxLayout;

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::customers {

// Presses the form sheet's save button that `form` sits in, as the button itself does.
void pressFormSave(QWidget* form);

// The optional note at the foot of a booking sheet's form: the done key saves the sheet.
ui::KTextField* bookingNoteField(QWidget* form, const QString& objectName, const QString& hint = QString());

// "Open a shift first …" for a cash payout without a shift, else the generic failure text.
QString bookingFailureText(const QWidget* context, const std::exception_ptr& error);

// The failure line at the foot of a sheet's form ("sheet-failure"): hidden until a save fails,
// hidden again when the form is edited.
class SheetFailure final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetFailure)

public:
    explicit SheetFailure(QWidget* parent = nullptr);
    void showText(const QString& text);
    void clear();
    QString text() const { return m_text; }

private:
    QPointer<QWidget> m_note;
    QString m_text;
};

// Runs the sheet's submit action; on a failure shows it in `failure` and returns false, so
// that the sheet stays open with everything typed.
bool runBooking(SheetFailure* failure, const std::function<void()>& submit);

} // namespace tarlex::customers
