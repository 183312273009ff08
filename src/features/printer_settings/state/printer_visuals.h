#pragma once

// How every printer screen names, describes and draws printers, transports, groups,
// platforms and failures: pure functions from the printer records to catalogue texts and
// icons, so that the lists, the settings page, its cards and the print outcome notice all
// read the same.

#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printer_transport.h"
#include "services/print_service/print_outcome.h"
#include "ui/icons.h"

#include <QString>

#include <optional>

namespace tarlex::printing {

// The separator between two parts of a printer's line.
inline const QString kPartSeparator = QStringLiteral(" · ");

QString groupLabel(const AppLocalizations& l, PrinterGroup group);
// USB and serial both read as the USB group.
QString connectionLabel(const AppLocalizations& l, PrinterConnection connection);
QString groupHint(const AppLocalizations& l, PrinterGroup group, PrinterPlatform platform);
QString groupEmpty(const AppLocalizations& l, PrinterGroup group);
// The text of a failure kind; none reads like unknown: the general failure text.
QString failureText(const AppLocalizations& l, std::optional<PrinterFailureKind> kind);
QString groupFailureText(
    const AppLocalizations& l, PrinterGroup group, PrinterPlatform platform, std::optional<PrinterFailureKind> kind);
QString platformNote(const AppLocalizations& l, PrinterPlatform platform);

QString transportTitle(const AppLocalizations& l, const PrinterTransport& transport);
QString transportSubtitle(const AppLocalizations& l, const PrinterTransport& transport, PrinterPlatform platform);
// The second line of a list entry; none when the entry has one line.
std::optional<QString> entrySubtitle(
    const AppLocalizations& l, const PrinterTransport& transport, PrinterPlatform platform);
ui::TarlexIcon connectionIcon(PrinterConnection connection);
ui::TarlexIcon transportIcon(const PrinterTransport& transport);

QString savedPrinterTitle(const AppLocalizations& l, const SavedPrinter& printer);
QString savedPrinterSubtitle(const AppLocalizations& l, const SavedPrinter& printer);
ui::TarlexIcon savedPrinterIcon(const SavedPrinter& printer);

} // namespace tarlex::printing

namespace tarlex {

// The text of a job's result; a failure names its own kind (printing::failureText).
QString printOutcomeMessage(const AppLocalizations& l, const PrintResult& result);

} // namespace tarlex
