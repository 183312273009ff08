/*
 * Provides the two functions that open the add printer sheet; both convert the store's receipt
 * width in the same way and differ only in whether pick hooks are passed along.
 */
#include "features/printer_settings/add_printer/view/add_printer_opener.h"

#include "features/printer_settings/face/add_printer_sheet.h"

#include <limits>

namespace tarlex::printer_settings {

namespace {

// A stored width beyond any paper is no store width at all.
std::optional<int> paperWidthOf(std::optional<int64_t> storeReceiptWidthMm)
{
    // The bounds are checked before the cast because int can be narrower than int64_t: 80 stays
    // 80, while 0, -5 and 3000000000 give no width.
    if (storeReceiptWidthMm && *storeReceiptWidthMm > 0 && *storeReceiptWidthMm <= std::numeric_limits<int>::max())
        return int(*storeReceiptWidthMm);
    return std::nullopt;
}

} // namespace

// The provider's value is itself a function, so reading it opens nothing; the sheet appears when
// the caller invokes it.
const state::Provider<AddPrinterOpener> addPrinterOpenerProvider(
    [](state::Ref&) -> AddPrinterOpener {
        return [](QWidget* context, std::optional<int64_t> storeReceiptWidthMm, AddPrinterDone done) {
            showAddPrinterSheet(context, paperWidthOf(storeReceiptWidthMm), std::move(done));
        };
    },
    { .name = "addPrinterOpenerProvider" });

const state::Provider<HookedPrinterOpener> hookedPrinterOpenerProvider(
    [](state::Ref&) -> HookedPrinterOpener {
        return [](QWidget* context, std::optional<int64_t> storeReceiptWidthMm, PrinterPickHooks hooks,
                   AddPrinterDone done) {
            showAddPrinterSheet(context, paperWidthOf(storeReceiptWidthMm), std::move(done), std::move(hooks));
        };
    },
    { .name = "hookedPrinterOpenerProvider" });

} // namespace tarlex::printer_settings
