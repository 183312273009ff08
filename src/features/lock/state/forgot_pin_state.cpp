/*
 * Connects the forgot-PIN workflow to the app's providers. The cloud's reply to the password
 * request is reduced to a user id or a failure, and forgotPinPortsOf bundles that check with the
 * member lookup and the sync nudge, so that the workflow itself needs no container.
 */
#include "features/lock/state/forgot_pin_state.h"

#include "core/device/hwid.h"
#include "core/state/provider_container.h"
#include "data/cloud/device_api.h"
#include "data/device/device_info.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/store_repository.h"
#include "features/staff/flow/staff_actions.h"

#include <QDesktopServices>

namespace tarlex::lock {

namespace {

// The member's "userId" of a success, or the failure by kind with the server's error label
// ("invalid_credentials" for a wrong identifier or password).
PasswordCheckAnswer passwordCheckAnswerOf(const DeviceApiResult& result)
{
    if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
        PasswordCheckFailure::Kind kind = PasswordCheckFailure::Kind::unexpected;
        // Kinds without a case stay `unexpected`; what sets them apart is the label passed on as
        // the code, which forgotFailureOf compares first.
        switch (failure->kind()) {
        case DeviceApiErrorKind::rateLimited:
            kind = PasswordCheckFailure::Kind::rateLimited;
            break;
        case DeviceApiErrorKind::network:
            kind = PasswordCheckFailure::Kind::network;
            break;
        case DeviceApiErrorKind::timeout:
            kind = PasswordCheckFailure::Kind::timeout;
            break;
        default:
            break;
        }
        return { .failure = { .kind = kind, .code = failure->label() } };
    }
    const nlohmann::ordered_json& body = std::get<nlohmann::ordered_json>(result);
    const auto userId = body.find("userId");
    // A success counts only with a usable id: a body of {"userId": 7} or {"userId": ""} becomes a
    // failure with the code "unexpected". The type is tested before the value is fetched, because
    // get<std::string>() throws on a number.
    if (userId == body.end() || !userId->is_string() || userId->get<std::string>().empty()) {
        return { .failure = { .kind = PasswordCheckFailure::Kind::unexpected, .code = QStringLiteral("unexpected") } };
    }
    return { .userId = QString::fromStdString(userId->get<std::string>()) };
}

} // namespace

const state::Provider<MemberPasswordCheck> memberPasswordCheckProvider(
    [](state::Ref& ref) -> MemberPasswordCheck {
        // The returned function holds this shared pointer, so the API object lives at least as
        // long as the check does.
        const std::shared_ptr<DeviceApi> api = ref.watch(deviceApiProvider);
        return [api](const QString& identifier, const QString& password,
                   std::function<void(const PasswordCheckAnswer&)> done) {
            api->memberPassword(identifier, password, [done = std::move(done)](const DeviceApiResult& result) {
                if (done) {
                    done(passwordCheckAnswerOf(result));
                }
            });
        };
    },
    { .name = "memberPasswordCheckProvider" });

const state::Provider<OpenExternalUrl> openExternalUrlProvider(
    [](state::Ref&) -> OpenExternalUrl { return [](const QUrl& url) { return QDesktopServices::openUrl(url); }; },
    { .name = "openExternalUrlProvider" });

const state::Provider<std::optional<QString>> forgotPinDeviceIdProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const state::AsyncValue<DeviceInfo> info = ref.watch(deviceInfoProvider);
        // Loading and failed device information both end here if they carry no value, so callers
        // must cope with none.
        if (!info.hasValue()) {
            return std::nullopt;
        }
        return info.value().hwid.hwid;
    },
    { .name = "forgotPinDeviceIdProvider" });

std::optional<MemberRow> storedMember(state::ProviderContainer& container, const QString& userId)
{
    return container.read(storeRepositoryProvider)->member(userId);
}

ForgotPinPorts forgotPinPortsOf(state::ProviderContainer& container)
{
    // The port functions keep this bare address, so the container must outlive each copy of the
    // ports.
    state::ProviderContainer* c = &container;
    ForgotPinPorts ports;
    // The check is fetched once, here; the member lookup and the nudge go back to the container at
    // each call.
    ports.checkPassword = container.read(memberPasswordCheckProvider);
    ports.member = [c](const QString& userId) { return storedMember(*c, userId); };
    // Read when needed: the sync service may have started since the sheet opened.
    ports.nudgeSync = [c] {
        if (const staff::SyncNudge nudge = c->read(staff::staffSyncNudgeProvider))
            nudge();
    };
    return ports;
}

} // namespace tarlex::lock
