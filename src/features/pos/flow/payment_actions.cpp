/*
 * Takes the till from the pay key to the closed payment sheet through a chain of callbacks:
 * guards, open shift, discount approval, coupon, then a PaymentRequest and the flow that settles
 * it. Walk-in sales and table bills branch early but share the shift step, the request and
 * showPayment. Setup, user and cart are read again after the steps that may wait, since they can
 * change meanwhile. m_paying is raised before the chain starts, and a way out that misses the end
 * callback would leave the till busy.
 */
#include "features/pos/flow/payment_actions.h"

#include "app_state/router/routes.h"
#include "features/pos/flow/code_entry_actions.h"
#include "features/pos/flow/discount_actions.h"
#include "features/pos/flow/kitchen_actions.h"
#include "features/pos/flow/payment_flow.h"
#include "features/pos/flow/table_actions.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/table_bill_drafts.h"

#include <utility>

namespace tarlex::pos {

// Held by shared_ptr in the callbacks of one run, so it lives as long as the last of them. The
// table callbacks write settled and billGone, and afterTableSheet reads them once the sheet has
// closed.
struct PaymentActions::PayRun {
    std::optional<DisplayPayment> display;
    std::optional<QString> nextCode;
    bool settled = false;
    bool billGone = false;

    void closeDisplay()
    {
        if (display && display->close)
            display->close();
        // The reset lets a second call do nothing, as when an error path and the sheet's closing
        // both come here.
        display.reset();
    }
    void markPaid() const
    {
        if (display && display->paid)
            display->paid();
    }
};

namespace {

// The method the sheet starts with: on the customer's account only where credit sales are on.
QString startMethodFor(const QString& method, const PosSetup& setup)
{
    // Nothing is rejected here: "debt" with credit switched off becomes "cash", and so does a
    // method this function does not know.
    return method == QStringLiteral("debt") && setup.creditEnabled() ? QStringLiteral("debt") : QStringLiteral("cash");
}

} // namespace

PaymentActions::PaymentActions(TillContext& till, DiscountActions& discounts, TableActions& tables,
    KitchenActions& kitchen, CodeEntryActions& codes)
    : m_till(till)
    , m_discounts(discounts)
    , m_tables(tables)
    , m_kitchen(kitchen)
    , m_codes(codes)
{
}

void PaymentActions::setPaying(bool paying)
{
    // The flag changes before changed() is raised, so whoever redraws on it reads the new
    // paying().
    m_paying = paying;
    m_till.syncBusy(m_paying);
    m_till.changed();
}

// ---- The steps every payment passes ----

void PaymentActions::shiftReady(const PosSetup& setup, DoneBool done)
{
    if (!setup.store.shiftsEnabled || !m_till.neighbours().ensureOpenShift) {
        // Without a shift dialog bound the sale goes on with whatever shift is open.
        done(true);
        return;
    }
    // The answer goes through runOnce because done carries the payment chain on: a second answer
    // would start the next step twice.
    m_till.neighbours().ensureOpenShift(m_till.screen(),
        m_till.live([this](const QString& text, ui::NoticeKind kind) { m_till.snack(text, std::nullopt, kind); }),
        runOnce<bool>([done = std::move(done), token = m_till.token()](bool ready) {
            // Once the till is gone nobody waits for the answer.
            if (!token.expired())
                done(ready);
        }));
}

void PaymentActions::readyShift(const PosSetup& setup, ShiftReady then, Done stop)
{
    // If the till goes away while the shift dialog is open, shiftReady drops the answer and
    // neither callback runs. No customer display has been opened at this point of the chain, so
    // none is left behind.
    shiftReady(setup, [this, then = std::move(then), stop = std::move(stop)](bool ready) {
        if (!ready || !m_till.mounted()) {
            stop();
            return;
        }
        // The setup passed in decides whether a shift is needed; what follows uses the state after
        // the dialog, which may have been open for a while.
        const std::optional<PosSetup> s = m_till.setup();
        const std::optional<app_state::SessionUser> member = m_till.user();
        if (!s || !member) {
            stop();
            return;
        }
        // Stays empty when no open shift is found, for instance where shiftReady let the sale
        // through without a dialog. `then` still runs, and the sale is booked without a shift id.
        std::optional<QString> shiftId {};
        if (const std::optional<ShiftRow> shift = m_till.openShift(*s, *member))
            shiftId = shift->id;
        then(shiftId);
    });
}

PaymentRequest PaymentActions::request(const PosSetup& setup, const PosCartPtr& cart,
    const app_state::SessionUser& user, const std::optional<QString>& shiftId, const QString& method, bool exact,
    const std::shared_ptr<PayRun>& run)
{
    PaymentRequest request {};
    request.setup = setup;
    request.cart = cart;
    request.user = user;
    request.shiftId = shiftId;
    request.method = method;
    request.exact = exact;
    request.channel = m_till.channel();
    request.onPrintKitchenPending = m_till.live([this] { m_kitchen.printKitchenPending(); });
    // Captures the run and not the till. A later code replaces an earlier one, and it is acted on
    // after the sheet has closed.
    request.onNextCode = [run](const QString& code) { run->nextCode = code; };
    // Left empty without the right or without a router, and PaymentFlow::openPrinterSettings then
    // does nothing. The router function is copied, so the callback does not reach back into the
    // till.
    if (m_till.can(QStringLiteral("device.manage")) && m_till.neighbours().go) {
        request.openPrinterSettings
            = [go = m_till.neighbours().go] { go(app_state::Routes::settingsPrinter().toString()); };
    }
    return request;
}

Done PaymentActions::paymentEnd(const std::shared_ptr<PayRun>& run, Done finish)
{
    // The inner part is limited to one run because several exits share it: a stopped step, the
    // sheet's closing and the catch block in pay() can each call it.
    auto end = runOnce<>(m_till.live([this, run, finish] {
        run->closeDisplay();
        // Drops the till's own reference to the flow. A booking handed to the writer holds another
        // one, so its answer still arrives.
        m_payment.reset();
        setPaying(false);
        // Taken out of the run and handled after the till is idle again, since the code belongs to
        // the next sale and must not meet the payment that has just ended.
        const std::optional<QString> next = std::exchange(run->nextCode, std::nullopt);
        if (m_till.desktop())
            m_till.focusSearch();
        // With a code waiting, finish is handed along with it and not called here, so the caller
        // is answered through one of the two branches.
        if (next)
            m_codes.handleCode(*next, false, false, 1, finish);
        else
            finishWith(finish);
    }));
    return [this, run, end, token = m_till.token()] {
        // The token is tested first: once it has expired, m_till must not be touched. The display
        // belongs to the run, so it can be closed even then.
        if (token.expired() || !m_till.mounted()) {
            run->closeDisplay();
            return;
        }
        end();
    };
}

// ---- The walk-in sale ----

void PaymentActions::pay(bool canCheckout, bool exact, const QString& method, Done done)
{
    auto finish = [done] { finishWith(done); };
    if (m_paying || !canCheckout) {
        finish();
        return;
    }
    if (const std::function<bool()>& booking = m_till.ports().payment.tillCartBooking; booking && booking()) {
        // The sale confirmed before a lock is still being booked: a payment now would pay its
        // lines again. Once it answers, what was added since is paid on its own.
        m_till.snack(m_till.texts().posBooking(), std::nullopt, ui::NoticeKind::info);
        finish();
        return;
    }
    const std::optional<PosSetup> setup = m_till.setup();
    const std::optional<app_state::SessionUser> user = m_till.user();
    const PosCartPtr cart = m_till.cart();
    // With open lines on a table, "cash" without exact sends them to the table; exact cash or
    // "debt" ends at once, and nothing is sent or paid.
    if (cart->tableId && !cart->lines.empty()) {
        // Paying a table with unsent lines goes through sendAndPay; the plain pay key sends.
        if (method == QStringLiteral("cash") && !exact)
            m_tables.sendToTable(false, [finish](bool) { finish(); });
        else
            finish();
        return;
    }
    // An empty cart stops a walk-in sale but not a table: a cart with a tableId and no lines is
    // how a table's bill gets paid.
    if (!setup || !user || (!cart->tableId && cart->lines.empty())) {
        finish();
        return;
    }
    setPaying(true);
    m_till.dropKeyboard();
    auto run = std::make_shared<PayRun>();
    const Done end = paymentEnd(run, finish);
    // A throw during the direct part of the chain still makes the till idle before it travels on
    // to the caller.
    try {
        if (cart->tableId) {
            payTable(exact, method, end);
            return;
        }
        const QString startMethod = startMethodFor(method, *setup);
        readyShift(
            *setup,
            [this, run, end, exact, startMethod](const std::optional<QString>& shiftId) {
                checkSale(end, [this, run, end, exact, startMethod, shiftId] {
                    openSaleSheet(run, end, exact, startMethod, shiftId);
                });
            },
            end);
    } catch (...) {
        end();
        throw;
    }
}

void PaymentActions::checkSale(Done end, Done open)
{
    const std::optional<PosSetup> s = m_till.setup();
    if (!s) {
        end();
        return;
    }
    // `open` runs when both the approval and the coupon pass; each other answer leads to `end`, so
    // the till does not stay busy after a refusal.
    m_discounts.discountGate(m_till.cart(), s->tax(), [this, end, open](bool ok) {
        if (!ok || !m_till.mounted()) {
            end();
            return;
        }
        // The approval may have waited for somebody, so the coupon is checked against the setup as
        // it is now and not the one read above.
        const std::optional<PosSetup> again = m_till.setup();
        if (!again || !m_discounts.couponStillValid(*again) || !m_till.mounted()) {
            end();
            return;
        }
        open();
    });
}

void PaymentActions::openSaleSheet(const std::shared_ptr<PayRun>& run, Done end, bool exact, const QString& method,
    const std::optional<QString>& shiftId)
{
    const std::optional<PosSetup> now = m_till.setup();
    const std::optional<app_state::SessionUser> member = m_till.user();
    const PosCartPtr current = m_till.cart();
    // The lines may have been removed during the shift or approval step, and then there is nothing
    // left to pay.
    if (!now || !member || current->lines.empty()) {
        end();
        return;
    }
    // The customer display and the request start from the same cart and the same setup, so both
    // begin with the same total.
    if (m_till.neighbours().openDisplayPayment)
        run->display = m_till.neighbours().openDisplayPayment(current, now->tax());
    PaymentRequest sale = request(*now, current, *member, shiftId, method, exact, run);
    sale.onPaid = [this, run, token = m_till.token()](const SaleResult& result, const PosCartPtr& paid) {
        // Marking the display comes before the token test because it needs only the run: a booking
        // that answers after the till has gone can still tell an open display. The kitchen send
        // needs the till and is skipped then.
        run->markPaid();
        if (token.expired() || !m_till.mounted() || !paid)
            return;
        KitchenSendOptions options {};
        options.fulfillment = paid->fulfillment;
        options.invoiceNumber = result.invoiceNumber;
        options.quietIfEmpty = true;
        options.quietSuccess = true;
        m_kitchen.kitchenSend(paid, true, options);
    };
    try {
        showPayment(std::move(sale), [end](std::optional<SaleResult>) { end(); });
    } catch (...) {
        end();
        throw;
    }
}

void PaymentActions::showPayment(PaymentRequest request, PosDone<SaleResult> closed)
{
    // A second call would replace the payment held here, so callers must already have raised
    // m_paying. The pointer is set first because the sheet is handed it.
    m_payment = startTillPayment(m_till.ports().payment, std::move(request));
    m_till.dialogs().showPaymentSheet(m_till.screen(), m_payment, std::move(closed));
}

// ---- The table's bill ----

void PaymentActions::payTable(bool exact, const QString& method, Done done)
{
    if (m_till.cloud() && m_till.neighbours().refreshTables)
        m_till.neighbours().refreshTables();
    const PosCartPtr cart = m_till.cart();
    const std::optional<PosSetup> setup = m_till.setup();
    if (!cart->tableId || !setup) {
        done();
        return;
    }
    const QString tableId = *cart->tableId;
    const TillTablePorts& tables = m_till.ports().tables;
    const std::optional<TableBill> bill = tables.bill(tableId);
    if (!bill || !m_till.mounted()) {
        done();
        return;
    }
    // Asked before the shift step, so that the cashier does not open a shift for a bill this till
    // may not settle.
    if (!tables.settlesHere(*bill)) {
        m_till.snack(m_till.texts().tablesSettleOnWeb(), std::nullopt, ui::NoticeKind::warning);
        done();
        return;
    }
    const QString label = m_till.tableLabel(tableId);
    // Fixed once and carried through the approval, the display, the request and the TablePayment,
    // so that they count the bill with the same tax.
    const PosTax billTax = billTaxOf(*setup);
    readyShift(
        *setup,
        [this, done, tableId, label, billTax, exact, method](const std::optional<QString>& shiftId) {
            // The bill is read again after the shift step, as rounds may have been added while the
            // dialog was open; the approval has to judge the bill as it stands now.
            const PosCartPtr gateCart = tableBillCart(m_till.ports().tables.bill(tableId), *m_till.cart(), billTax);
            m_discounts.discountGate(
                gateCart, billTax, [this, done, tableId, label, billTax, exact, method, shiftId](bool ok) {
                    if (!ok || !m_till.mounted()) {
                        done();
                        return;
                    }
                    openTableSheet(tableId, label, billTax, exact, method, shiftId, done);
                });
        },
        done);
}

void PaymentActions::openTableSheet(const QString& tableId, const QString& label, const PosTax& billTax, bool exact,
    const QString& method, const std::optional<QString>& shiftId, Done done)
{
    const std::optional<PosSetup> now = m_till.setup();
    const std::optional<app_state::SessionUser> cashier = m_till.user();
    if (!now || !cashier) {
        done();
        return;
    }
    const std::optional<TableBill> current = m_till.ports().tables.bill(tableId);
    // The bill can go away during the approval. The run then ends through done, without a message.
    if (!current) {
        done();
        return;
    }
    const PosCartPtr billCart = tableBillCart(current, *m_till.cart(), billTax);
    // A run of its own. The one made in pay() knows neither this display nor this scanned code, so
    // this function and afterTableSheet have to close the one and handle the other.
    auto run = std::make_shared<PayRun>();
    if (m_till.neighbours().openDisplayPayment)
        run->display = m_till.neighbours().openDisplayPayment(billCart, billTax);
    PaymentRequest bill = request(*now, billCart, *cashier, shiftId, startMethodFor(method, *now), exact, run);
    TablePayment table {};
    table.tableId = tableId;
    // The round ids come from the same bill as billCart above. The settlement draft is built from
    // both, so they must describe the same state.
    table.roundIds = current->roundIds();
    table.tax = billTax;
    // Both table callbacks touch the run alone, because the answer of a booking may come after the
    // till has gone.
    table.onSettled = [run] {
        run->settled = true;
        run->markPaid();
    };
    table.onBillGone = [run] { run->billGone = true; };
    bill.table = std::move(table);
    auto after = [this, run, done, tableId, label, token = m_till.token()](std::optional<SaleResult>) {
        run->closeDisplay();
        if (token.expired() || !m_till.mounted())
            return;
        afterTableSheet(run, tableId, label, done);
    };
    try {
        showPayment(std::move(bill), runOnce<std::optional<SaleResult>>(after));
    } catch (...) {
        // The display is closed here since the caller's end callback has no hold on this run.
        run->closeDisplay();
        throw;
    }
}

void PaymentActions::afterTableSheet(
    const std::shared_ptr<PayRun>& run, const QString& tableId, const QString& label, Done done)
{
    if (run->settled) {
        m_till.snack(m_till.texts().posTablesPaid(label), std::nullopt, ui::NoticeKind::success);
    } else if (run->billGone) {
        // The cart lets go of the table only if it still points to it; the cashier may have moved
        // to another table meanwhile, and that choice must stay.
        if (m_till.cart()->tableId == tableId)
            m_till.controller().setTable(std::nullopt);
        m_till.snack(m_till.texts().posTablesAlreadyPaid(label), std::nullopt, ui::NoticeKind::warning);
    }
    // done goes along with the code when there is one, so either branch brings the caller's end
    // callback.
    if (const std::optional<QString> next = std::exchange(run->nextCode, std::nullopt))
        m_codes.handleCode(*next, false, false, 1, done);
    else
        done();
}

void PaymentActions::sendAndPay(bool canCheckout, Done done)
{
    auto finish = [done] { finishWith(done); };
    const PosCartPtr cart = m_till.cart();
    if (m_paying || !canCheckout || !cart->tableId || cart->lines.empty()) {
        finish();
        return;
    }
    const QString tableId = *cart->tableId;
    // The send comes first because the bill is what gets paid: lines still in the cart are not
    // part of it.
    m_tables.sendToTable(false, m_till.live([this, tableId, finish](bool sent) {
        // payTable takes the table from the cart, so a cashier who switched tables during the send
        // would otherwise be shown another table's bill.
        if (!sent || !m_till.setup() || !m_till.user() || m_till.cart()->tableId != tableId) {
            finish();
            return;
        }
        setPaying(true);
        m_till.dropKeyboard();
        // There is no run to close here, unlike in paymentEnd: openTableSheet closes the display
        // it opened.
        auto end = runOnce<>([this, finish, token = m_till.token()] {
            if (token.expired() || !m_till.mounted())
                return;
            setPaying(false);
            if (m_till.desktop())
                m_till.focusSearch();
            finish();
        });
        try {
            payTable(false, QStringLiteral("cash"), end);
        } catch (...) {
            end();
            throw;
        }
    }));
}

void PaymentActions::shiftTap()
{
    const std::optional<PosSetup> setup = m_till.setup();
    const std::optional<app_state::SessionUser> user = m_till.user();
    if (!setup || !user)
        return;
    m_till.dropKeyboard();
    const std::optional<ShiftRow> shift = m_till.openShift(*setup, *user);
    if (!m_till.mounted())
        return;
    // Without an open shift the button offers to open one, and the answer is ignored because no
    // payment waits for it.
    if (!shift) {
        if (m_till.neighbours().ensureOpenShift)
            m_till.neighbours().ensureOpenShift(m_till.screen(),
                m_till.live(
                    [this](const QString& text, ui::NoticeKind kind) { m_till.snack(text, std::nullopt, kind); }),
                [](bool) {});
        return;
    }
    if (m_till.neighbours().showShiftStatusSheet)
        m_till.neighbours().showShiftStatusSheet(m_till.screen(), shift->id);
}

} // namespace tarlex::pos
