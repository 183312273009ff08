/*
 * Supplies the default answers of the printing roles and the rule for printing after a sale.
 * Defaults that cannot print still report, through a zero timer, so the callback runs after the
 * call has returned. The kitchen default asks for a printer first and only then passes the job on.
 */
#include "services/print_service/print_service.h"

#include "services/print_service/print_delivery.h"

#include <QTimer>

namespace tarlex {

using namespace printing;

QString AfterSalePlan::toString() const
{
    auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("AfterSalePlan(print: ") + flag(print) + QStringLiteral(", kickDrawer: ") + flag(kickDrawer)
        + QLatin1Char(')');
}

size_t qHash(const AfterSalePlan& plan, size_t seed) noexcept
{
    // Packs both flags into 0 to 3, so the four plans stay distinct: print without the drawer
    // gives 2.
    return ::qHash((plan.print ? 2u : 0u) | (plan.kickDrawer ? 1u : 0u), seed);
}

void PrintService::printTableBill(const QString&, PrintResultDone done)
{
    if (done)
        QTimer::singleShot(0, [done] { done(PrintResult::failedWith(std::nullopt)); });
}

void PrintService::reprintReceipt(const QString& orderId, const std::optional<ReadReceipt>&, PrintResultDone done)
{
    printReceipt(orderId, true, std::move(done));
}

void PrintService::printReceiptThroughDialog(const QString&, PrintResultDone done)
{
    if (done)
        QTimer::singleShot(0, [done] { done(PrintResult::failedWith(PrinterFailureKind::unsupported)); });
}

AfterSalePlan planAfterSale(const SavedPrinter& printer, bool tookCash)
{
    // The pulse needs all three conditions, while printing depends on autoPrint alone.
    return AfterSalePlan { printer.autoPrint, tookCash && printer.canOpenDrawer() && printer.openDrawer };
}

void KitchenTicketPrinter::printOnKitchenPrinter(const QString& tableId, const QString& roundId, KitchenPrintDone done)
{
    bool present = false;
    try {
        present = hasKitchenPrinter();
    } catch (...) {
        logPrintFailure(QStringLiteral("Drucken: "), std::current_exception());
    }
    if (!present) {
        // None means nothing was attempted, as distinct from a failed result.
        if (done)
            QTimer::singleShot(0, [done] { done(std::nullopt); });
        return;
    }
    printKitchenTicket(tableId, roundId, [done](PrintResult result) {
        if (done)
            done(result);
    });
}

} // namespace tarlex
