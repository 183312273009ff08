/*
 * Leads from the reset row in the device card through a confirmation to resetDevice(), and from a
 * successful reset to the welcome route. Demo mode asks with a plain dialog; the other modes open
 * a sheet in which a challenge must be solved and, where unsent or rejected changes would be lost,
 * the loss accepted. The sheet keeps its state in flags: allowed() combines those that permit the
 * reset, and refresh() carries them over to the controls, so a changed flag needs a refresh()
 * after it. Answers arrive later through callbacks, which hold the widgets by QPointer and stop
 * when the sheet is gone.
 */
#include "features/settings/view/device/reset_zone.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/sync_issues_provider.h"
#include "features/backup/face/backup_flows.h"
#include "features/settings/flow/device/device_reset.h"
#include "features/sync/state/sync_texts.h"
#include "l10n/gen/app_localizations.h"
#include "services/sync/sync_status.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace tarlex::settings_device {

namespace {

Q_LOGGING_CATEGORY(resetSheetLog, "tarlex.settings.reset.sheet")

constexpr int kListedRejected = 4;

QLabel* wrapped(const QString& text, const ui::TarlexTextStyle& style, QWidget& parent)
{
    QLabel* label = ui::plainTextLabel(text, style, &parent);
    label->setWordWrap(true);
    return label;
}

// The router is held by QPointer because this runs after an answer that can come late; if there is
// no router, or it has gone meanwhile, there is no navigation.
void goWelcome(const QPointer<app_state::Router>& router)
{
    if (router)
        router->go(app_state::Routes::welcome());
}

} // namespace

ResetZone::ResetZone(
    state::ProviderContainer& container, app_state::Router* router, const QString& appMode, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_mode(appMode)
{
    setObjectName(QStringLiteral("reset-zone"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const bool demo = appMode == QStringLiteral("demo");
    // The form of the window is read once, here. In a compact one the button goes under the texts
    // and takes the full width.
    const bool compact = ui::windowFormFactor(parent) == ui::FormFactor::compact;
    auto* row = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    row->setContentsMargins(0, 12, 0, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(l.settingsResetTitle(), theme.text().bodyLarge.withWeight(QFont::Medium), *this));
    // A mode that is neither "demo" nor "cloud", the empty one included, gets the offline text, in
    // line with start(), which opens the offline sheet for it.
    const QString text = demo                ? l.settingsResetDemoText()
        : appMode == QStringLiteral("cloud") ? l.settingsResetCloudText()
                                             : l.settingsResetOfflineText();
    QLabel* explanation = wrapped(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), *this);
    explanation->setObjectName(QStringLiteral("reset-zone-text"));
    texts->addWidget(explanation);
    row->addLayout(texts, 1);
    auto* button = new ui::AppButton({ .label = demo ? l.settingsResetDemoButton() : l.settingsResetTitle(),
                                         .onPressed = [this] { start(); },
                                         .variant = ui::AppButtonVariant::danger,
                                         .expand = compact },
        this);
    button->setObjectName(QStringLiteral("reset-start"));
    // An empty alignment lets the layout stretch the button over the whole cell, which the compact
    // form wants; otherwise it keeps its size and is centred beside the texts.
    row->addWidget(button, 0, compact ? Qt::Alignment() : Qt::AlignVCenter);
}

// Chooses the confirmation by mode. The callbacks run after this method has returned, so they take
// their own copies of the guarded pointers and the address of the container, which has to live
// that long.
void ResetZone::start()
{
    QPointer<ResetZone> self(this);
    QPointer<app_state::Router> router = m_router;
    state::ProviderContainer* container = &m_container;
    // In demo mode a yes or no is enough: no challenge, no list of losses and no offer of a
    // backup.
    if (m_mode == QStringLiteral("demo")) {
        const AppLocalizations l = ui::catalogueOf(this);
        ui::showConfirmDialog(this,
            { .title = l.settingsResetDemoQuestion(),
                .confirmLabel = l.settingsResetDemoButton(),
                .message = l.settingsResetDemoText(),
                .destructive = true },
            [self, router, container](bool confirmed) {
                if (!confirmed)
                    return;
                resetDevice(store_settings::settingsPorts(*container),
                    [self, router](std::optional<DeviceResetResult> result, std::exception_ptr) {
                        if (result && self)
                            goWelcome(router);
                    });
            });
        return;
    }
    // The flag decides what the sheet warns of: true gives the panel of unsent and rejected
    // changes, false the button that saves a backup.
    showResetSheet(this, m_container, m_mode == QStringLiteral("cloud"), [self, router](bool done) {
        if (done && self)
            goWelcome(router);
    });
}

ResetSheetBody::ResetSheetBody(
    state::ProviderContainer& container, bool cloud, ui::AdaptiveSheet& sheet, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_cloud(cloud)
    , m_sheet(&sheet)
{
    setObjectName(QStringLiteral("reset-sheet"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const bool compact = ui::windowFormFactor(parent) == ui::FormFactor::compact;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* explanation
        = wrapped(cloud ? l.settingsResetCloudText() : l.settingsResetOfflineText(), theme.text().bodyMedium, *this);
    explanation->setObjectName(QStringLiteral("reset-text"));
    column->addWidget(explanation);

    if (cloud) {
        // The host keeps the panel's place between the explanation and the challenge.
        // rebuildLoss() swaps the panel inside it, while adding a new one to the column itself
        // would put it at the end.
        m_lossHost = new QWidget(this);
        auto* host = new QVBoxLayout(m_lossHost);
        host->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_lossHost);
        m_subscriber = new ui::ProviderSubscriber(
            container, [this] { rebuildLoss(); }, this);
        m_subscriber->watch(pendingOutboxCountProvider);
        m_subscriber->watch(syncIssuesProvider);
        // Fills the panel for the first time. This already calls refresh(), although the
        // challenge, the error label and the buttons are made further down, which is one reason
        // why refresh() tests each pointer.
        rebuildLoss();
    } else {
        // This shop exists nowhere else: the last chance to keep a copy comes before the delete.
        m_backup = new ui::AppButton({ .label = l.settingsResetSaveBackup(),
                                         .onPressed = [this] { saveBackupFile(); },
                                         .variant = ui::AppButtonVariant::secondary,
                                         .icon = char32_t(0xE0B2),
                                         .expand = true },
            this);
        m_backup->setObjectName(QStringLiteral("reset-save-backup"));
        column->addWidget(wrapped(
            l.settingsResetSaveBackupHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), *this));
        column->addWidget(m_backup);
    }

    // Submitting from the challenge is a second way to the reset beside the button, so it has to
    // pass the same allowed().
    m_challenge = new ui::ConfirmChallenge({ .onChanged = [this](bool solved) { setChallengeSolved(solved); },
                                               .onSubmit =
                                                   [this] {
                                                       if (allowed())
                                                           reset();
                                                   } },
        this);
    m_challenge->setObjectName(QStringLiteral("reset-challenge"));
    column->addWidget(m_challenge);

    m_errorLabel = wrapped(l.commonErrorGeneric(),
        theme.text().bodySmall.withColor(ui::statusColors(theme.palette(), ui::StatusTone::danger).foreground), *this);
    m_errorLabel->setObjectName(QStringLiteral("reset-error"));
    // The label exists from the start with its fixed, general text; refresh() shows it when
    // m_error is set, and the details go to the log.
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    auto* buttons = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    buttons->setSpacing(8);
    if (!compact)
        buttons->addStretch(1);
    // Closes with false, which the opener receives as "not reset". During a running reset the
    // press is ignored, so the sheet stays to receive the result.
    m_cancel = new ui::AppButton({ .label = l.commonCancel(),
                                     .onPressed =
                                         [this] {
                                             if (m_sheet && !m_busy)
                                                 m_sheet->close(QVariant(false));
                                         },
                                     .variant = ui::AppButtonVariant::secondary,
                                     .expand = compact },
        this);
    m_cancel->setObjectName(QStringLiteral("reset-cancel"));
    // Made without a handler on purpose: the refresh() at the end of the constructor, and each
    // later one, gives it one when allowed() holds.
    m_confirm = new ui::AppButton(
        { .label = l.settingsResetConfirm(), .variant = ui::AppButtonVariant::danger, .expand = compact }, this);
    m_confirm->setObjectName(QStringLiteral("reset-confirm"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    refresh();
}

// The single condition for the reset. With the challenge solved and a loss not accepted it is
// false; if a sync then sends the last waiting change and nothing is rejected, m_hasLoss falls and
// the same state gives true without a tick. m_busy keeps a second reset from starting.
bool ResetSheetBody::allowed() const
{
    return m_solved && (!m_hasLoss || m_accepted) && !m_busy;
}

void ResetSheetBody::setChallengeSolved(bool solved)
{
    m_solved = solved;
    refresh();
}

// Called by the check box and open to other callers, so it keeps flag and box equal. The
// comparison ends the circle: setChecked(true) emits toggled, which calls this again with true,
// and then both agree and the box is left alone.
void ResetSheetBody::setLossAccepted(bool accepted)
{
    m_accepted = accepted;
    if (m_accept && m_accept->isChecked() != accepted)
        m_accept->setChecked(accepted);
    refresh();
}

// Builds the panel anew whenever the number of waiting changes or the list of issues changes, and
// sets m_hasLoss, on which allowed() depends.
void ResetSheetBody::rebuildLoss()
{
    if (m_loss) {
        ui::retireWidget(m_loss, ui::Retire::detached);
        // The check box and the sync button are children of the retired panel. Their pointers must
        // be cleared with it, or refresh() would reach into widgets that are on their way out.
        m_loss = nullptr;
        m_accept = nullptr;
        m_sync = nullptr;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const state::AsyncValue<int64_t> pendingValue = m_container.read(pendingOutboxCountProvider);
    const int64_t pending = pendingValue.valueOrNull() ? *pendingValue.valueOrNull() : 0;
    const state::AsyncValue<SyncIssueList> issuesValue = m_container.read(syncIssuesProvider);
    const SyncIssueList issues = issuesValue.valueOrNull() ? *issuesValue.valueOrNull() : SyncIssueList {};
    // The list can hold fewer entries than the total says, so the larger number counts: a total of
    // 9 with 5 entries in the list gives 9.
    const int64_t rejected = std::max<int64_t>(issues.total, int64_t(issues.issues.size()));
    m_hasLoss = pending >= 1 || rejected > 0;
    // With nothing to lose no panel is made, but refresh() must still run, because the delete
    // button may just have become available.
    if (!m_hasLoss) {
        refresh();
        return;
    }
    const ui::StatusColors warn = ui::statusColors(theme.palette(), ui::StatusTone::warn);
    m_loss = new QWidget(m_lossHost);
    m_loss->setObjectName(QStringLiteral("reset-loss"));
    // A plain child widget does not paint its window colour by itself; without this the warning
    // background set below would not show.
    m_loss->setAutoFillBackground(true);
    QPalette palette = m_loss->palette();
    palette.setColor(QPalette::Window, warn.background);
    m_loss->setPalette(palette);
    auto* column = new QVBoxLayout(m_loss);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    const ui::TarlexTextStyle bold = theme.text().bodyMedium.withWeight(QFont::Bold).withColor(warn.foreground);
    if (pending > 0) {
        QLabel* label = wrapped(l.settingsResetPending(pending), bold, *m_loss);
        label->setObjectName(QStringLiteral("reset-pending"));
        column->addWidget(label);
    }
    if (rejected > 0) {
        QLabel* label = wrapped(l.settingsResetRejected(rejected), bold, *m_loss);
        label->setObjectName(QStringLiteral("reset-rejected"));
        column->addWidget(label);
        const std::vector<SyncIssue> ordered = resetRejectedOrder(issues.issues);
        // Stops at the end of the list or after kListedRejected entries, whichever comes first, so
        // a long list does not push the challenge out of the sheet.
        for (std::size_t i = 0; i < ordered.size() && i < std::size_t(kListedRejected); ++i) {
            QLabel* item = wrapped(QStringLiteral("• ") + sync_screen::syncIssueTitle(l, ordered[i], std::nullopt),
                theme.text().bodySmall.withColor(warn.foreground), *m_loss);
            item->setObjectName(QStringLiteral("reset-rejected-item"));
            column->addWidget(item);
        }
        // With 9 rejected changes and 5 in the list, four are named and this line speaks of 5
        // more; with exactly 4 it is left out.
        if (rejected > kListedRejected) {
            QLabel* more = wrapped(l.settingsResetMore(QString::number(rejected - kListedRejected)),
                theme.text().bodySmall.withColor(warn.foreground), *m_loss);
            more->setObjectName(QStringLiteral("reset-rejected-more"));
            column->addWidget(more);
        }
    }
    // Offered for waiting changes alone. When there are just rejected ones, m_sync stays null. The
    // panel can be rebuilt in the middle of a sync as the count falls, so the new button takes its
    // busy state from m_syncing.
    if (pending > 0) {
        m_sync = new ui::AppButton({ .label = l.syncNow(),
                                       .onPressed = [this] { syncNow(); },
                                       .variant = ui::AppButtonVariant::secondary,
                                       .busy = m_syncing },
            m_loss);
        m_sync->setObjectName(QStringLiteral("reset-sync-now"));
        column->addWidget(m_sync, 0, Qt::AlignLeading);
    }
    m_accept = new QCheckBox(l.settingsResetPendingAccept(), m_loss);
    m_accept->setObjectName(QStringLiteral("reset-accept"));
    // Each rebuild makes a new box, so the tick is restored from the member. That happens before
    // the connect, and so does not count as a click.
    m_accept->setChecked(m_accepted);
    connect(m_accept, &QCheckBox::toggled, this, [this](bool on) { setLossAccepted(on); });
    column->addWidget(m_accept);
    m_lossHost->layout()->addWidget(m_loss);
    // The new controls know nothing yet of a running reset, and m_hasLoss may have changed what
    // the delete button permits.
    refresh();
}

// Carries the flags over to the controls and changes none of them, so it can be called at any time
// and repeatedly. m_busy locks the controls of the whole sheet, while m_syncing and m_savingBackup
// show on their own buttons.
void ResetSheetBody::refresh()
{
    if (m_confirm) {
        m_confirm->setBusy(m_busy);
        // An empty function takes the press away from the button; a real one is set just while
        // allowed() holds.
        m_confirm->setOnPressed(allowed() ? std::function<void()>([this] { reset(); }) : std::function<void()>());
    }
    if (m_cancel)
        m_cancel->setEnabled(!m_busy);
    if (m_accept)
        m_accept->setEnabled(!m_busy);
    if (m_sync) {
        m_sync->setBusy(m_syncing);
        m_sync->setEnabled(!m_busy);
    }
    if (m_backup) {
        m_backup->setBusy(m_savingBackup);
        m_backup->setEnabled(!m_busy);
    }
    if (m_challenge)
        m_challenge->setEnabledInput(!m_busy);
    if (m_errorLabel)
        m_errorLabel->setVisible(m_error);
}

// Checks allowed() itself, whichever control it was called from. From here until the answer m_busy
// makes allowed() false, so a second press has no effect.
void ResetSheetBody::reset()
{
    if (!allowed())
        return;
    m_busy = true;
    // A failure from an earlier try disappears as soon as the new one starts.
    m_error = false;
    refresh();
    QPointer<ResetSheetBody> self(this);
    resetDevice(store_settings::settingsPorts(m_container),
        [self](std::optional<DeviceResetResult> result, std::exception_ptr error) {
            if (!self)
                return;
            // On success m_busy stays set, so nothing in the sheet can be used while it closes.
            // The true passed to close() is what sends the opener to the welcome route.
            if (result) {
                if (self->m_sheet)
                    self->m_sheet->close(QVariant(true));
                return;
            }
            // An exception_ptr can be read only by throwing it again. Without one nothing is
            // logged, but the sheet still reports the failure below.
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qCWarning(resetSheetLog) << "the device could not be reset:" << e.what();
            } catch (...) {
                qCWarning(resetSheetLog) << "the device could not be reset";
            }
            // Unlocks the sheet and shows the error. The solved challenge and the accepted loss
            // are kept, so the user can try again without repeating them.
            self->m_busy = false;
            self->m_error = true;
            self->refresh();
        });
}

// Tries to send the waiting changes before they would be lost. Does nothing without a sync
// service, during another sync or during the reset.
void ResetSheetBody::syncNow()
{
    const std::shared_ptr<SyncService> service = m_container.read(syncServiceProvider);
    if (!service || m_syncing || m_busy)
        return;
    m_syncing = true;
    refresh();
    QPointer<ResetSheetBody> self(this);
    // The callback brings no outcome and only ends the busy state. Whether something was sent
    // shows in the count of waiting changes, whose watch rebuilds the panel.
    service->syncNowThen([self] {
        if (!self)
            return;
        self->m_syncing = false;
        self->refresh();
    });
}

// Offers a copy but does not demand one: allowed() does not ask whether a backup was saved. The
// callback carries no result, so the button is released however the saving ended.
void ResetSheetBody::saveBackupFile()
{
    if (m_savingBackup || m_busy)
        return;
    m_savingBackup = true;
    refresh();
    QPointer<ResetSheetBody> self(this);
    backup::saveBackup(this, m_container, true, m_backup ? m_backup->rect() : QRect(), [self] {
        if (!self)
            return;
        self->m_savingBackup = false;
        self->refresh();
    });
}

// Opens the sheet and reduces its result to one bool. The builder takes `cloud` by value and so
// does not depend on this call's arguments still being there when it runs.
void showResetSheet(QWidget* context, state::ProviderContainer& container, bool cloud, std::function<void(bool)> done)
{
    ui::showAdaptiveSheet(context,
        { .builder = ui::scopedBuilder(container,
              [cloud](state::ProviderContainer& scoped, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
                  return new ResetSheetBody(scoped, cloud, sheet, &parent);
              }),
            .title = ui::catalogueOf(context).settingsResetTitle() },
        [done](std::optional<QVariant> result) {
            // A sheet closed without a value counts as false, the same as Cancel; true comes from
            // a finished reset. An empty `done` is allowed.
            if (done)
                done(result && result->toBool());
        });
}

} // namespace tarlex::settings_device
