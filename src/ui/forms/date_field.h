#pragma once

#include "ui/forms/date_segments.h"
#include "ui/forms/field_validation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace tarlex::ui {

class FieldNote;
class TextController;

struct KDateFieldOptions {
    QString label {};
    // Holds the field text (DD.MM.YYYY for a complete date, the raw typing otherwise); the
    // caller owns it.
    TextController* controller = nullptr;
    // The store's today as a day key.
    QString today {};
    QString helperText {};
    QString errorText {};
    std::function<std::optional<QString>(const QString&)> validator {};
    std::function<void(const QString&)> onChanged {};
    std::function<void(const QString&)> onSubmitted {};
    // Whether a tap on a segment opens the calendar as well: only on touch devices.
    std::optional<bool> calendarOnTap {};
};

// The date input: day, month and year segments that can be typed (also as free text, in
// Latin or Arabic-script digits), stepped with the arrow and page keys, or picked from
// the calendar sheet.
class KDateField final : public QWidget, public ValidatedField {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KDateField)

public:
    explicit KDateField(KDateFieldOptions options, QWidget* parent = nullptr);

    const date_segments::DateSegState& state() const { return m_s; }
    void setController(TextController* controller);
    // Opens the calendar sheet unless it is open already.
    void openCalendar();
    bool calendarOpen() const { return m_calendarOpen; }
    QString errorShown() const;
    // The text a segment shows (its placeholder when empty).
    QString segmentText(int index) const;

    bool validate() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(const date_segments::DateSegState& state);
    void fromController();
    void tapSegment(int index);
    void refresh();

    KDateFieldOptions m_options;
    QPointer<TextController> m_controller;
    date_segments::DateSegState m_s;
    QWidget* m_frame = nullptr;
    QLabel* m_segments[3] {};
    FieldNote* m_note = nullptr;
    QToolButton* m_calendarButton = nullptr;
    QString m_validationError;
    bool m_writing = false;
    bool m_calendarOpen = false;
};

} // namespace tarlex::ui
