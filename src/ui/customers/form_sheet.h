#pragma once

// The frame of every form sheet: a titled sheet with the form, a Cancel button and a submit
// button that stays busy while the form saves, closing with the form's result.

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::ui {

class AdaptiveSheet;

// The form's save action behind a busy guard. The action validates, writes and returns the
// sheet's result, or nothing to keep the sheet open.
class SheetSubmit final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetSubmit)

public:
    using Action = std::function<std::optional<QVariant>()>;

    explicit SheetSubmit(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return static_cast<bool>(m_action); }
    bool busy() const { return m_busy; }
    // Nothing while busy or without an action; otherwise the action's result. A failure of
    // the action leaves the controller idle again and is passed on.
    std::optional<QVariant> run();

Q_SIGNALS:
    void changed();

private:
    Action m_action;
    bool m_busy = false;
};

struct FormSheetOptions {
    QString title {};
    QString submitLabel {};
    std::optional<char32_t> submitIcon {};
    // Builds the form as a child of `parent`; the form registers its save action.
    std::function<QWidget*(QWidget& parent, SheetSubmit& submit)> builder {};
};

// Opens the sheet over the window of `context`; `done` gets the save action's result, or
// nothing when the sheet was cancelled or dismissed. The submit button is "form-save", the
// cancel button "form-cancel".
AdaptiveSheet* showFormSheet(
    const QWidget* context, FormSheetOptions options, std::function<void(std::optional<QVariant>)> done = {});

} // namespace tarlex::ui
