#pragma once

#include "core/settings/kv_watch.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

namespace tarlex {

// The key-value entry that holds the support contact written from an update manifest.
inline constexpr char kSupportContactKey[] = "platform.support";

// Host of the WhatsApp click-to-chat endpoint (a build setting).
inline constexpr char kWhatsAppChatHost[] = "wa.me";

// The vendor's support numbers, both in E.164 form ("+", a digit 1-9, 6 to 14 more digits).
struct SupportContact {
    QString phoneE164;
    QString whatsappE164;

    // The built-in contact used when none is stored (a build setting).
    static SupportContact defaultContact();

    // A map with a valid "phoneE164" and, optionally, "whatsappE164" (the phone when
    // missing or null); anything else gives none.
    static std::optional<SupportContact> tryParse(const nlohmann::ordered_json& value);
    // None for no text, the empty text, a text that is not JSON or not a valid contact.
    static std::optional<SupportContact> decode(const std::optional<QString>& text);

    nlohmann::ordered_json toJson() const;
    QString encode() const;

    // The WhatsApp number without "+".
    QString whatsappDigits() const;
    // https://<chat host>/<digits>?text=<message, form-encoded>.
    QUrl whatsappUri(const QString& message) const;

    bool operator==(const SupportContact&) const = default;
};

// An Iraqi mobile number as "+964 7xx xxx xxxx", another +964 number as "+964 " and its
// digits, anything else unchanged.
QString displaySupportPhone(const QString& e164);

// Follows "platform.support" through the key-value watch: equal texts in a row are
// dropped, each text is decoded and an unusable or absent one gives the default contact.
// current() is the latest contact (the default until the first value arrives).
class SupportContactFeed {
public:
    using Listener = std::function<void(const SupportContact&)>;

    explicit SupportContactFeed(KvWatch& store, Listener listener = {});
    SupportContactFeed(const SupportContactFeed&) = delete;
    SupportContactFeed& operator=(const SupportContactFeed&) = delete;

    const SupportContact& current() const { return m_current; }
    // Ends the watch; no further contacts arrive.
    void stop() { m_subscription.cancel(); }

private:
    void receive(const std::optional<QString>& text);

    Listener m_listener;
    SupportContact m_current;
    bool m_seen = false;
    std::optional<QString> m_lastText;
    Subscription m_subscription;
};

} // namespace tarlex
