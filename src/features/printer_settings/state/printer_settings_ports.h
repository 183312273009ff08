#pragma once

// What the printer settings page's flow needs from the program: the settings store the saved
// printers live in, the print service for a test page and the station printer for a test
// ticket. Made from the provider container when a change or a print starts; tests hand in
// their own.

#include <memory>

namespace tarlex {
class KvRepository;
class PrintService;
class StationTicketPrinter;
} // namespace tarlex

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::printer_settings {

struct PrinterSettingsPorts {
    std::shared_ptr<KvRepository> kv;
    std::shared_ptr<PrintService> print;
    std::shared_ptr<StationTicketPrinter> stations;
};

PrinterSettingsPorts printerSettingsPorts(state::ProviderContainer& container);

} // namespace tarlex::printer_settings
