#pragma once

// The confirmation step of a restore: what the chosen file holds, a small sum to answer,
// then the restore itself and its outcome.

#include "data/backup/backup_restore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class ConfirmChallenge;
} // namespace tarlex::ui

namespace tarlex::backup {

class RestoreJob;
struct TarlexContent;

class RestoreSheetBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreSheetBody)

public:
    // `close` ends the sheet: with the result after a restore, with none on Cancel.
    RestoreSheetBody(state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content,
        std::function<void(std::optional<RestoreResult>)> close, QWidget* parent = nullptr);
    ~RestoreSheetBody() override;

    bool confirmed() const { return m_confirmed; }
    bool running() const { return m_running; }
    bool failed() const { return m_failed; }
    ui::ConfirmChallenge* challenge() const { return m_challenge; }
    // Cancel and Restore, made here and laid out by the sheet below its scrolled body, so that
    // they stay in view when the body scrolls.
    ui::AppButton* cancelButton() const { return m_cancel; }
    ui::AppButton* restoreButton() const { return m_restore; }

    // Starts the restore when the answer is right and nothing runs.
    void restore();

private:
    void refresh();
    void run();
    void fail();

    std::shared_ptr<const TarlexContent> m_content;
    std::function<void(std::optional<RestoreResult>)> m_close;
    bool m_confirmed = false;
    bool m_running = false;
    bool m_failed = false;
    // Owned here: a sheet that goes ends the restore's answers and unlocks the till.
    std::shared_ptr<RestoreJob> m_job;
    ui::ConfirmChallenge* m_challenge = nullptr;
    QLabel* m_restoring = nullptr;
    QLabel* m_failure = nullptr;
    QPointer<ui::AppButton> m_cancel;
    QPointer<ui::AppButton> m_restore;
};

// Shows the restore sheet for `content` over the window of `context`, titled
// backupRestoreTitle. `done` gets the result once the restore completed, none when the
// sheet was cancelled or dismissed.
void showRestoreSheet(QWidget* context, state::ProviderContainer& container,
    std::shared_ptr<const TarlexContent> content, std::function<void(std::optional<RestoreResult>)> done);

} // namespace tarlex::backup
