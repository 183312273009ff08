#pragma once

// Which provider container a part of the window reads: the till screen marks its subtree
// with one scope, so that a sheet opened from any widget inside it (the payment sheet, the
// dialogs) reads the same cart and setup as the till.

#include <QObject>
#include <QPointer>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class PosContainerScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosContainerScope)

public:
    // Owned by `owner`; the container must outlive it.
    PosContainerScope(state::ProviderContainer& container, QWidget& owner);
    state::ProviderContainer& container() const { return m_container; }

private:
    state::ProviderContainer& m_container;
};

// The container of the nearest scope at or above `widget`, none outside every scope.
state::ProviderContainer* posContainerOf(const QWidget* widget);

} // namespace tarlex::pos
