#pragma once

// The settings page "Data & backup": save a backup file off the device, look after the
// automatic backups kept on it, restore the device from a file, import products and
// customers. The page shows state and starts the flows; the work is the backup service's.

#include "features/backup/flow/backup_actions.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::backup {

// No export yet, or seven whole days or more since the last one.
bool exportStale(const std::optional<QDateTime>& lastExport, const QDateTime& now);

class BackupScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupScreen)

public:
    // `go` leads to a location of the router (the lock screen after a restore).
    BackupScreen(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);

    bool includeImages() const { return m_includeImages; }
    bool saving() const { return m_saving; }
    bool autoRunning() const { return m_autoRunning; }
    // The clock of the stale check; the system's UTC time by default.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    void save(const QRect& origin);
    void backUpNow();

private:
    void rebuild();
    QWidget* saveCard(QWidget& parent, bool offline);
    QWidget* autoCard(QWidget& parent);
    QWidget* deviceList(QWidget& parent, bool offline);
    QWidget* restoreCard(QWidget& parent, bool cloud);
    QWidget* importCard(QWidget& parent, bool compact);
    // Shows how far the backup being built has come, in place, without building the page again.
    void showProgress();

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    std::function<QDateTime()> m_now;
    BackupActions m_actions;
    bool m_includeImages = true;
    bool m_saving = false;
    bool m_autoRunning = false;
    QPointer<QWidget> m_content;
    // The progress lines of the save card (a save runs) and of the automatic backups card.
    QPointer<QLabel> m_saveProgress;
    QPointer<QLabel> m_autoProgress;
    // The control that had the keys when the page was last built anew, while the new build
    // cannot take them yet; empty when none waits.
    QString m_keysFor;
};

} // namespace tarlex::backup
