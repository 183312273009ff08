/*
 * Shows what a backup holds, asks for a confirmation and then runs the restore through a
 * RestoreJob. The challenge sets m_confirmed, restore() marks the sheet as running and defers the
 * work by one turn, and run() hands the job its three possible answers. A refusal or failure
 * returns the sheet to a state where another try is possible; success closes it with the result.
 * The state lives in m_confirmed, m_running and m_failed, and refresh() must follow each change to
 * bring the widgets into line.
 */
#include "features/backup/face/restore_sheet.h"

#include "data/backup/tarlex_format.h"
#include "features/backup/face/backup_flows.h"
#include "features/backup/flow/restore_job.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/state_views.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace tarlex::backup {

namespace {

QLabel* restoreSheetLine(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent, const char* name)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Builds the body once; later changes only show, hide or enable its parts through refresh(),
// unlike a body that is made anew.
RestoreSheetBody::RestoreSheetBody(state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content,
    std::function<void(std::optional<RestoreResult>)> close, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_close(std::move(close))
    , m_job(std::make_shared<RestoreJob>(restorePorts(container), m_content))
{
    setObjectName(QStringLiteral("restore-sheet"));
    const AppLocalizations l = ui::catalogueOf(parent ? parent : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& p = theme.palette();
    const TarlexManifest& manifest = m_content->manifest;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No zone is passed, so the date is given in the default zone. The store name is isolated so
    // that its writing direction does not disturb the question around it.
    column->addWidget(
        restoreSheetLine(l.backupRestoreQuestion(backupDate(this, manifest.createdAt), isolateText(manifest.storeName)),
            theme.text().bodyLarge.withWeight(QFont::Bold), this, "restore-question"));
    column->addSpacing(8);
    // The counts are those written in the manifest, not counted from the rows. Their order,
    // customers, products, orders, has to match the parameters of the text.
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
    // Submitting the challenge and pressing the Restore button both lead to restore(), so the
    // check of m_confirmed there covers both ways in.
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
    // This line and the failure line are always created, and refresh() decides which of them is
    // visible.
    m_restoring = restoreSheetLine(
        l.backupRestoring(), theme.text().bodySmall.withColor(p.mutedForeground), this, "restore-running");
    column->addWidget(m_restoring);
    m_failure = restoreSheetLine(l.backupRestoreFailed(),
        theme.text().bodyMedium.withColor(ui::statusColors(p, ui::StatusTone::danger).foreground), this,
        "restore-failed");
    column->addWidget(m_failure);

    // The two buttons are not added to the column: showRestoreSheet() hands them to the sheet as
    // its actions.
    m_cancel = new ui::AppButton({ .label = l.commonCancel(), .variant = ui::AppButtonVariant::secondary }, this);
    m_cancel->setObjectName(QStringLiteral("restore-cancel"));
    m_restore = new ui::AppButton({ .label = l.backupRestore(), .variant = ui::AppButtonVariant::danger }, this);
    m_restore->setObjectName(QStringLiteral("restore-confirm"));
    refresh();
}

// Sets each widget from the three flags alone, so it can be called at any time after the
// constructor and as often as needed.
void RestoreSheetBody::refresh()
{
    m_challenge->setEnabledInput(!m_running);
    m_restoring->setVisible(m_running);
    m_failure->setVisible(m_failed && !m_running);
    if (!m_cancel || !m_restore)
        return;
    // While a restore runs Cancel has no handler. Otherwise it calls a copy of m_close, because
    // closing may delete this sheet and the member with it.
    m_cancel->setOnPressed(m_running ? std::function<void()>() : [this] {
        auto close = m_close;
        close(std::nullopt);
    });
    // Restore has a handler only when the challenge is right and nothing runs; a wrong answer
    // typed later takes it away again.
    m_restore->setOnPressed(m_confirmed && !m_running ? std::function<void()>([this] { restore(); }) : nullptr);
    m_restore->setBusy(m_running);
}

void RestoreSheetBody::restore()
{
    // Stops a submit without a right answer, and a second start in the gap before the deferred
    // run.
    if (!m_confirmed || m_running)
        return;
    m_running = true;
    m_failed = false;
    // Called in this turn and not in run(), so it comes before any event that is handled while the
    // restore waits for its timer.
    m_job->lockTill();
    refresh();
    // The copy into the live tables holds the UI thread; the restore starts on the next turn,
    // so that "Restoring…" is on screen first.
    QPointer<RestoreSheetBody> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->run();
    });
}

RestoreSheetBody::~RestoreSheetBody() = default;

// Passes the job one callback for each outcome. They hold the sheet by a QPointer, since it may be
// gone when the answer comes.
void RestoreSheetBody::run()
{
    QPointer<RestoreSheetBody> self(this);
    m_job->run({ .refused =
                     [self](RestoreJob::Refusal refusal) {
                         if (!self)
                             return;
                         const AppLocalizations l = ui::catalogueOf(self);
                         // The sheet is made usable again before the notice is shown. A refusal
                         // also sets m_failed, so the failure line appears along with the warning.
                         self->fail();
                         showBackupMessage(self,
                             refusal == RestoreJob::Refusal::notAllowed ? l.backupRestoreNotAllowed()
                                                                        : restoreBlockText(l, RestoreBlock::busy),
                             ui::NoticeKind::warning);
                     },
        .failed =
            [self](std::optional<TarlexError> fileError) {
                if (!self)
                    return;
                self->fail();
                // Only an error of the file has a text of its own; without one the failure line in
                // the sheet is the whole message.
                if (fileError)
                    showBackupMessage(self, tarlexErrorText(ui::catalogueOf(self), *fileError));
            },
        .restored =
            [self](const RestoreResult& result) {
                if (!self)
                    return;
                auto close = self->m_close;
                close(result); // may delete this sheet; `running` stays set until then
            } });
}

// Leaves m_confirmed alone, so a right answer still counts and the restore can be tried again.
void RestoreSheetBody::fail()
{
    m_running = false;
    m_failed = true;
    refresh();
}

void showRestoreSheet(QWidget* context, state::ProviderContainer& container,
    std::shared_ptr<const TarlexContent> content, std::function<void(std::optional<RestoreResult>)> done)
{
    // The sheet closes with a QVariant, which here says only whether there was a restore; the
    // RestoreResult itself travels in `outcome`. `body` lets the actions reach the widget made by
    // the builder, and they give no button if it has not been made or is gone.
    auto outcome = std::make_shared<std::optional<RestoreResult>>();
    auto body = std::make_shared<QPointer<RestoreSheetBody>>();
    ui::AdaptiveSheetOptions options;
    options.builder = [&container, content, outcome, body](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> owner(&sheet);
        *body = new RestoreSheetBody(
            container, content,
            [owner, outcome](std::optional<RestoreResult> result) {
                *outcome = std::move(result);
                // A restore stores its result and closes with true, so `done` gets that result.
                // Cancel stores nullopt and closes without a value, so `done` gets nullopt.
                if (owner)
                    owner->close(outcome->has_value() ? std::optional<QVariant>(true) : std::nullopt);
            },
            &parent);
        return body->data();
    };
    // The buttons stand below the body, which scrolls on a short window: in the body they were
    // the first thing cut off at its bottom. Side by side at the end of the row, or stacked at
    // full width on a compact screen, Cancel first either way.
    options.actions = {
        [body](QWidget&, ui::AdaptiveSheet&) -> QWidget* { return *body ? (*body)->cancelButton() : nullptr; },
        [body](QWidget&, ui::AdaptiveSheet&) -> QWidget* { return *body ? (*body)->restoreButton() : nullptr; },
    };
    options.title = ui::catalogueOf(context).backupRestoreTitle();
    ui::showAdaptiveSheet(
        context, std::move(options), [outcome, done = std::move(done)](std::optional<QVariant> value) {
            // The closing value decides, not `outcome` alone: a sheet closed without a value
            // reports no restore.
            if (done)
                done(value ? *outcome : std::nullopt);
        });
}

} // namespace tarlex::backup
