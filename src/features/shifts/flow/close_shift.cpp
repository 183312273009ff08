/*
 * Computes the drawer lines a closing has to count and stores the counts against them.
 * ShiftClosing fills a CloseRequest with its fixed till and currencies and the session of the
 * moment, then hands it to closeShiftWith. That function reads the shift, judges access, builds
 * the lines through closingLines and compares them with the ones the cashier saw, all before its
 * one write. A refusal leaves as an exception that carries the reason or the new lines.
 */
#include "features/shifts/flow/close_shift.h"

#include "data/repositories/currency_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/store_repository.h"
#include "features/shifts/state/shift_figures.h"
#include "services/print_service/print_service.h"

#include <algorithm>

namespace tarlex::shifts {

std::vector<CashExpectation> closingLines(ShiftRepository& shifts, StoreRepository& stores,
    CurrencyRepository& storeCurrencies, const QString& shiftId, const std::optional<QString>& terminalId,
    const std::vector<QString>& currencies)
{
    const std::optional<ShiftDetail> detail = shifts.shiftDetail(shiftId);
    if (!detail)
        throw StateError(QStringLiteral("Unbekannte Schicht ") + shiftId);
    const std::vector<ShiftPaymentRow> payments = shifts.paymentsForShift(shiftId);
    const DrawerExtras extras = drawerExtrasOf(shifts, shiftId, terminalId);
    const std::vector<CashExpectation> expected = expectedFor(payments, openingOf(detail->counts), currencies, extras);

    std::optional<QString> primary;
    // The store row decides the primary currency; the first code of `currencies` stands in only
    // when there is no store row.
    if (const std::optional<StoreRow> store = stores.currentStore())
        primary = store->primaryCurrencyCode;
    else if (!currencies.empty())
        primary = currencies.front();
    // Without a primary currency there is no store order to apply, so the expected lines go out as
    // they came.
    if (!primary)
        return expected;
    std::vector<CashExpectation> lines
        = drawerOf(expected, storeCurrencies.pricedCurrencies(*primary), *primary, currencies);
    // An expected currency that the store order lacks goes to the end, so its cash is not lost
    // from the count: lines EUR, USD with expected EUR, GBP give EUR, USD, GBP.
    for (const CashExpectation& e : expected) {
        const bool listed = std::any_of(lines.begin(), lines.end(),
            [&e](const CashExpectation& line) { return line.currencyCode == e.currencyCode; });
        if (!listed)
            lines.push_back(e);
    }
    return lines;
}

std::vector<ShiftCloseCount> closeShiftWith(
    ShiftRepository& shifts, StoreRepository& stores, CurrencyRepository& storeCurrencies, const CloseRequest& request)
{
    AppDatabase& app = shifts.context().app();
    // Reads, checks and write share this transaction, so the drawer that was compared is the one
    // the counts are stored for.
    return app.db().transaction([&] {
        const std::optional<ShiftDetail> detail = shifts.shiftDetail(request.shiftId);
        if (!detail)
            throw StateError(QStringLiteral("Unbekannte Schicht ") + request.shiftId);
        // The sheet's own check may be stale: another member signed in, or the shift moved on.
        if (const CloseBlock block = closeBlockOf(request.session, detail->shift, request.terminalId);
            block != CloseBlock::none)
            throw CloseRefused(block);
        // A count stands only against the drawer it was made for; a currency the cashier was
        // never shown must not be stored as counted 0. A line with nothing in it that the
        // sheet left out is no count to make.
        std::vector<CashExpectation> lines;
        for (CashExpectation& line :
            closingLines(shifts, stores, storeCurrencies, request.shiftId, request.terminalId, request.currencies)) {
            const bool shown = std::any_of(request.shownLines.begin(), request.shownLines.end(),
                [&line](const CashExpectation& s) { return s.currencyCode == line.currencyCode; });
            if (shown || line.hasMovement() || line.expectedMinor != 0)
                lines.push_back(std::move(line));
        }
        // The comparison covers order and number of lines too, so `shownLines` must keep the order
        // of closingLines. A shown currency that is no longer among the lines also ends here.
        if (lines != request.shownLines)
            throw DrawerChanged(std::move(lines));
        const std::vector<ShiftCloseCount> counts = closeCountsOf(lines, request.counted);
        std::optional<QString> note;
        // A note of blanks only is stored as no note.
        if (request.note) {
            const QString trimmed = request.note->trimmed();
            if (!trimmed.isEmpty())
                note = trimmed;
        }
        shifts.closeShift(request.shiftId, counts, note);
        return counts;
    });
}

ShiftClosing::ShiftClosing(
    ShiftPorts ports, QString shiftId, std::optional<QString> terminalId, std::vector<QString> currencies)
    : m_ports(std::move(ports))
    , m_shiftId(std::move(shiftId))
    , m_terminalId(std::move(terminalId))
    , m_currencies(std::move(currencies))
{
}

std::vector<ShiftCloseCount> ShiftClosing::close(
    const std::map<QString, int64_t>& counted, const QString& note, const std::vector<CashExpectation>& shown) const
{
    CloseRequest request;
    request.shiftId = m_shiftId;
    request.counted = counted;
    request.note = note;
    request.terminalId = m_terminalId;
    request.currencies = m_currencies;
    // Read on each call, not at construction, so a change of member while the sheet is up reaches
    // closeBlockOf.
    request.session = m_ports.session();
    request.shownLines = shown;
    return closeShiftWith(*m_ports.shifts, *m_ports.stores, *m_ports.currencies, request);
}

void ShiftClosing::printReport(std::function<void(PrintResult)> printed) const
{
    // Without a printer the callback runs before this method returns, so `printed` must hold a
    // function.
    if (!m_ports.printer) {
        printed(PrintResult::of(PrintOutcome::noPrinter));
        return;
    }
    m_ports.printer->printShiftReport(m_shiftId, std::move(printed));
}

} // namespace tarlex::shifts
