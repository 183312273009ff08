#pragma once

// What the account screens say when an account operation fails or the server refuses a
// deletion.

#include "data/cloud/account_records.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace tarlex {

class AppLocalizations;

QString accountErrorText(const AppLocalizations& l, std::exception_ptr error);
// accountErrorText, with the wait of too many attempts and a signed-out device of its own.
QString accountDeleteErrorText(const AppLocalizations& l, std::exception_ptr error);
// None for a deletion, and for a code that went out (or will shortly).
std::optional<QString> accountDeleteCodeText(const AppLocalizations& l, const AccountDeleteResult& result);
// Without a day: fourteen days from now.
QString accountDeleteRecentChangeText(const AppLocalizations& l, const std::optional<QDateTime>& until);

} // namespace tarlex
