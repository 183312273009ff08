#pragma once

// The method channel "tarlex/customer-display" to the Android side of the app, with the
// standard method codec's values carried as QVariant (maps as QVariantMap, lists as
// QVariantList, integers as qlonglong). Nothing here is Android: a platform binding
// implements the interface, and without one every call reports the side as missing.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace tarlex::platform {

inline constexpr char kCustomerDisplayChannel[] = "tarlex/customer-display";

struct DisplayChannelReply {
    enum class Outcome {
        answered, // `value` holds the answer; an invalid QVariant is no answer
        missing, // no platform side listens on the channel
        platformError, // the platform side reported an error
    };
    Outcome outcome = Outcome::answered;
    QVariant value;
};

class DisplayMethodChannel {
public:
    virtual ~DisplayMethodChannel() = default;
    // Calls `method` with `argument` (invalid for none); `done` gets the reply once.
    virtual void invoke(const QString& method, const QVariant& argument, std::function<void(DisplayChannelReply)> done)
        = 0;
};

// The channel of a build without an Android side: every call is answered as missing.
std::shared_ptr<DisplayMethodChannel> missingDisplayChannel();

} // namespace tarlex::platform
