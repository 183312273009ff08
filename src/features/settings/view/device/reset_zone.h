#pragma once

// The way to reset this device, at the end of the device section: leaving the demo after one
// question, or the reset sheet of an offline or cloud device. The sheet shows what has not
// reached the server before a cloud reset and must be told to drop it; an offline device,
// whose data exists nowhere else, is offered a backup file before the data is deleted.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class AdaptiveSheet;
class AppButton;
class ConfirmChallenge;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::settings_device {

class ResetZone final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResetZone)

public:
    ResetZone(state::ProviderContainer& container, app_state::Router* router, const QString& appMode, QWidget* parent);

    void start();

private:
    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_mode;
};

// The sheet's body: its flags, and what it shows from them.
class ResetSheetBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResetSheetBody)

public:
    ResetSheetBody(state::ProviderContainer& container, bool cloud, ui::AdaptiveSheet& sheet, QWidget* parent);

    bool allowed() const;
    bool busy() const { return m_busy; }
    bool failed() const { return m_error; }
    void setChallengeSolved(bool solved);
    void setLossAccepted(bool accepted);
    void reset();
    void syncNow();
    void saveBackupFile();

private:
    void refresh();
    void rebuildLoss();

    state::ProviderContainer& m_container;
    bool m_cloud;
    QPointer<ui::AdaptiveSheet> m_sheet;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_loss = nullptr;
    QWidget* m_lossHost = nullptr;
    QCheckBox* m_accept = nullptr;
    ui::AppButton* m_sync = nullptr;
    ui::AppButton* m_backup = nullptr;
    ui::ConfirmChallenge* m_challenge = nullptr;
    QLabel* m_errorLabel = nullptr;
    ui::AppButton* m_cancel = nullptr;
    ui::AppButton* m_confirm = nullptr;
    bool m_solved = false;
    bool m_accepted = false;
    bool m_busy = false;
    bool m_syncing = false;
    bool m_savingBackup = false;
    bool m_error = false;
    bool m_hasLoss = false;
};

// True only after a completed reset.
void showResetSheet(QWidget* context, state::ProviderContainer& container, bool cloud, std::function<void(bool)> done);

} // namespace tarlex::settings_device
