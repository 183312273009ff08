// Starting a payment: the checks before the payment sheet opens (an open shift, the discount
// approval, the coupon, the table bill), the request the sheet settles, the customer display
// and what comes back from the sheet.

#include "data/providers/shift_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/payment_request.h"
#include "features/pos/state/table_bill_drafts.h"

#include <memory>

namespace tarlex::pos {

namespace {

// What one payment run keeps until the sheet has closed.
struct PayRun {
    // Stays empty until the sheet is about to open, and for the whole run when no customer display
    // is bound. Both helpers below cope with that.
    std::optional<DisplayPayment> display;
    // Holds one code: scanning A and then B on the success view leaves B. It is handled after the
    // sheet has closed, not while it is still up.
    std::optional<QString> nextCode;
    // This flag and billGone are set by the table callbacks in payTable. A walk-in run leaves both
    // false and reports the payment through onPaid instead.
    bool settled = false;
    bool billGone = false;

    // Several end paths may call this for the same run. The reset makes a second call do nothing,
    // so the display's close hook runs once.
    void closeDisplay()
    {
        if (display && display->close)
            display->close();
        display.reset();
    }
    // Leaves the display in place, since closeDisplay still has to close it when the sheet goes
    // away.
    void markPaid() const
    {
        if (display && display->paid)
            display->paid();
    }
};

} // namespace

bool PosActions::Impl::mayBook(const PosActions& a)
{
    return can(a, QStringLiteral("pos.checkout"));
}

// Asks for an open shift where the store uses shifts and passes the answer to done. With shifts
// off, done runs before this method returns, so callers must have their state ready before the
// call. If the till goes away while the dialog is up, done is not called at all.
void PosActions::Impl::shiftReady(PosActions& a, const PosSetup& setup, DoneBool done)
{
    if (!setup.store.shiftsEnabled || !a.m_neighbours.ensureOpenShift) {
        // Without a shift dialog bound the sale goes on with whatever shift is open.
        done(true);
        return;
    }
    a.m_neighbours.ensureOpenShift(a.m_screen.data(),
        live(a, [&a](const QString& text, ui::NoticeKind kind) { a.snack(text, std::nullopt, kind); }),
        runOnce<bool>([done = std::move(done), token = a.token()](bool ready) {
            // Once the till is gone nobody waits for the answer.
            if (!token.expired())
                done(ready);
        }));
}

std::optional<ShiftRow> PosActions::Impl::openShift(
    PosActions& a, const PosSetup& setup, const app_state::SessionUser& user)
{
    const std::shared_ptr<ShiftRepository> shifts = a.m_container.read(shiftRepositoryProvider);
    // A till with a terminal id looks for the shift of that terminal, whoever is signed in.
    // Without one, the shift is looked up by the user instead. An empty result is allowed: the
    // sale then carries no shift id.
    if (setup.terminalId)
        return shifts->currentOpenShift(setup.terminalId);
    return shifts->currentOpenShift(std::nullopt, user.userId);
}

// Runs a walk-in payment as a chain of callbacks: shift, discount approval, coupon, sheet. A cart
// on a table goes to payTable instead. Each step may wait for a dialog, so the next one reads
// setup, user and cart anew rather than trusting what was read here.
void PosActions::pay(bool canCheckout, bool exact, const QString& method, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    // m_paying is set below before the first step that can wait, so a second tap on the pay key
    // ends here instead of starting another run.
    if (m_paying || !canCheckout) {
        finish();
        return;
    }
    const std::optional<PosSetup> setup = Impl::setup(*this);
    const std::optional<app_state::SessionUser> user = Impl::user(*this);
    const PosCartPtr cart = Impl::cart(*this);
    // The bill does not contain these lines yet, so no payment starts. Plain cash sends them as a
    // round; "debt" or an exact payment just finishes. m_paying has not been set at this point, so
    // there is nothing to undo.
    if (cart->tableId && !cart->lines.empty()) {
        // Paying a table with unsent lines goes through sendAndPay; the plain pay key sends.
        if (method == QStringLiteral("cash") && !exact)
            sendToTable(false, [finish](bool) { finish(); });
        else
            finish();
        return;
    }
    // An empty cart is fine for a table, because what is owed is on the stored bill. For a walk-in
    // sale it means there is nothing to pay.
    if (!setup || !user || (!cart->tableId && cart->lines.empty())) {
        finish();
        return;
    }
    // From here on the till counts as busy. Every way out that leaves the till on screen has to go
    // through guardedEnd, or the pay key stays blocked.
    m_paying = true;
    syncBusy();
    changed();
    dropKeyboard();

    // Shared, because the sheet's callbacks use it long after this method has returned.
    auto run = std::make_shared<PayRun>();
    // Always afterwards, also when a step stopped: the display closes, the till is idle
    // again and a code scanned on the success view starts the next sale.
    auto end = runOnce<>(Impl::live(*this, [this, run, finish] {
        run->closeDisplay();
        m_paying = false;
        syncBusy();
        changed();
        // The code is taken before anything else runs, and the till is already idle when
        // handleCode gets it. The caller's done then goes along with the code instead of being
        // called here.
        const std::optional<QString> next = std::exchange(run->nextCode, std::nullopt);
        if (m_desktop)
            focusSearch();
        if (next)
            handleCode(*next, false, false, 1, finish);
        else
            finish();
    }));
    // The one exit for the steps below. The token is tested first, because mounted() may not be
    // called on an object that is gone. In that case the display is still closed through the
    // shared run, but neither the flags nor done are touched. Calling it twice does no harm, as
    // end runs once.
    auto guardedEnd = [this, run, end, finish, token = token()] {
        if (token.expired() || !mounted()) {
            run->closeDisplay();
            return;
        }
        end();
    };

    // payTable makes its own PayRun for the display and the scanned code; the run made here stays
    // empty on this path and only serves guardedEnd.
    if (cart->tableId) {
        try {
            Impl::payTable(*this, exact, method, guardedEnd);
        } catch (...) {
            guardedEnd();
            throw;
        }
        return;
    }

    // Credit has to be switched on for "debt" to be taken over. With credit off, or with any other
    // method text, the sheet starts on cash.
    const QString startMethod
        = method == QStringLiteral("debt") && setup->creditEnabled() ? QStringLiteral("debt") : QStringLiteral("cash");
    auto openSheet = [this, run, guardedEnd, exact, startMethod](const std::optional<QString>& shiftId) {
        const std::optional<PosSetup> now = Impl::setup(*this);
        const std::optional<app_state::SessionUser> member = Impl::user(*this);
        const PosCartPtr current = Impl::cart(*this);
        // The cart may have been emptied while the shift or approval dialog was open, so the check
        // from the start of pay is repeated.
        if (!now || !member || current->lines.empty()) {
            guardedEnd();
            return;
        }
        // Opened only now, after every check has passed, so that a stopped run shows the customer
        // nothing.
        if (m_neighbours.openDisplayPayment)
            run->display = m_neighbours.openDisplayPayment(current, now->tax());
        PaymentRequest request {};
        request.setup = *now;
        request.cart = current;
        request.user = *member;
        request.shiftId = shiftId;
        request.method = startMethod;
        request.exact = exact;
        request.channel = Impl::channel(*this);
        // The display is told first, because that works through the shared run even when the till
        // is gone. The kitchen send needs the till and uses the cart that was paid, not the one on
        // screen, which may already belong to the next sale.
        request.onPaid = [this, run, token = token()](const SaleResult& result, const PosCartPtr& paid) {
            run->markPaid();
            if (token.expired() || !mounted() || !paid)
                return;
            KitchenSendOptions options {};
            options.fulfillment = paid->fulfillment;
            options.invoiceNumber = result.invoiceNumber;
            options.quietIfEmpty = true;
            options.quietSuccess = true;
            kitchenSend(paid, true, options);
        };
        request.onPrintKitchenPending = Impl::live(*this, [this] { printKitchenPending(); });
        request.onNextCode = [run](const QString& code) { run->nextCode = code; };
        try {
            // The result is not needed when the sheet closes: what follows a payment was done in
            // onPaid, and paid or cancelled runs end the same way.
            m_dialogs.showPaymentSheet(
                m_screen.data(), std::move(request), [guardedEnd](std::optional<SaleResult>) { guardedEnd(); });
        } catch (...) {
            // No close callback can be counted on if the sheet failed to open, so the run is ended
            // here before the error goes on.
            guardedEnd();
            throw;
        }
    };

    try {
        Impl::shiftReady(*this, *setup, [this, guardedEnd, openSheet](bool ready) {
            if (!ready || !mounted()) {
                guardedEnd();
                return;
            }
            const std::optional<PosSetup> s = Impl::setup(*this);
            const std::optional<app_state::SessionUser> member = Impl::user(*this);
            if (!s || !member) {
                guardedEnd();
                return;
            }
            // No open shift does not stop the sale; the id simply stays empty.
            std::optional<QString> shiftId {};
            if (const std::optional<ShiftRow> shift = Impl::openShift(*this, *s, *member))
                shiftId = shift->id;
            Impl::discountGate(*this, Impl::cart(*this), s->tax(), [this, guardedEnd, openSheet, shiftId](bool ok) {
                if (!ok || !mounted()) {
                    guardedEnd();
                    return;
                }
                // The coupon is checked last, right before the sheet opens, because time may have
                // passed in the approval dialog. A coupon that no longer holds ends the run.
                const std::optional<PosSetup> again = Impl::setup(*this);
                if (!again || !Impl::couponStillValid(*this, *again) || !mounted()) {
                    guardedEnd();
                    return;
                }
                openSheet(shiftId);
            });
        });
    } catch (...) {
        // Catches what is thrown while the chain still runs inside this call. An error from the
        // sheet has already ended the run by then, and this second call changes nothing.
        guardedEnd();
        throw;
    }
}

// Settles the stored bill of the cart's table. The caller has already marked the till as paying
// and clears that in done. done is called without a null check, and may come a second time after
// an exception, so it has to be a real function that tolerates repeats; both callers wrap it in
// runOnce.
void PosActions::Impl::payTable(PosActions& a, bool exact, const QString& method, Done done)
{
    if (cloud(a) && a.m_neighbours.refreshTables)
        a.m_neighbours.refreshTables();
    const PosCartPtr cart = Impl::cart(a);
    const std::optional<PosSetup> setup = Impl::setup(a);
    if (!cart->tableId || !setup) {
        done();
        return;
    }
    const QString tableId = *cart->tableId;
    const std::shared_ptr<TableBillRepository> bills = a.m_container.read(tableBillRepositoryProvider);
    const std::optional<TableBill> bill = bills->bill(tableId);
    // A table without a bill has nothing to pay, so the run ends without a message.
    if (!bill || !a.mounted()) {
        done();
        return;
    }
    if (!bills->canSettleHere(*bill)) {
        a.snack(texts(a).tablesSettleOnWeb(), std::nullopt, ui::NoticeKind::warning);
        done();
        return;
    }
    const QString label = a.tableLabel(tableId);
    // Worked out once and used for the approval, the display and the sheet, so all three count
    // with the same tax even if the setup changes in between.
    const PosTax billTax = billTaxOf(*setup);
    shiftReady(a, *setup, [&a, done, tableId, label, billTax, exact, method](bool ready) {
        if (!ready || !a.mounted()) {
            done();
            return;
        }
        const std::optional<PosSetup> s = Impl::setup(a);
        const std::optional<app_state::SessionUser> member = Impl::user(a);
        if (!s || !member) {
            done();
            return;
        }
        std::optional<QString> shiftId {};
        if (const std::optional<ShiftRow> shift = openShift(a, *s, *member))
            shiftId = shift->id;
        const std::shared_ptr<TableBillRepository> repo = a.m_container.read(tableBillRepositoryProvider);
        // The approval looks at a cart built from the bill, since the cart on screen holds no
        // lines when a table is paid.
        const PosCartPtr gateCart = tableBillCart(repo->bill(tableId), *Impl::cart(a), billTax);
        discountGate(a, gateCart, billTax, [&a, done, tableId, label, billTax, exact, method, shiftId](bool ok) {
            if (!ok || !a.mounted()) {
                done();
                return;
            }
            const std::optional<PosSetup> now = Impl::setup(a);
            const std::optional<app_state::SessionUser> cashier = Impl::user(a);
            if (!now || !cashier) {
                done();
                return;
            }
            const std::shared_ptr<TableBillRepository> tables = a.m_container.read(tableBillRepositoryProvider);
            // Read again after the approval, as the bill may have changed or been closed
            // meanwhile. The amount on the sheet comes from this reading.
            const std::optional<TableBill> current = tables->bill(tableId);
            if (!current) {
                done();
                return;
            }
            const PosCartPtr billCart = tableBillCart(current, *Impl::cart(a), billTax);
            auto run = std::make_shared<PayRun>();
            if (a.m_neighbours.openDisplayPayment)
                run->display = a.m_neighbours.openDisplayPayment(billCart, billTax);
            PaymentRequest request {};
            request.setup = *now;
            request.cart = billCart;
            request.user = *cashier;
            request.shiftId = shiftId;
            request.method = method == QStringLiteral("debt") && now->creditEnabled() ? QStringLiteral("debt")
                                                                                      : QStringLiteral("cash");
            request.exact = exact;
            request.channel = channel(a);
            TablePayment table {};
            table.tableId = tableId;
            // Taken from the same reading as billCart, so the rounds named here match the amount
            // shown. A round sent later is not part of this payment.
            table.roundIds = current->roundIds();
            table.tax = billTax;
            table.onSettled = [run] {
                run->settled = true;
                run->markPaid();
            };
            table.onBillGone = [run] { run->billGone = true; };
            request.table = std::move(table);
            request.onPrintKitchenPending = live(a, [&a] { a.printKitchenPending(); });
            request.onNextCode = [run](const QString& code) { run->nextCode = code; };
            auto after = [&a, run, done, tableId, label, token = a.token()](std::optional<SaleResult>) {
                // Comes before the check on the till, so the display does not stay open when the
                // till has gone.
                run->closeDisplay();
                if (token.expired() || !a.mounted())
                    return;
                // A settled bill wins over a bill that was gone. If neither flag is set, the sheet
                // was closed without paying and no message appears.
                if (run->settled) {
                    a.snack(texts(a).posTablesPaid(label), std::nullopt, ui::NoticeKind::success);
                } else if (run->billGone) {
                    // The cart leaves the table only if it is still on it; it may have been moved
                    // to another one meanwhile.
                    if (Impl::cart(a)->tableId == tableId)
                        controller(a).setTable(std::nullopt);
                    a.snack(texts(a).posTablesAlreadyPaid(label), std::nullopt, ui::NoticeKind::warning);
                }
                if (const std::optional<QString> next = std::exchange(run->nextCode, std::nullopt))
                    a.handleCode(*next, false, false, 1, done);
                else
                    done();
            };
            try {
                a.m_dialogs.showPaymentSheet(
                    a.m_screen.data(), std::move(request), runOnce<std::optional<SaleResult>>(after));
            } catch (...) {
                // The callers cannot reach this run, so its display has to be closed here.
                run->closeDisplay();
                throw;
            }
        });
    });
}

// Stores the unsent lines as a round and then pays the whole bill. Without a table or without
// lines it does nothing; a table with no unsent lines is paid through pay.
void PosActions::sendAndPay(bool canCheckout, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    const PosCartPtr cart = Impl::cart(*this);
    if (m_paying || !canCheckout || !cart->tableId || cart->lines.empty()) {
        finish();
        return;
    }
    const QString tableId = *cart->tableId;
    sendToTable(false, Impl::live(*this, [this, tableId, finish](bool sent) {
        if (!sent) {
            finish();
            return;
        }
        // Sending may take a while. If the cart has moved to another table since, paying would
        // settle a bill the cashier did not ask for.
        if (!Impl::setup(*this) || !Impl::user(*this) || Impl::cart(*this)->tableId != tableId) {
            finish();
            return;
        }
        // Set only after the round went through, so a failed send leaves the pay key free.
        m_paying = true;
        syncBusy();
        changed();
        dropKeyboard();
        // Needs no display handling, because payTable closes the display it opened.
        auto end = runOnce<>([this, finish, token = token()] {
            if (token.expired() || !mounted())
                return;
            m_paying = false;
            syncBusy();
            changed();
            if (m_desktop)
                focusSearch();
            finish();
        });
        try {
            Impl::payTable(*this, false, QStringLiteral("cash"), end);
        } catch (...) {
            end();
            throw;
        }
    }));
}

// Shows the status of the open shift, or offers to open one if there is none. It uses the same
// lookup as a payment, so both mean the same shift.
void PosActions::shiftTap()
{
    const std::optional<PosSetup> setup = Impl::setup(*this);
    const std::optional<app_state::SessionUser> user = Impl::user(*this);
    if (!setup || !user)
        return;
    dropKeyboard();
    const std::optional<ShiftRow> shift = Impl::openShift(*this, *setup, *user);
    if (!mounted())
        return;
    if (!shift) {
        if (m_neighbours.ensureOpenShift)
            m_neighbours.ensureOpenShift(m_screen.data(),
                Impl::live(
                    *this, [this](const QString& text, ui::NoticeKind kind) { snack(text, std::nullopt, kind); }),
                [](bool) {});
        return;
    }
    if (m_neighbours.showShiftStatusSheet)
        m_neighbours.showShiftStatusSheet(m_screen.data(), shift->id);
}

} // namespace tarlex::pos
