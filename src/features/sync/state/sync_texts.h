#pragma once

// What the sync screen says about a refused record: its title, an optional detail line, the
// sentence for the server's reason, and the icon and counted label of an outbox kind. Values
// that must read left to right inside a right-to-left sentence (invoice numbers, rate pairs,
// currency codes, amounts, table names) stand between U+2066 and U+2069.

#include "data/sync/sync_issues.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

#include <optional>

namespace tarlex::sync_screen {

// U+2066 + text + U+2069.
QString ltrIsolate(const QString& text);

QString syncIssueTitle(const AppLocalizations& l, const SyncIssue& issue, const std::optional<QString>& timeZone);
std::optional<QString> syncIssueDetail(const AppLocalizations& l, const SyncIssue& issue);
QString syncReasonText(const AppLocalizations& l, const SyncIssue& issue);
char32_t syncKindIcon(const QString& kind);
QString syncKindCount(const AppLocalizations& l, const QString& kind, int64_t count);

} // namespace tarlex::sync_screen
