#pragma once

// Sheets opened from the till are drawn over the whole window, outside the till screen's
// widget tree; their bodies are built with the till's own provider container so that they
// read the same cart, setup and repositories as the till. The till screen marks its subtree
// with that container; a sheet shown from any widget inside it finds the container there.

#include <QObject>

#include <functional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
}

namespace tarlex::pos {

// The container of a widget subtree, a child object of the subtree's root.
class PosContainerScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosContainerScope)

public:
    PosContainerScope(state::ProviderContainer& container, QWidget& owner);

    state::ProviderContainer& container() const { return m_container; }

private:
    state::ProviderContainer& m_container;
};

// Marks `owner` and everything below it as reading `container` (which must outlive it).
PosContainerScope& attachPosContainer(QWidget& owner, state::ProviderContainer& container);
// The container of the nearest marked widget at or above `context`, none when there is none.
state::ProviderContainer* posContainerOf(const QWidget* context);

using ScopedSheetBody
    = std::function<QWidget*(state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet)>;

// A sheet builder that builds `body` inside `container`. The container must outlive the
// sheet (the till's container lives as long as the root).
std::function<QWidget*(QWidget& parent, ui::AdaptiveSheet& sheet)> posScoped(
    state::ProviderContainer& container, ScopedSheetBody body);

} // namespace tarlex::pos
