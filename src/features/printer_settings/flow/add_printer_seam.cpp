#include "features/printer_settings/flow/add_printer_seam.h"

namespace tarlex::printer_settings {

// Until the add printer flow registers its sheet here, opening it adds nothing.
const state::Provider<AddPrinterOpener> addPrinterOpenerProvider(
    [](state::Ref&) -> AddPrinterOpener {
        return [](QWidget*, std::optional<int64_t>, AddPrinterDone done) {
            if (done) {
                done(std::nullopt);
            }
        };
    },
    { .name = "addPrinterOpenerProvider" });

} // namespace tarlex::printer_settings
