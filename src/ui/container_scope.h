#pragma once

// Sheets and dialogs are drawn over the whole window, outside the widget tree of the screen
// that opened them. A screen marks its subtree with the provider container it reads; a sheet
// opened from any widget inside finds that container there, once, when it is asked for, and
// builds its content inside it, so that it reads and watches exactly the screen's providers
// (overrides included). The content of such a sheet is marked in turn, so that a sheet
// opened from inside it finds the same container.

#include <QObject>

#include <functional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {

class AdaptiveSheet;

// The container of a widget subtree, a child object of the subtree's root.
class ContainerScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContainerScope)

public:
    ContainerScope(state::ProviderContainer& container, QWidget& owner);

    state::ProviderContainer& container() const { return m_container; }

private:
    state::ProviderContainer& m_container;
};

// Marks `owner` and everything below it as reading `container`, which must outlive it.
ContainerScope& attachContainerScope(QWidget& owner, state::ProviderContainer& container);
// The container of the nearest marked widget at or above `context`; none when there is none.
state::ProviderContainer* containerScopeOf(const QWidget* context);

using SheetBuilder = std::function<QWidget*(QWidget& parent, AdaptiveSheet& sheet)>;
using ScopedSheetContent
    = std::function<QWidget*(state::ProviderContainer& container, QWidget& parent, AdaptiveSheet& sheet)>;

// A sheet builder whose content is built by `content` inside the container of `context`,
// read once now without subscribing to anything. The container is held only as long as the
// sheet that the builder builds. Throws StateError when `context` lies in no marked subtree:
// a sheet that needs shared state cannot be opened from there.
SheetBuilder scopedBuilder(const QWidget* context, ScopedSheetContent content);

} // namespace tarlex::ui
