/*
 * Turns the shared printer visuals into the bare code points that icon labels and buttons take. A
 * connection or a transport goes straight to its counterpart in the printing namespace, while a
 * group is first matched to its connection. Nothing is stored, so the functions can be called in
 * any order.
 */
#include "features/printer_settings/add_printer/view/entry_texts.h"

#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/printing/printer_icons.h"

namespace tarlex::printer_settings::entry_texts {

using namespace tarlex::printing;

namespace {

// The keyboard of the typed-address tile.
constexpr char32_t kKeyboard = 0xE284;

} // namespace

char32_t connectionIcon(PrinterConnection connection)
{
    // The printing:: prefix is needed: without it the name would also find this function itself.
    return printing::connectionIcon(connection).codePoint;
}

char32_t groupIcon(PrinterGroup group)
{
    switch (group) {
    case PrinterGroup::usb:
        return printing::connectionIcon(PrinterConnection::usb).codePoint;
    case PrinterGroup::bluetooth:
        return printing::connectionIcon(PrinterConnection::bluetooth).codePoint;
    case PrinterGroup::ble:
        return printing::connectionIcon(PrinterConnection::ble).codePoint;
    case PrinterGroup::network:
        return printing::connectionIcon(PrinterConnection::network).codePoint;
    case PrinterGroup::system:
        return printing::connectionIcon(PrinterConnection::system).codePoint;
    }
    // Reached only by a value outside the enumerators above; leaving out a default case lets the
    // compiler warn about an unhandled new group.
    return printing::icons::printer.codePoint;
}

char32_t transportIcon(const PrinterTransport& transport)
{
    return printing::transportIcon(transport).codePoint;
}

char32_t a4Icon()
{
    return printing::icons::a4.codePoint;
}
char32_t receiptIcon()
{
    return ui::icons::receipt.codePoint;
}
char32_t manualIcon()
{
    return kKeyboard;
}
char32_t refreshIcon()
{
    return ui::icons::refresh.codePoint;
}

} // namespace tarlex::printer_settings::entry_texts
