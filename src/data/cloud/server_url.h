#pragma once

// The address of the cloud service: the built-in endpoint, or the one chosen on this device
// instead, kept under the key-value key "serverUrl". Every cloud client takes its base address
// from serverBaseUrlProvider. An address is used only when it is https, or plain http to a
// loopback host (tests and a server on this machine): anything else could send the device's
// credential in the clear or to a host nobody chose on purpose.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tarlex {

// The typed or stored text as a server address, or none when it is not usable. A text without
// "://" is taken as https; the result has the lower-case scheme and host, the port only when
// one other than the scheme's default was written, the path without trailing "/", and no user
// info, query or fragment.
std::optional<QUrl> parseServerUrl(const QString& text);

// Plain http goes only to a loopback host (127.0.0.0/8, ::1, localhost); every other address
// the clients contact must be https.
bool isPlainHttpToOtherHost(const QUrl& url);

// The address for the user: an https address without its "https://", any other whole.
QString displayServerUrl(const QUrl& url);

// The cloud service's own address (https, empty path).
QUrl builtInServerUrl();

class ServerUrlOverride final : public state::Notifier<std::optional<QUrl>> {
public:
    std::optional<QUrl> build(state::Ref& ref) override;
    // Reads "serverUrl"; none when missing or not usable.
    void load();
    // Stores a usable address; none, the built-in endpoint or an unusable address deletes the
    // key and returns to the built-in endpoint.
    void save(const std::optional<QUrl>& url);
};

extern const state::NotifierProvider<ServerUrlOverride> serverUrlOverrideProvider;

// The override when set, else the built-in endpoint; watchers are rebuilt when it changes.
extern const state::Provider<QUrl> serverBaseUrlProvider;

} // namespace tarlex
