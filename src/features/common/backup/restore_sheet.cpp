#include "features/common/backup/restore_sheet.h"

#include "app_state/session/app_session.h"
#include "core/errors.h"
#include "core/state/provider_container.h"
#include "core/support/on_worker.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_restore.h"
#include "data/backup/restore_copy.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/database.h"
#include "data/images/product_image_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "data/providers/kv_repository_provider.h"
#include "data/telemetry/activity_queue.h"
#include "features/common/backup/backup_flows.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/state_views.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(restoreLog, "tarlex.backup.restore")

QLabel* restoreSheetLine(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent, const char* name)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A live file found damaged is replaced whole by the restored one, once its copy as found is kept; the
// check is only read here, never started.
bool intoDamagedFile(state::ProviderContainer& container)
{
    if (!container.exists(databaseHealthProvider))
        return false;
    const state::AsyncValue<DatabaseHealth> health = container.read(databaseHealthProvider);
    return health.hasValue() && health.value().damaged() && health.value().keptCopy.has_value();
}

} // namespace

RestoreSheetBody::RestoreSheetBody(state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content,
    std::function<void(std::optional<RestoreResult>)> close, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_content(std::move(content))
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("restore-sheet"));
    const AppLocalizations l = ui::catalogueOf(parent ? parent : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& p = theme.palette();
    const TarlexManifest& manifest = m_content->manifest;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        restoreSheetLine(l.backupRestoreQuestion(backupDate(this, manifest.createdAt), isolateText(manifest.storeName)),
            theme.text().bodyLarge.withWeight(QFont::Bold), this, "restore-question"));
    column->addSpacing(8);
    column->addWidget(
        restoreSheetLine(l.backupRestoreCounts(manifest.count(QStringLiteral("customers")),
                             manifest.count(QStringLiteral("products")), manifest.count(QStringLiteral("orders"))),
            theme.text().bodyMedium.withColor(p.mutedForeground), this, "restore-counts"));
    if (manifest.partialHistory) {
        column->addSpacing(8);
        column->addWidget(restoreSheetLine(l.backupRestorePartial(),
            theme.text().bodyMedium.withColor(ui::statusColors(p, ui::StatusTone::info).foreground), this,
            "restore-partial"));
    }
    column->addSpacing(12);
    column->addWidget(restoreSheetLine(l.backupRestoreSafety(), theme.text().bodyMedium, this, "restore-safety"));
    column->addSpacing(8);
    column->addWidget(restoreSheetLine(l.backupRestoreOldPhone(),
        theme.text().bodyMedium.withColor(ui::statusColors(p, ui::StatusTone::warn).foreground), this,
        "restore-old-device"));
    column->addSpacing(16);
    m_challenge = new ui::ConfirmChallenge({ .onChanged =
                                                   [this](bool right) {
                                                       m_confirmed = right;
                                                       refresh();
                                                   },
                                               .onSubmit = [this] { restore(); } },
        this);
    m_challenge->setObjectName(QStringLiteral("restore-challenge"));
    column->addWidget(m_challenge);
    column->addSpacing(8);
    m_restoring = restoreSheetLine(
        l.backupRestoring(), theme.text().bodySmall.withColor(p.mutedForeground), this, "restore-running");
    column->addWidget(m_restoring);
    m_failure = restoreSheetLine(l.backupRestoreFailed(),
        theme.text().bodyMedium.withColor(ui::statusColors(p, ui::StatusTone::danger).foreground), this,
        "restore-failed");
    column->addWidget(m_failure);
    column->addSpacing(16);

    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_buttons->setSpacing(8);
    m_cancel = new ui::AppButton({ .label = l.commonCancel(), .variant = ui::AppButtonVariant::secondary }, this);
    m_cancel->setObjectName(QStringLiteral("restore-cancel"));
    m_restore = new ui::AppButton({ .label = l.backupRestore(), .variant = ui::AppButtonVariant::danger }, this);
    m_restore->setObjectName(QStringLiteral("restore-confirm"));
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_cancel);
    m_buttons->addWidget(m_restore);
    column->addLayout(m_buttons);
    refresh();
}

void RestoreSheetBody::refresh()
{
    m_challenge->setEnabledInput(!m_running);
    m_restoring->setVisible(m_running);
    m_failure->setVisible(m_failed && !m_running);
    m_cancel->setOnPressed(m_running ? std::function<void()>() : [this] {
        auto close = m_close;
        close(std::nullopt);
    });
    m_restore->setOnPressed(m_confirmed && !m_running ? std::function<void()>([this] { restore(); }) : nullptr);
    m_restore->setBusy(m_running);
}

void RestoreSheetBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Side by side at the end of the row where they fit, else stacked at full width with
    // Cancel on top.
    const int needed = m_cancel->sizeHint().width() + 8 + m_restore->sizeHint().width();
    const bool stack = width() < needed || ui::windowFormFactor(this) == ui::FormFactor::compact;
    const bool stacked = m_buttons->direction() == QBoxLayout::TopToBottom;
    if (stack != stacked) {
        m_buttons->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        const auto policy = stack ? QSizePolicy::Expanding : QSizePolicy::Maximum;
        m_cancel->setSizePolicy(policy, QSizePolicy::Fixed);
        m_restore->setSizePolicy(policy, QSizePolicy::Fixed);
    }
}

void RestoreSheetBody::restore()
{
    if (!m_confirmed || m_running)
        return;
    m_running = true;
    m_failed = false;
    // The till takes no sale from here until the restore has ended.
    m_container.notifier(app_state::restoreRunningProvider).set(true);
    m_lockedTill = true;
    refresh();
    // The copy into the live tables holds the UI thread; the restore starts on the next turn,
    // so that "Restoring…" is on screen first.
    QPointer<RestoreSheetBody> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->run();
    });
}

RestoreSheetBody::~RestoreSheetBody()
{
    unlockTill();
}

void RestoreSheetBody::unlockTill()
{
    if (!m_lockedTill)
        return;
    m_lockedTill = false;
    m_container.notifier(app_state::restoreRunningProvider).set(false);
}

bool RestoreSheetBody::refused()
{
    // The sale and the right are asked again now: a sale may have opened and the member may
    // have changed while the sum was being answered.
    std::optional<QString> refusal;
    if (!mayRestore(m_container))
        refusal = ui::catalogueOf(this).backupRestoreNotAllowed();
    else if (saleOpen(m_container))
        refusal = restoreBlockText(ui::catalogueOf(this), RestoreBlock::busy);
    if (!refusal)
        return false;
    fail();
    showBackupMessage(this, *refusal, ui::NoticeKind::warning);
    return true;
}

void RestoreSheetBody::fail()
{
    unlockTill();
    m_running = false;
    m_failed = true;
    refresh();
}

void RestoreSheetBody::run()
{
    if (refused())
        return;
    std::shared_ptr<BackupFiles> files;
    try {
        files = m_container.read(backupFilesProvider);
    } catch (const std::exception& error) {
        qCWarning(restoreLog) << "restore failed:" << error.what();
        fail();
        return;
    }
    if (!m_content->hasDatabase()) {
        copyIn(files, {});
        return;
    }
    // Writing out and checking a large shop's database takes seconds: it is done on a worker,
    // with the till locked, and only the copy into the live tables is left for this thread.
    // From a backup file the database is streamed into the staging file and its hash checked on
    // the way: a file that changed since it was read is refused there, before anything is touched.
    struct Staged {
        QString path;
        QString error;
        std::optional<TarlexError> fileError;
    };
    QPointer<RestoreSheetBody> self(this);
    onWorker(
        [files, content = m_content] {
            Staged staged;
            try {
                staged.path = files->stageSqlite(*content);
            } catch (const TarlexFileException& error) {
                staged.fileError = error.kind();
                staged.error = QString::fromUtf8(error.what());
            } catch (const std::exception& error) {
                staged.error = QString::fromUtf8(error.what());
            }
            return staged;
        },
        [self, files](const Staged& staged) {
            if (!self) {
                if (!staged.path.isEmpty())
                    deleteDatabaseFiles(staged.path);
                return;
            }
            if (!staged.error.isEmpty()) {
                qCWarning(restoreLog) << "restore failed:" << staged.error;
                self->fail();
                if (staged.fileError)
                    showBackupMessage(self, tarlexErrorText(ui::catalogueOf(self), *staged.fileError));
                return;
            }
            self->copyIn(files, staged.path);
        });
}

void RestoreSheetBody::copyIn(const std::shared_ptr<BackupFiles>& files, const QString& stagedPath)
{
    if (refused()) {
        if (!stagedPath.isEmpty())
            deleteDatabaseFiles(stagedPath);
        return;
    }
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<KvRepository> kv;
    RestoreOptions options { .stagedPath = stagedPath };
    std::optional<QString> appMode;
    try {
        database = m_container.read(appDatabaseProvider);
        kv = m_container.read(kvRepositoryProvider);
        options.intoDamagedFile = intoDamagedFile(m_container);
        if (std::shared_ptr<ProductImageStore> images = m_container.read(productImageStoreProvider)) {
            options.putImage = [images](const QString& reference, const QByteArray& bytes) {
                images->put(reference, bytes, [reference](const std::optional<QString>& error) {
                    if (error)
                        qCWarning(restoreLog) << "a restored image was not saved:" << reference << *error;
                });
            };
        }
        // The restore counts for the member who started it; the session is reset afterwards.
        if (const ActivityRecorder recorder = m_container.read(activityRecorderProvider)) {
            options.recordActivity = [recorder](const QString& activity, const std::optional<QString>& actor) {
                recorder(activity, actor, {});
            };
        }
        if (const std::optional<app_state::SessionUser> member = m_container.read(app_state::sessionProvider).user)
            options.actorUserId = member->userId;
        appMode = kv->read(QStringLiteral("appMode"));
    } catch (const std::exception& error) {
        qCWarning(restoreLog) << "restore failed:" << error.what();
        if (!stagedPath.isEmpty())
            deleteDatabaseFiles(stagedPath);
        fail();
        return;
    }
    // A database that is not a file of its own (in memory) has no second connection to copy
    // over: its restore stays here.
    if (stagedPath.isEmpty() || !database->db().watches().readsOffThread()) {
        std::optional<RestoreResult> result;
        try {
            result = restoreBackup(*database, *kv, *files, *m_content, options);
        } catch (const std::exception& error) {
            qCWarning(restoreLog) << "restore failed:" << error.what();
        }
        finish(result);
        return;
    }
    // The safety copy and the table copy (or, for a file found damaged, the restored database
    // made beside it and written over it) take seconds for a large shop: they run on a worker
    // over a connection of its own. This connection's writes are held meanwhile (the till is
    // locked), so that nothing written here can slip between the two or wait on the copy.
    try {
        database->db().holdWrites(QStringLiteral("Wiederherstellen läuft"));
    } catch (const std::exception& error) {
        qCWarning(restoreLog) << "restore failed:" << error.what();
        deleteDatabaseFiles(stagedPath);
        fail();
        return;
    }
    struct Copied {
        std::optional<RestoreResult> result;
        QString error;
    };
    RestoreOptions tableOptions = options;
    tableOptions.putImage = {}; // the images are written here, after the copy
    tableOptions.recordActivity = {}; // and the restore is recorded here
    QPointer<RestoreSheetBody> self(this);
    onWorker(
        [path = database->db().path(), files, content = m_content, appMode, tableOptions] {
            Copied copied;
            try {
                AppDatabase own(Database::open(path));
                copied.result = restoreTables(own, appMode, *files, *content, tableOptions);
            } catch (const std::exception& error) {
                deleteDatabaseFiles(tableOptions.stagedPath);
                copied.error = QString::fromUtf8(error.what());
            }
            return copied;
        },
        [self, database, kv, content = m_content, options](const Copied& copied) {
            try {
                database->db().releaseWrites();
            } catch (const std::exception& error) {
                qCWarning(restoreLog) << "writes not released after the restore:" << error.what();
            }
            if (copied.result) {
                // Every watched read loads the restored tables; the images and the backup time follow,
                // also when the sheet has gone meanwhile.
                announceRestoredTables(database->db());
                try {
                    finishRestore(*kv, *content, options);
                } catch (const std::exception& error) {
                    qCWarning(restoreLog) << "restore finished without its last steps:" << error.what();
                }
            } else {
                qCWarning(restoreLog) << "restore failed:" << copied.error;
            }
            if (self)
                self->finish(copied.result);
        });
}

void RestoreSheetBody::finish(const std::optional<RestoreResult>& result)
{
    if (result) {
        auto close = m_close;
        close(result); // may delete this sheet; `running` stays set until then
        return;
    }
    fail();
}

void showRestoreSheet(QWidget* context, state::ProviderContainer& container,
    std::shared_ptr<const TarlexContent> content, std::function<void(std::optional<RestoreResult>)> done)
{
    auto outcome = std::make_shared<std::optional<RestoreResult>>();
    ui::showAdaptiveSheet(context,
        { .builder = [&container, content, outcome](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             QPointer<ui::AdaptiveSheet> owner(&sheet);
             return new RestoreSheetBody(
                 container, content,
                 [owner, outcome](std::optional<RestoreResult> result) {
                     *outcome = std::move(result);
                     if (owner)
                         owner->close(outcome->has_value() ? std::optional<QVariant>(true) : std::nullopt);
                 },
                 &parent);
         },
            .title = ui::catalogueOf(context).backupRestoreTitle() },
        [outcome, done = std::move(done)](std::optional<QVariant> value) {
            if (done)
                done(value ? *outcome : std::nullopt);
        });
}

} // namespace tarlex::backup
