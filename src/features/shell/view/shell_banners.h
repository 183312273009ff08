#pragma once

// What the shell tells about the device above every page and in its header: the banners
// (the demo bar, email to confirm, an update being installed, a revoked or offline device)
// and the sync chip.

#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SyncStatusChip;
}

namespace tarlex::shell {

class ShellBanners final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellBanners)

public:
    // `go` replaces the location with the page where a banner's matter is handled.
    ShellBanners(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);

    // The banners shown now, top to bottom.
    QList<QWidget*> banners() const;

private:
    void rebuild();

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_demoBar = nullptr;
    QWidget* m_column = nullptr;
};

// The sync chip of the header; takes no space while no status is known or sync is off.
class ShellSyncChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellSyncChip)

public:
    ShellSyncChip(state::ProviderContainer& container, std::function<void()> open, QWidget* parent = nullptr);

    ui::SyncStatusChip* chip() const { return m_chip; }

private:
    void rebuild();

    state::ProviderContainer& m_container;
    std::function<void()> m_open;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::SyncStatusChip* m_chip = nullptr;
};

} // namespace tarlex::shell
