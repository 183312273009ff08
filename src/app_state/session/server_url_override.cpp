/*
 * Keeps an optional server address, stored as text under one settings key and published as state.
 * Both load() and save() pass the address through parseServerUrl(), so the same rules apply in
 * either direction. The state is empty until load() is called.
 */
#include "app_state/session/server_url_override.h"

#include "data/providers/data_providers.h"

#include <QStringList>

namespace tarlex::app {

namespace {

const QString kServerUrlKey = QStringLiteral("serverUrl");

bool isLoopbackHost(const QString& host)
{
    // QUrl::host() returns an IPv6 address without its brackets, hence the bare "::1".
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("::1"))
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    const QStringList parts = host.split(QLatin1Char('.'));
    // Short forms such as "127.1" are refused because they lack four parts.
    if (parts.size() != 4 || parts.front() != QStringLiteral("127"))
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255 || part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            // toInt() also accepts a sign, so "+1" passes the range test and is refused only here.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<QUrl> parseServerUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Text without a host, such as a bare path, is refused, as are a user name or password and a
    // fragment.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return url;
    if (scheme == QStringLiteral("http") && isLoopbackHost(url.host()))
        return url;
    return std::nullopt;
}

std::optional<QUrl> ServerUrlOverride::build(state::Ref&)
{
    return std::nullopt;
}

void ServerUrlOverride::load()
{
    const std::optional<QString> stored = ref().read(kvRepositoryProvider)->read(kServerUrlKey);
    // A stored text that fails the rules counts as no override.
    setState(stored ? parseServerUrl(*stored) : std::nullopt);
}

void ServerUrlOverride::save(const std::optional<QUrl>& url)
{
    // A refused address ends up like none at all: the key is written with no value and the state
    // is cleared.
    const std::optional<QUrl> accepted = url ? parseServerUrl(url->toString()) : std::nullopt;
    ref()
        .read(kvRepositoryProvider)
        ->write(kServerUrlKey, accepted ? std::optional(accepted->toString()) : std::nullopt);
    setState(accepted);
}

const state::NotifierProvider<ServerUrlOverride> serverUrlOverrideProvider({ .name = "serverUrlOverrideProvider" });

} // namespace tarlex::app
