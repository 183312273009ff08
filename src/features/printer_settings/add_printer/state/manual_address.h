#pragma once

// The check of a typed network printer address: a host the printer settings accept and a
// port from 1 to 65535. Nothing typed goes anywhere before it passed.

#include <QString>

#include <optional>

namespace tarlex::printer_settings {

struct ManualAddress {
    QString host; // trimmed
    int port = 0;

    friend bool operator==(const ManualAddress&, const ManualAddress&) = default;
};

struct ManualAddressCheck {
    bool hostInvalid = false;
    bool portInvalid = false;
    std::optional<ManualAddress> address; // set only when both are valid
};

// The port field takes digits only, at most 5.
QString portFieldText(const QString& typed);
ManualAddressCheck checkManualAddress(const QString& hostText, const QString& portText);

} // namespace tarlex::printer_settings
