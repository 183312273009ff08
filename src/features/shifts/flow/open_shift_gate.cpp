/*
 * Answers whether a sale may go on under an open shift and, if needed, leads through opening one.
 * A request sits in one program-wide slot from ensureOpenShiftWith until finish, which frees the
 * slot and answers whoever waits. runRequest settles the cases that need no sheet at once;
 * otherwise the sheet's callback carries the request on to openWithFloats. The answer can
 * therefore come before ensureOpenShiftWith returns or much later.
 */
#include "features/shifts/flow/open_shift_gate.h"

#include "app_state/session/app_session.h"
#include "core/back_office/shift.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/store_repository.h"
#include "features/shifts/state/shift_access.h"

#include <QLoggingCategory>

#include <algorithm>
#include <memory>

namespace tarlex::shifts {

namespace {

Q_LOGGING_CATEGORY(lcShiftGate, "tarlex.shifts.gate")

// The one request in progress: the screen that started it and whoever waits for its answer.
struct PendingRequest {
    // Turns null when the screen is destroyed; that stops notices for it and lets a new request
    // take the slot.
    QPointer<QObject> context;
    std::vector<std::function<void(bool)>> waiting;
};

std::shared_ptr<PendingRequest>& pendingSlot()
{
    static std::shared_ptr<PendingRequest> slot;
    return slot;
}

void finish(const std::shared_ptr<PendingRequest>& request, bool open)
{
    // A request whose screen has gone may have been replaced in the slot by a newer one, which its
    // late answer must not clear.
    if (pendingSlot() == request)
        pendingSlot().reset();
    // The slot is free and the list moved out before the callbacks run, so a callback may start a
    // new request, and finishing twice answers nobody twice.
    const std::vector<std::function<void(bool)>> waiting = std::move(request->waiting);
    for (const std::function<void(bool)>& done : waiting) {
        if (done)
            done(open);
    }
}

struct GateInputs {
    app_state::SessionUser user;
    std::optional<QString> terminalId;
    std::shared_ptr<ShiftRepository> shifts;
};

bool openCheck(const GateInputs& in)
{
    return openShiftHere(*in.shifts, in.terminalId, in.terminalId ? std::nullopt : std::optional(in.user.userId))
        .has_value();
}

// The primary currency, then the foreign priced ones; and the store's other currencies.
std::pair<std::vector<QString>, std::vector<QString>> sheetCurrencies(
    CurrencyRepository& currencies, const StoreRow& store)
{
    const QString& primary = store.primaryCurrencyCode;
    std::vector<QString> counted = drawerCurrencies(currencies.pricedCurrencies(primary), primary);
    std::vector<QString> extra;
    for (const StoreCurrencyInfo& info : currencies.storeCurrencies()) {
        const QString& code = info.storeCurrency.currencyCode;
        // Checked against both lists, so no code is offered twice: counted EUR, USD and store
        // currencies EUR, USD, CHF leave CHF as extra.
        if (std::find(counted.begin(), counted.end(), code) == counted.end()
            && std::find(extra.begin(), extra.end(), code) == extra.end())
            extra.push_back(code);
    }
    return { std::move(counted), std::move(extra) };
}

// Runs when the sheet completes, with the till and member taken at the start of the request; the
// shift is opened for that member even if the session has changed since.
void openWithFloats(const std::shared_ptr<PendingRequest>& request, const GateInputs& in, const GatePorts& ports,
    const OpeningFloats& floats)
{
    try {
        // Another window or device may have opened this till's shift while the sheet was up.
        if (openCheck(in)) {
            // The typed floats are dropped and no notice is shown, as this request opened nothing.
            finish(request, true);
            return;
        }
        in.shifts->openShift(floats, in.terminalId, in.user.userId);
    } catch (const std::exception& error) {
        qCWarning(lcShiftGate) << "shift not opened:" << error.what();
        // Only the notice depends on the screen; the waiting callbacks get their answer either
        // way.
        if (request->context && ports.notify)
            ports.notify(ports.failedText, ui::NoticeKind::error);
        finish(request, false);
        return;
    }
    if (request->context && ports.notify)
        ports.notify(ports.openedText, ui::NoticeKind::success);
    finish(request, true);
}

void runRequest(const std::shared_ptr<PendingRequest>& request, const ShiftPorts& shifts, const GatePorts& ports)
{
    const app_state::AppSession session = shifts.session();
    if (!session.user) {
        finish(request, false);
        return;
    }
    GateInputs in { *session.user, shifts.terminalId(), shifts.shifts };
    const std::shared_ptr<StoreRepository> stores = shifts.stores;
    bool open = false;
    try {
        open = openCheck(in);
    } catch (const std::exception& error) {
        // Nothing to count against: no sale goes on without a shift that can be read.
        qCWarning(lcShiftGate) << "open shift not read:" << error.what();
        finish(request, false);
        return;
    }
    // An open shift answers true whatever the member's rights. Without one, a member lacking the
    // permission gets false and no sheet.
    if (open || !session.can(kShiftPermission)) {
        finish(request, open);
        return;
    }
    const std::optional<StoreRow> store = stores->currentStore();
    if (!store || !request->context || !ports.showSheet) {
        finish(request, false);
        return;
    }
    auto [counted, extra] = sheetCurrencies(*shifts.currencies, *store);
    // The callback holds copies of its own, because it outlives this call when the sheet answers
    // later.
    ports.showSheet(std::move(counted), std::move(extra), [request, in, ports](std::optional<OpeningFloats> floats) {
        if (!floats) {
            finish(request, false);
            return;
        }
        openWithFloats(request, in, ports, *floats);
    });
}

} // namespace

std::optional<ShiftRow> openShiftHere(
    ShiftRepository& shifts, const std::optional<QString>& terminalId, const std::optional<QString>& userId)
{
    // A till id decides alone: when that till has no open shift, the member's own shift elsewhere
    // is not looked for.
    if (terminalId)
        return shifts.currentOpenShift(terminalId);
    if (userId)
        return shifts.currentOpenShift(std::nullopt, userId);
    return std::nullopt;
}

bool openShiftRequestPending()
{
    return pendingSlot() && pendingSlot()->context;
}

void ensureOpenShiftWith(QObject* context, ShiftPorts shifts, GatePorts ports, std::function<void(bool)> done)
{
    if (const std::shared_ptr<PendingRequest>& running = pendingSlot(); running && running->context) {
        running->waiting.push_back(std::move(done));
        return;
    }
    auto request = std::make_shared<PendingRequest>();
    request->context = context;
    request->waiting.push_back(std::move(done));
    // Must be set before runRequest, which may finish at once; set afterwards, an already answered
    // request would block the slot.
    pendingSlot() = request;
    try {
        runRequest(request, shifts, ports);
    } catch (...) {
        // Failures before the sheet end the request; the slot is free again.
        if (pendingSlot() == request)
            pendingSlot().reset();
        throw;
    }
}

} // namespace tarlex::shifts
