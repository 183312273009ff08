#include "features/shifts/flow/close_shift.h"

#include "data/repositories/currency_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/store_repository.h"
#include "features/shifts/state/shift_figures.h"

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
    if (const std::optional<StoreRow> store = stores.currentStore())
        primary = store->primaryCurrencyCode;
    else if (!currencies.empty())
        primary = currencies.front();
    if (!primary)
        return expected;
    std::vector<CashExpectation> lines
        = drawerOf(expected, storeCurrencies.pricedCurrencies(*primary), *primary, currencies);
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
        if (lines != request.shownLines)
            throw DrawerChanged(std::move(lines));
        const std::vector<ShiftCloseCount> counts = closeCountsOf(lines, request.counted);
        std::optional<QString> note;
        if (request.note) {
            const QString trimmed = request.note->trimmed();
            if (!trimmed.isEmpty())
                note = trimmed;
        }
        shifts.closeShift(request.shiftId, counts, note);
        return counts;
    });
}

} // namespace tarlex::shifts
