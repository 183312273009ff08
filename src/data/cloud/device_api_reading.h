#pragma once

// Reading a successful answer of the cloud API client into an endpoint's record, shared by
// the sources of the endpoints.

#include "data/cloud/device_api.h"

#include <utility>

namespace tarlex::device_api_reading {

// A success whose body lacks what the endpoint needs.
inline DeviceApiException unreadable(const nlohmann::ordered_json& body)
{
    return DeviceApiException(DeviceApiErrorKind::unexpected, 200, QStringLiteral("unexpected"), std::nullopt, {},
        std::nullopt, std::nullopt, body);
}

// Passes failures on and hands a success's body to `read`, which gives the record or a failure.
template <class T, class Read> DeviceApiDone reading(DeviceApiCallback<T> done, Read read)
{
    return [done = std::move(done), read = std::move(read)](const DeviceApiResult& result) {
        if (!done)
            return;
        if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
            done(DeviceApiAnswer<T>(std::in_place_index<1>, *failure));
            return;
        }
        done(read(std::get<nlohmann::ordered_json>(result)));
    };
}

} // namespace tarlex::device_api_reading
