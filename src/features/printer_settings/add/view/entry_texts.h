#pragma once

// How the add printer flow's lists name, describe and draw transports and groups.

#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_transport.h"

#include <QString>

#include <optional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::printer_settings::entry_texts {

QString groupLabel(const AppLocalizations& l, printing::PrinterGroup group);
QString groupHint(const AppLocalizations& l, printing::PrinterGroup group, printing::PrinterPlatform platform);
QString groupEmpty(const AppLocalizations& l, printing::PrinterGroup group);
QString groupFailureText(const AppLocalizations& l, printing::PrinterGroup group, printing::PrinterPlatform platform,
    std::optional<printing::PrinterFailureKind> kind);
char32_t groupIcon(printing::PrinterGroup group);
char32_t connectionIcon(printing::PrinterConnection connection);

QString transportTitle(const AppLocalizations& l, const printing::PrinterTransport& transport);
QString transportSubtitle(
    const AppLocalizations& l, const printing::PrinterTransport& transport, printing::PrinterPlatform platform);
std::optional<QString> entrySubtitle(
    const AppLocalizations& l, const printing::PrinterTransport& transport, printing::PrinterPlatform platform);
char32_t transportIcon(const printing::PrinterTransport& transport);

// Icons of the flow's own tiles.
char32_t a4Icon();
char32_t receiptIcon();
char32_t manualIcon();
char32_t refreshIcon();

} // namespace tarlex::printer_settings::entry_texts
