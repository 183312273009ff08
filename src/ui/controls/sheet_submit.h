#pragma once

// Joins a sheet's body, which holds the form, to the submit button in the sheet's action row,
// outside the body: the opener makes one submit object and hands it to both, the body sets
// its save action when it is first shown, and the button runs that action at most once at a
// time while it shows the busy state.
//
// The one object serves both ways sheets use it: `submit` with an action without result and
// the button of `button` (a form that closes its sheet itself), and `run` with an action whose
// result closes the shared form sheet (an empty result keeps the sheet open). Either way the
// busy value tells its observers when it changes, and a failing action leaves it false and
// passes the failure on.

#include "ui/container_scope.h"
#include "ui/controls/bool_notifier.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::ui {

class AppButton;

class SheetSubmit final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetSubmit)

public:
    using Action = std::function<std::optional<QVariant>()>;
    using SubmitAction = std::function<void()>;

    explicit SheetSubmit(QObject* parent = nullptr);

    // The action `run` hands the result of; replaces any action set before.
    void setAction(Action action) { m_action = std::move(action); }
    // An action without result, for `submit`; replaces any action set before.
    void setSubmitAction(SubmitAction action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    bool busy() const { return m_busy.value(); }
    // The busy value as an observable, for controls that follow it.
    const BoolNotifier& busyValue() const { return m_busy; }

    // Nothing while busy or without an action; otherwise the action's result.
    std::optional<QVariant> run();
    // Runs the action once unless a run is in progress; the result is dropped.
    void submit();
    // The sheet's primary button: follows the busy value and runs `submit`.
    AppButton* button(QWidget& parent, std::optional<char32_t> icon, const QString& label);

Q_SIGNALS:
    // After each change of the busy state.
    void changed();

private:
    Action m_action;
    BoolNotifier m_busy;
};

// The child of a sheet, dialog or pushed screen built inside the provider container of the
// screen that opens it, found from `context` without subscribing to anything: the same
// mechanism as scopedBuilder, under the name the catalog and settings sheets use.
inline SheetBuilder withProviders(const QWidget* context, ScopedSheetContent content)
{
    return scopedBuilder(context, std::move(content));
}

} // namespace tarlex::ui
