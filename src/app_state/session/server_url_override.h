#pragma once

// The server address chosen on this device instead of the built-in one, kept under the
// key-value key "serverUrl". An address read from the store is used only when it is https,
// or plain http to a loopback host (tests): anything else could send the device's credential
// in the clear or to a host nobody chose on purpose.

#include "core/state/notifier_provider.h"

#include <QUrl>

#include <optional>

namespace tarlex::app {

// The address, when acceptable: https with a host, or http to localhost / 127.0.0.0/8 / ::1;
// no user info, no fragment.
std::optional<QUrl> parseServerUrl(const QString& text);

class ServerUrlOverride final : public state::Notifier<std::optional<QUrl>> {
public:
    std::optional<QUrl> build(state::Ref& ref) override;
    // Reads "serverUrl"; none when missing or unacceptable.
    void load();
    // Stores the address (only an acceptable one) or returns to the default.
    void save(const std::optional<QUrl>& url);
};

extern const state::NotifierProvider<ServerUrlOverride> serverUrlOverrideProvider;

} // namespace tarlex::app
