#pragma once

// The write of a shift's closing: inside one transaction it checks again that the member may
// close the shift here, recomputes the drawer from the database, refuses when that differs
// from what the cashier counted against, and stores one count per currency.

#include "app_state/session/app_session.h"
#include "core/back_office/shift.h"
#include "core/errors.h"
#include "data/db/table_rules/shift_close.h"
#include "features/shifts/state/shift_access.h"
#include "features/shifts/state/shift_ports.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {
class ShiftRepository;
class CurrencyRepository;
class StoreRepository;
}

namespace tarlex::shifts {

// The member may not close the shift here (any more).
class CloseRefused : public TarlexError {
public:
    explicit CloseRefused(CloseBlock block)
        : TarlexError(QStringLiteral("Schicht kann hier nicht geschlossen werden: ") + closeBlockText(block))
        , m_block(block)
    {
    }
    CloseBlock block() const { return m_block; }

private:
    CloseBlock m_block;
};

// The drawer changed after the count was shown (cash came in meanwhile); nothing is stored.
class DrawerChanged : public TarlexError {
public:
    explicit DrawerChanged(std::vector<CashExpectation> lines)
        : TarlexError(QStringLiteral("Die Kasse hat sich seit dem Zählen geändert"))
        , m_lines(std::move(lines))
    {
    }
    const std::vector<CashExpectation>& lines() const { return m_lines; }

private:
    std::vector<CashExpectation> m_lines;
};

struct CloseRequest {
    QString shiftId;
    std::map<QString, int64_t> counted; // currency -> counted minor units
    std::optional<QString> note;
    std::optional<QString> terminalId; // this device's till
    std::vector<QString> currencies; // the store's codes, primary first
    app_state::AppSession session;
    std::vector<CashExpectation> shownLines; // the drawer the cashier counted against
};

// The drawer lines a closing counts: the drawer currencies in store order, then any expected
// line the store order lacks.
std::vector<CashExpectation> closingLines(ShiftRepository& shifts, StoreRepository& stores,
    CurrencyRepository& storeCurrencies, const QString& shiftId, const std::optional<QString>& terminalId,
    const std::vector<QString>& currencies);

// Closes and yields the stored counts. Throws StateError "Unbekannte Schicht <id>" (or the
// repository's errors), CloseRefused and DrawerChanged; nothing is stored then.
std::vector<ShiftCloseCount> closeShiftWith(
    ShiftRepository& shifts, StoreRepository& stores, CurrencyRepository& storeCurrencies, const CloseRequest& request);

// Closing one shift from this device: the close of the sheet's count for this till and the
// member signed in when it runs, and the print of the shift's report afterwards.
class ShiftClosing {
public:
    // `currencies` are the store's codes, primary first.
    ShiftClosing(ShiftPorts ports, QString shiftId, std::optional<QString> terminalId, std::vector<QString> currencies);

    // As closeShiftWith, against the drawer the cashier counted against.
    std::vector<ShiftCloseCount> close(const std::map<QString, int64_t>& counted, const QString& note,
        const std::vector<CashExpectation>& shown) const;
    // `printed` gets noPrinter when the program prints nothing.
    void printReport(std::function<void(PrintResult)> printed) const;

private:
    ShiftPorts m_ports;
    QString m_shiftId;
    std::optional<QString> m_terminalId;
    std::vector<QString> m_currencies;
};

} // namespace tarlex::shifts
