/*
 * Turns failed account operations and refused deletions into localised sentences. An exception
 * pointer is first unpacked into a DeviceApiException; its error name is looked at before its
 * kind, and what is not recognised gets the general failure text. Deletions have a function of
 * their own that handles their special cases and then falls back to the common one.
 */
#include "services/account/account_texts.h"

#include "core/format/datetime.h"
#include "data/cloud/device_api_exception.h"
#include "l10n/gen/app_localizations.h"

#include <algorithm>

namespace tarlex {

namespace {

// An exception_ptr can only be inspected by rethrowing it. The caught exception is copied into the
// caller's holder, so the returned pointer is valid as long as the holder lives. It is null
// without an error and for other exception types.
const DeviceApiException* apiError(std::exception_ptr error, std::optional<DeviceApiException>& holder)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const DeviceApiException& e) {
        holder = e;
    } catch (...) {
    }
    return holder ? &*holder : nullptr;
}

} // namespace

QString accountErrorText(const AppLocalizations& l, std::exception_ptr error)
{
    std::optional<DeviceApiException> holder;
    const DeviceApiException* e = apiError(error, holder);
    if (!e)
        return l.accountFailed();
    // The two names are more exact than the kinds, so they are tested first; after the switch they
    // would never be reached.
    if (e->error() == QStringLiteral("invalid_credentials"))
        return l.accountWrongPassword();
    if (e->error() == QStringLiteral("weak_password"))
        return l.onboardingPasswordTooShort(8);
    switch (e->kind()) {
    case DeviceApiErrorKind::rateLimited:
        return l.accountRate();
    case DeviceApiErrorKind::network:
    case DeviceApiErrorKind::timeout:
        return l.accountOffline();
    case DeviceApiErrorKind::forbidden:
        return l.accountNoAccount();
    case DeviceApiErrorKind::validation: {
        QString message;
        // Only the first detail counts. Its message is tested for being a string before it is
        // taken, since a conversion from another type would throw; without a usable message the
        // general text is returned.
        if (!e->details().empty()) {
            const auto& detail = e->details().front();
            if (detail.contains("message") && detail["message"].is_string())
                message = QString::fromStdString(detail["message"].get<std::string>());
        }
        if (message == QLatin1String("nameRequired"))
            return l.accountNameRequired();
        if (message == QLatin1String("phoneInvalid"))
            return l.accountPhoneInvalid();
        if (message == QLatin1String("emailInvalid"))
            return l.onboardingEmailInvalid();
        if (message == QLatin1String("emailSame"))
            return l.accountEmailSame();
        return l.accountFailed();
    }
    default:
        return l.accountFailed();
    }
}

QString accountDeleteErrorText(const AppLocalizations& l, std::exception_ptr error)
{
    std::optional<DeviceApiException> holder;
    if (const DeviceApiException* e = apiError(error, holder)) {
        if (e->kind() == DeviceApiErrorKind::rateLimited) {
            const int64_t seconds = e->retryAfter() ? e->retryAfter()->count() : 60;
            // Rounded up to whole minutes and held between 1 and 60: 61 seconds give (61 + 59) /
            // 60 = 2, 0 seconds are raised to 1 and 7200 seconds are cut to 60.
            const int minutes = static_cast<int>(std::clamp<int64_t>((seconds + 59) / 60, 1, 60));
            return l.accountDeleteRateWait(minutes);
        }
        if (e->kind() == DeviceApiErrorKind::revoked || e->kind() == DeviceApiErrorKind::notRegistered)
            return l.accountDeleteSignedOut();
    }
    return accountErrorText(l, error);
}

std::optional<QString> accountDeleteCodeText(const AppLocalizations& l, const AccountDeleteResult& result)
{
    if (const auto* recent = std::get_if<AccountDeleteRecentChange>(&result))
        return accountDeleteRecentChangeText(l, recent->until);
    if (std::holds_alternative<AccountDeleteCodeExpired>(result))
        return l.deleteCodeExpired();
    if (const auto* wrong = std::get_if<AccountDeleteCodeWrong>(&result))
        return l.deleteCodeWrong(static_cast<int>(wrong->attemptsLeft));
    if (const auto* required = std::get_if<AccountDeleteCodeRequired>(&result)) {
        // Both conditions are needed: with sent false and 40 seconds left until a resend there is
        // no text, with 0 seconds there is.
        if (!required->sent && required->resendInSeconds == 0)
            return l.deleteCodeNotSent();
    }
    return std::nullopt;
}

QString accountDeleteRecentChangeText(const AppLocalizations& l, const std::optional<QDateTime>& until)
{
    const QDateTime day = until ? *until : QDateTime::currentDateTime().addSecs(1209600);
    // Converted to local time before the day is taken: 23:30 UTC is already the next day at two
    // hours ahead.
    return l.deleteCodeRecentChange(formatDay(QVariant(day.toLocalTime()), l.localeName()));
}

} // namespace tarlex
