/*
 * Provides the function that opens the add-printer sheet, turning the stored 64-bit receipt width
 * into the optional int the sheet takes.
 */
#include "features/common/add_printer/view/add_printer_opener.h"

#include "features/common/add_printer/view/add_printer_sheet.h"

#include <limits>

namespace tarlex::printer_settings {

const state::Provider<AddPrinterOpener> addPrinterOpenerProvider(
    [](state::Ref&) -> AddPrinterOpener {
        return [](QWidget* context, std::optional<int64_t> storeReceiptWidthMm, AddPrinterDone done) {
            // A stored width beyond any paper is no store width at all.
            std::optional<int> width;
            // Checked in 64 bits before narrowing: 80 passes as 80, while 0, a negative value or
            // 2147483648 leaves the width empty.
            if (storeReceiptWidthMm && *storeReceiptWidthMm > 0
                && *storeReceiptWidthMm <= std::numeric_limits<int>::max())
                width = int(*storeReceiptWidthMm);
            showAddPrinterSheet(context, width, std::move(done));
        };
    },
    { .name = "addPrinterOpenerProvider" });

} // namespace tarlex::printer_settings
