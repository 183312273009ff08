/*
 * Connects the lock screen to the providers. Every change of a watched provider runs refresh(),
 * which collects a new LockView and hands it to the one LockScreen made on the first run. The
 * other direction goes through LockActions: callbacks that check a PIN, unlock a member, start a
 * sync or open a sheet. What they change comes back through the watched providers, not as a return
 * value.
 */
#include "features/lock/view/lock_route.h"

#include "app_state/lock/pin_attempts.h"
#include "app_state/lock/pin_check.h"
#include "app_state/preferences/preferences.h"
#include "app_state/router/route_table.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "app_state/session/unlock.h"
#include "core/state/provider_container.h"
#include "features/lock/view/forgot_pin_sheet.h"
#include "features/lock/view/lock_screen.h"
#include "services/sync/sync_status.h"
#include "ui/catalogue.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/shell/display_sheets.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::lock {

namespace {

LockActions lockActions(state::ProviderContainer& container, QWidget& screen)
{
    // The callbacks can outlive the screen, so those that open a sheet over it test this pointer
    // first. The container is held by plain reference and must outlive all of them.
    QPointer<QWidget> host(&screen);
    return { .signIn =
                 [](const MemberRow& member) {
                     // A PIN comes first: a member who has one is never offered the tap. Without
                     // one, memberWithoutPin() decides between tap and none.
                     if (app_state::memberHasPin(member)) {
                         return SignIn::pin;
                     }
                     return app_state::memberWithoutPin(member) ? SignIn::tap : SignIn::none;
                 },
        // The check records its own outcome in the attempts, also when the screen has gone.
        .checkPin =
            [&container](
                const MemberRow& member, const QString& pin, const QString&, std::function<void(bool)> answer) {
                // The hash argument is left unnamed because the member row is passed whole. Every
                // outcome other than `correct` reaches the screen as false.
                app_state::checkMemberPin(container, member, pin,
                    &container.notifier(app_state::pinAttemptsProvider).context(),
                    [answer](app_state::PinCheckOutcome outcome) {
                        answer(outcome == app_state::PinCheckOutcome::correct);
                    });
            },
        .whenAttemptsLoaded
        = [&container](
              std::function<void()> then) { container.notifier(app_state::pinAttemptsProvider).whenLoaded(then); },
        .failed = {},
        .succeeded = {},
        .clearHint = [&container] { container.notifier(app_state::pinAttemptsProvider).clearHint(); },
        .enter = [&container](const MemberRow& member) { app_state::unlockMember(container, member); },
        .retryMembers = [&container] { container.invalidate(app_state::lockMembersProvider); },
        // Asked when tapped: the sync service may have started since the screen was built.
        .syncNow =
            [&container] {
                if (const std::shared_ptr<SyncService> sync = container.read(syncServiceProvider)) {
                    sync->syncNow();
                }
            },
        .forgot =
            [&container, host](std::function<void(const MemberRow&)> signIn) {
                if (!host) {
                    return;
                }
                // A dismissed sheet gives no member, and then nothing happens.
                showForgotPinSheet(host, container, [signIn](std::optional<MemberRow> member) {
                    if (member && signIn) {
                        signIn(*member);
                    }
                });
            },
        .chooseLanguage =
            [&container, host] {
                if (!host) {
                    return;
                }
                // The choice is written to the preferences. LockRoute watches the locale
                // preference, so the screen is refreshed from there and needs no call here.
                shell::showLanguageSheet(host, ui::catalogueOf(host).localeName(), [&container](const QString& tag) {
                    container.read(app_state::preferencesProvider)->setLocale(tag);
                });
            } };
}

} // namespace

LockRoute::LockRoute(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("lock-route"));
    // The screen inside is built for the width it shows at, once.
    ui::startAtParentSize(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::lockMembersProvider);
    m_subscriber->watch(app_state::pinAttemptsProvider);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::lastUserProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    // A language chosen on this screen shows in its own texts at once, not from the sign-in on.
    m_subscriber->watch(app_state::localePreferenceProvider);
    // Builds the screen, so screen() is not null once the constructor is done.
    refresh();
}

void LockRoute::refresh()
{
    // The view starts from its defaults on each run, so a store or value that has gone does not
    // linger from the run before.
    LockView view;
    const auto members = m_container.read(app_state::lockMembersProvider);
    // The value is asked for before the error, so a state that holds both still lists the members.
    // With neither, `members` keeps its default.
    if (members.hasValue()) {
        view.members = LockView::Members::data;
        view.list = members.value();
    } else if (members.hasError()) {
        view.members = LockView::Members::error;
    }
    const app_state::PinAttemptState attempts = m_container.read(app_state::pinAttemptsProvider);
    view.pauseLeft = attempts.pauseLeft;
    view.hint = attempts.hint;
    view.lastUser = m_container.read(app_state::lastUserProvider);
    const auto store = m_container.read(app_state::currentStoreProvider);
    // Two tests are needed: the read may not have finished, and a finished one may have found no
    // store.
    if (store.hasValue() && store.value()) {
        view.storeName = store.value()->name;
        view.timeZone = store.value()->timezone;
    }
    // Without a mode the string is empty, which matches neither "cloud" nor "demo" in the screen's
    // checks.
    view.appMode = m_container.read(app_state::sessionProvider).appMode.value_or(QString());
    // Made once and then only updated, so the picked name and a half-typed PIN survive later
    // provider changes. The actions are handed over here and not again.
    if (!m_screen) {
        m_screen = new LockScreen(m_container, lockActions(m_container, *this), view, this);
        layout()->addWidget(m_screen);
        return;
    }
    m_screen->setView(std::move(view));
}

void registerLockScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QString::fromLatin1(app_state::Screens::lock),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            // The route becomes a child of the given parent, which therefore owns it.
            return new LockRoute(request.container, &parent);
        });
}

} // namespace tarlex::lock
