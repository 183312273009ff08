/*
 * Turns typed or stored text into a normalised server address and keeps the user's choice of
 * server. Everything that enters the override, from load or from save, passes through
 * parseServerUrl, so the state holds either an accepted address or none. Until load has run the
 * override is none, and serverBaseUrlProvider then yields the built-in address.
 */
#include "data/cloud/server_url.h"

#include "data/providers/kv_repository_provider.h"

#include <QStringList>

#ifndef TARLEX_CLOUD_HOST
#define TARLEX_CLOUD_HOST "api.tarlex.app"
#endif

namespace tarlex {

namespace {

const QString kServerUrlKey = QStringLiteral("serverUrl");

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("::1"))
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.front() != QStringLiteral("127"))
        return false;
    for (const QString& part : parts) {
        // Splitting keeps empty parts, so two dots in a row are caught here. At most three digits
        // also means toInt below cannot overflow.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

std::optional<QUrl> parseServerUrl(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return std::nullopt;
    }
    // Without a scheme, "localhost:8080" would be read as a scheme named localhost, so https is
    // put in front before parsing.
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("https://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    if (scheme == QStringLiteral("http") && !isLoopbackHost(host))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Built up from the checked parts alone, which is what drops query and fragment. Port 443 is
    // dropped for https but kept for http, so equal addresses compare equal in save.
    QUrl result;
    result.setScheme(scheme);
    result.setHost(host);
    const int defaultPort = scheme == QStringLiteral("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        result.setPort(url.port());
    result.setPath(path);
    return result;
}

bool isPlainHttpToOtherHost(const QUrl& url)
{
    return url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 && !isLoopbackHost(url.host());
}

QString displayServerUrl(const QUrl& url)
{
    const QString text = url.toString();
    const QString prefix = QStringLiteral("https://");
    // The shortened text can be typed back in, since parseServerUrl adds https again; an http
    // address must keep its scheme for the same reason.
    if (url.scheme() == QStringLiteral("https") && text.startsWith(prefix))
        return text.mid(prefix.size());
    return text;
}

QUrl builtInServerUrl()
{
    return QUrl(QStringLiteral("https://") + QStringLiteral(TARLEX_CLOUD_HOST));
}

std::optional<QUrl> ServerUrlOverride::build(state::Ref&)
{
    return std::nullopt;
}

void ServerUrlOverride::load()
{
    const std::optional<QString> stored = ref().read(kvRepositoryProvider)->read(kServerUrlKey);
    // Stored text meets the same rules as typed text, so an unusable entry counts as none.
    setState(stored ? parseServerUrl(*stored) : std::nullopt);
}

void ServerUrlOverride::save(const std::optional<QUrl>& url)
{
    std::optional<QUrl> accepted = url ? parseServerUrl(url->toString()) : std::nullopt;
    if (accepted && *accepted == builtInServerUrl())
        accepted.reset();
    // The store is written before the state changes, so if the write throws, watchers keep the old
    // address.
    ref()
        .read(kvRepositoryProvider)
        ->write(kServerUrlKey, accepted ? std::optional(accepted->toString()) : std::nullopt);
    setState(accepted);
}

const state::NotifierProvider<ServerUrlOverride> serverUrlOverrideProvider(
    state::ProviderOptions { .name = "serverUrlOverrideProvider" });

const state::Provider<QUrl> serverBaseUrlProvider(
    [](state::Ref& ref) {
        const std::optional<QUrl> chosen = ref.watch(serverUrlOverrideProvider);
        return chosen ? *chosen : builtInServerUrl();
    },
    { .name = "serverBaseUrlProvider" });

} // namespace tarlex
