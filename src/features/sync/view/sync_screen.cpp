/*
 * Puts the sync page together from providers and carries out what its buttons ask for. A change in
 * a watched provider leads to rebuild, which replaces the whole page; its content callback then
 * picks the cards that fit the session, the status and the counts. Retry and dismiss go through
 * m_actions, sync now goes through the runner, and signing in again opens its own sheet. Work that
 * ends later holds guarded pointers, since the screen can be gone by then.
 */
#include "features/sync/view/sync_screen.h"

#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "data/providers/sync_issues_provider.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "features/sync/flow/sync_actions.h"
#include "features/sync/state/sync_providers.h"
#include "features/sync/view/re_register_sheet.h"
#include "features/sync/view/sync_cards.h"
#include "l10n/gen/app_localizations.h"
#include "services/sync/sync_status.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"

#include <QVBoxLayout>

#include <exception>

namespace tarlex::sync_screen {

namespace {

// The constructor watches this permission and the page reads it, so a change of rights rebuilds
// the page with or without the dismiss buttons.
const QString kSyncDeviceManage = QStringLiteral("device.manage");

// A provider without a value, for example one still loading, yields the fallback. The page can
// then be drawn at once and is rebuilt when the value arrives.
template <class T> T asyncOr(const state::AsyncValue<T>& value, T fallback)
{
    if (const T* v = value.valueOrNull())
        return *v;
    return fallback;
}

} // namespace

SyncScreen::SyncScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::make_unique<SyncIssueActions>(syncPorts(container)))
{
    setObjectName(QStringLiteral("sync-screen"));
    // The scope is attached before the first rebuild, so the widgets made there are already below
    // it.
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // What the page shows must be watched here; a provider that is only read in rebuild would
    // leave old content standing when it changes.
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(syncStatusProvider);
    m_subscriber->watch(syncPendingByKindProvider);
    m_subscriber->watch(syncIssuesProvider);
    m_subscriber->watch(syncDeviceFactsProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::canProvider(kSyncDeviceManage));
    m_subscriber->watch(serverBaseUrlProvider);
    rebuild();
}

// Defaulted here and not inline, where the type behind m_actions is complete: std::unique_ptr
// needs that to delete it.
SyncScreen::~SyncScreen() = default;

void SyncScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const bool cloud = session.appMode == QStringLiteral("cloud");
    const std::optional<SyncStatus> status = m_container.read(syncStatusProvider);

    // Sync now is offered only in cloud mode with a known status and a device that is not revoked.
    // It looks busy both during a run started here and during one that the status reports.
    std::optional<ui::KPageAction> action;
    if (cloud && status && !status->deviceRevoked)
        action = ui::KPageAction { .label = l.syncNow(),
            .icon = char32_t(0xE145),
            .onPressed = [this] { syncNow(); },
            .busy = status->syncing || m_syncRunning };

    if (m_page) {
        // The sync now button calls rebuild from its own press, so the page being replaced may
        // still have a handler running. Deleting it on the spot would pull the button away under
        // that handler.
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.syncTitle(),
            .subtitle = l.syncSubtitle(),
            .action = action,
            .children =
                [this, cloud, session, status](QWidget& parent, const ui::KPageLayout& page) {
                    // Session and status are captured as copies, because the locals of rebuild may
                    // be gone when this runs. The remaining values are read here.
                    const AppLocalizations texts = ui::catalogueOf(&parent);
                    std::vector<QWidget*> sections;
                    if (!cloud) {
                        sections.push_back(new ui::SettingsPageState(
                            new ui::EmptyState({ .icon = 0xE08D,
                                .title = texts.syncNoServerTitle(),
                                .message = session.isDemo() ? texts.syncNoServerDemo() : texts.syncNoServerOffline() }),
                            &parent));
                        return sections;
                    }
                    // No status yet means that nothing can be said about the device, so a loading
                    // view stands alone.
                    if (!status) {
                        sections.push_back(new ui::SettingsPageState(new ui::LoadingView(), &parent));
                        return sections;
                    }
                    // Until they are loaded, counts and issues are empty, which leaves their cards
                    // out.
                    const KindCounts counts = asyncOr(m_container.read(syncPendingByKindProvider), KindCounts());
                    const int64_t waiting = waitingTotal(counts);
                    const SyncIssueList issues = asyncOr(m_container.read(syncIssuesProvider), SyncIssueList());
                    const auto store
                        = asyncOr(m_container.read(app_state::currentStoreProvider), std::optional<StoreRow>());
                    // Without a loaded store there is no zone, and the cards pass the missing
                    // value on to the time formatting.
                    const std::optional<QString> zone = store ? std::optional<QString>(store->timezone) : std::nullopt;
                    sections.push_back(makeSyncStatusCard({ .status = *status,
                                                              .waiting = waiting,
                                                              .timeZone = zone,
                                                              .onReRegister = [this] { reRegister(); } },
                        &parent));
                    if (waiting > 0)
                        sections.push_back(makeSyncPendingCard(counts, &parent));
                    if (!issues.issues.empty()) {
                        // Without the permission an empty function is passed on, and the tiles
                        // take that as the sign to leave the dismiss button out.
                        const bool mayDismiss = m_container.read(app_state::canProvider(kSyncDeviceManage));
                        sections.push_back(makeSyncIssuesCard(
                            { .list = issues,
                                .timeZone = zone,
                                .onRetry = [this](const SyncIssue& i) { retry(i); },
                                .onRetryAll = [this] { retryAll(); },
                                .onDismiss = mayDismiss
                                    ? std::function<void(const SyncIssue&)>([this](const SyncIssue& i) { dismiss(i); })
                                    : std::function<void(const SyncIssue&)>() },
                            &parent));
                    }
                    const state::AsyncValue<SyncDeviceFacts> facts = m_container.read(syncDeviceFactsProvider);
                    // There is no fallback here: the device card is missing until the facts are
                    // known.
                    if (facts.hasValue())
                        sections.push_back(makeSyncDeviceCard(facts.value(),
                            m_container.read(serverBaseUrlProvider).toString(), page.compact(), &parent));
                    return sections;
                },
            .maxWidth = 880,
            .storageKey = QStringLiteral("sync-screen") },
        this);
    layout()->addWidget(m_page);
}

void SyncScreen::syncNow()
{
    if (m_syncRunning)
        return;
    const SyncRunner runner = m_container.read(syncRunnerProvider);
    // This check comes before the flag is set; otherwise the button would stay busy with no run to
    // end it.
    if (!runner.syncNow)
        return;
    // Set before the rebuild so that the new page shows the button as busy, and before the run so
    // that a callback arriving at once still finds the right order.
    m_syncRunning = true;
    rebuild();
    QPointer<SyncScreen> self(this);
    QPointer<QWidget> window = this->window();
    state::ProviderContainer* container = &m_container;
    // The flag is reset only if the screen still exists, but the notice needs just the window.
    // Somebody who has moved to another page therefore still learns the result.
    runner.syncNow([self, window, container] {
        if (self) {
            self->m_syncRunning = false;
            self->rebuild();
        }
        if (!window)
            return;
        const AppLocalizations l = ui::catalogueOf(window);
        const std::optional<SyncStatus> now = container->read(syncStatusProvider);
        // The runner reports only that it has ended, so the outcome is read from the status: no
        // last error means success, while an error or a missing status means failure.
        if (now && !now->lastError)
            ui::showNotice(window, l.syncNowDone(), ui::NoticeKind::success);
        else
            ui::showNotice(window, l.syncNowFailed(), ui::NoticeKind::error);
    });
}

// The notice is reached only when the write did not throw, so it never confirms a retry that
// failed.
void SyncScreen::retry(const SyncIssue& issue)
{
    try {
        m_actions->retry(issue.outboxId);
    } catch (const std::exception&) {
        // A failing write leaves the record as it was; the list still shows it.
        return;
    }
    ui::showNotice(this, ui::catalogueOf(this).syncRetried(), ui::NoticeKind::success);
}

// Works like the single retry but shows one notice for the whole list.
void SyncScreen::retryAll()
{
    try {
        m_actions->retryAll();
    } catch (const std::exception&) {
        return;
    }
    ui::showNotice(this, ui::catalogueOf(this).syncRetried(), ui::NoticeKind::success);
}

void SyncScreen::dismiss(const SyncIssue& issue)
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Stock movements and ledger entries ask for the dialog's extra challenge; other kinds need
    // only a plain confirmation.
    const bool booking
        = issue.kind == wireName(SyncKind::stockMovements) || issue.kind == wireName(SyncKind::customerLedgerEntries);
    QPointer<SyncScreen> self(this);
    // Only the id is kept. The issue belongs to a button whose page may be rebuilt while the
    // dialog is open.
    const int64_t id = issue.outboxId;
    ui::showConfirmDialog(this,
        { .title = l.syncDismissTitle(),
            .confirmLabel = l.syncDismiss(),
            // The outbox keeps a refused debt entry or stock movement on this device (deleting it would
            // set debts and stock apart from the sales they came from), so every kind reads the same.
            .message = l.syncDismissText(),
            .destructive = true,
            .challenge = booking },
        [self, id](bool confirmed) {
            // The dialog can be answered after the screen has gone, and a refusal changes nothing.
            if (!self || !confirmed)
                return;
            try {
                self->m_actions->dismiss(id);
            } catch (const std::exception&) {
                // The record stays listed; nothing was removed.
            }
        });
}

void SyncScreen::reRegister()
{
    // No callback is passed: the form shows its own success notice, and the page follows the
    // watched status.
    showReRegisterSheet(this, m_container);
}

void registerSyncScreen(app_state::ScreenRegistry& registry)
{
    // The parent widget owns the new screen. The container is kept for later reads and must
    // outlive it.
    registry.add(
        QStringLiteral("SyncScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            return new SyncScreen(request.container, &parent);
        });
}

} // namespace tarlex::sync_screen
