#include "features/shell/view/shell_banners.h"

#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/onboarding/face/demo_bar.h"
#include "features/shell/view/update_notice.h"
#include "features/sync/face/sync_indicator.h"
#include "services/account/account_state.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"
#include "ui/controls/sync_status_chip.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"

#include <QVBoxLayout>

namespace tarlex::shell {

namespace {

std::optional<QString> updateInstallingText(const AppLocalizations& texts, const std::optional<UpdateState>& state)
{
    if (!state) {
        return std::nullopt;
    }
    switch (state->phase) {
    case UpdatePhase::backingUp:
        return texts.settingsUpdateBackingUp();
    case UpdatePhase::installing:
        return texts.settingsUpdateInstalling();
    case UpdatePhase::handedOver:
        return texts.settingsUpdateHandedOver();
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

ShellBanners::ShellBanners(state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("shell-banners"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Opens the start reminder of an update while the shell shows its frame.
    layout->addWidget(new UpdateReminderHost(container, this));
    // The demo bar stands first, above every other banner; it takes no room outside demo mode.
    m_demoBar = new onboarding::DemoBar(container, m_go, this);
    layout->addWidget(m_demoBar);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(accountProvider);
    m_subscriber->watch(updateStateProvider);
    m_subscriber->watch(syncStatusProvider);
    m_subscriber->watch(pendingOutboxCountProvider);
    rebuild();
}

QList<QWidget*> ShellBanners::banners() const
{
    QList<QWidget*> shown;
    if (m_demoBar && !m_demoBar->isHidden())
        shown.append(m_demoBar);
    if (m_column) {
        for (QWidget* child : m_column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            shown.append(child);
        }
    }
    return shown;
}

void ShellBanners::rebuild()
{
    if (m_column) {
        // A banner's own tap may have led here: it goes once control returns to the loop.
        ui::retireWidget(m_column, ui::Retire::detached);
    }
    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppLocalizations texts = ui::catalogueOf(this);
    const auto open = [this](const app_state::Location& location) {
        return [go = m_go, path = location.toString()] {
            if (go) {
                go(path);
            }
        };
    };

    const AccountState account = m_container.read(accountProvider);
    if (account.account && !account.account->emailVerified) {
        auto* banner = new ui::AppBanner({ .tone = ui::StatusTone::info,
                                             .message = texts.accountBannerMessage(),
                                             .icon = 0xE361,
                                             .actionLabel = texts.accountBannerAction(),
                                             .onAction = open(app_state::Routes::settingsAccount()) },
            m_column);
        banner->setObjectName(QStringLiteral("banner-verify-email"));
        column->addWidget(banner);
    }
    if (const std::optional<QString> installing = updateInstallingText(texts, m_container.read(updateStateProvider))) {
        auto* banner
            = new ui::AppBanner({ .tone = ui::StatusTone::info, .message = *installing, .icon = 0xE145 }, m_column);
        banner->setObjectName(QStringLiteral("banner-update"));
        column->addWidget(banner);
    }
    if (const std::optional<SyncStatus> sync = m_container.read(syncStatusProvider)) {
        if (sync->deviceRevoked) {
            auto* banner = new ui::AppBanner({ .tone = ui::StatusTone::danger,
                                                 .message = texts.syncRevokedTitle(),
                                                 .icon = 0xE08D,
                                                 .actionLabel = texts.syncReRegister(),
                                                 .onAction = open(app_state::Routes::settingsSync()) },
                m_column);
            banner->setObjectName(QStringLiteral("banner-revoked"));
            column->addWidget(banner);
        } else if (sync->enabled && !sync->online && !sync->syncing
            && (sync->lastSyncAt.has_value() || sync->lastError.has_value())) {
            // A fresh device that never reached the server is not "offline" yet.
            const auto pending = m_container.read(pendingOutboxCountProvider);
            ui::AppBanner* banner = ui::makeOfflineBanner(pending.hasValue() ? int(pending.value()) : 0, m_column);
            column->addWidget(banner);
        }
    }
    layout()->addWidget(m_column);
    m_column->setVisible(column->count() > 0);
}

ShellSyncChip::ShellSyncChip(state::ProviderContainer& container, std::function<void()> open, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("shell-sync-chip"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(syncStatusProvider);
    m_subscriber->watch(pendingOutboxCountProvider);
    rebuild();
}

void ShellSyncChip::rebuild()
{
    delete m_chip;
    m_chip = nullptr;
    const std::optional<SyncStatus> status = m_container.read(syncStatusProvider);
    if (!status || !status->enabled) {
        hide();
        return;
    }
    const auto counted = m_container.read(pendingOutboxCountProvider);
    const int64_t pending = counted.hasValue() ? counted.value() : status->pending;
    m_chip = new ui::SyncStatusChip({ .indicator = syncIndicatorOf(*status, pending),
                                        .pending = int(pending),
                                        .rejected = int(status->rejected),
                                        .compact = ui::windowFormFactor(this) == ui::FormFactor::compact,
                                        .onTap = m_open },
        this);
    m_chip->setObjectName(QStringLiteral("sync-chip"));
    layout()->addWidget(m_chip);
    show();
}

} // namespace tarlex::shell
