#pragma once

#include <QWidget>

class QLabel;

namespace tarlex::ui {

// The line under a form field's input: its helper, or the error in the helper's place while one
// is shown. The line is as high as the taller of the two, so that the error coming or going
// moves nothing below the field.
class FieldNote final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldNote)

public:
    // Takes over `helper` (a label, or a part of the field owner's in its place) and `error`.
    // `helperShown`: whether the helper has a line of its own while no error is shown.
    FieldNote(QWidget& helper, QLabel& error, bool helperShown, QWidget* parent);

    // The error has its line before it comes: for a field that says an error of its own while
    // the user works (a field left empty, a refused key).
    void keepErrorLine();
    // Shows the error, or the helper again when it is empty.
    void setError(const QString& error);

private:
    QWidget& m_helper;
    QLabel& m_error;
    bool m_helperShown = false;
    bool m_keepsErrorLine = false;
};

} // namespace tarlex::ui
