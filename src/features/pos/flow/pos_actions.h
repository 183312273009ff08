#pragma once

// The till's actions: what the cashier's input does to the open sale. One owner, held by the
// till screen for its life, builds one object per concern in the order they call each other
// and holds the lifecycle (the busy flag, the autosaved cart's restore). Callers reach a
// concern through its accessor: `actions.payment().pay(...)`.
//
// Nothing here waits in a nested event loop: every operation that opens a dialog or starts
// a print goes on in a continuation (see TillContext). `paying` and `sendingTable` are the
// only guards against starting an operation twice.

#include "features/pos/flow/camera_scan_actions.h"
#include "features/pos/flow/cart_command_actions.h"
#include "features/pos/flow/code_entry_actions.h"
#include "features/pos/flow/discount_actions.h"
#include "features/pos/flow/kitchen_actions.h"
#include "features/pos/flow/line_actions.h"
#include "features/pos/flow/new_line_gate.h"
#include "features/pos/flow/payment_actions.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/flow/table_actions.h"
#include "features/pos/flow/till_context.h"

#include <memory>
#include <vector>

class QWidget;

namespace tarlex::pos {

class CartAutosave;

// The till screens that have started and not yet ended.
int liveTillScreens();

class PosActions final {
public:
    // `screen` is the till screen: dialogs open from it and the actions count as gone once it
    // is destroyed.
    PosActions(QWidget& screen, TillPorts ports, PosDialogs dialogs, PosNeighbours neighbours);
    ~PosActions();
    PosActions(const PosActions&) = delete;
    PosActions& operator=(const PosActions&) = delete;

    // Takes the busy flag and the autosave, restores the autosaved cart and reports how.
    void initActions();
    // Flushes the autosave and releases the busy flag once no till screen is left.
    void disposeActions();
    // True once the autosaved cart was restored (from construction until initActions).
    bool restored() const { return m_restored; }
    // Runs `then` once the autosaved cart was restored (at once when it was).
    void whenRestored(Done then);
    // The till is busy while a payment is open or the cart has lines.
    void syncBusy();

    // The screen, notices, focus and readers every concern shares.
    TillContext& context() { return m_till; }
    const TillContext& context() const { return m_till; }
    NewLineGate& newLines() { return m_gate; }
    DiscountActions& discounts() { return m_discounts; }
    LineActions& lines() { return m_lines; }
    CodeEntryActions& codes() { return m_codes; }
    const CodeEntryActions& codes() const { return m_codes; }
    CartCommandActions& cart() { return m_cart; }
    KitchenActions& kitchen() { return m_kitchen; }
    const KitchenActions& kitchen() const { return m_kitchen; }
    TableActions& tables() { return m_tables; }
    const TableActions& tables() const { return m_tables; }
    PaymentActions& payment() { return m_payment; }
    const PaymentActions& payment() const { return m_payment; }
    CameraScanActions& camera() { return m_camera; }

private:
    TillContext m_till;
    NewLineGate m_gate;
    DiscountActions m_discounts;
    LineActions m_lines;
    CodeEntryActions m_codes;
    CartCommandActions m_cart;
    KitchenActions m_kitchen;
    TableActions m_tables;
    PaymentActions m_payment;
    CameraScanActions m_camera;

    bool m_started = false;
    bool m_busyTaken = false;
    bool m_restored = true;
    std::vector<Done> m_whenRestored;
    std::shared_ptr<CartAutosave> m_autosave;
};

} // namespace tarlex::pos
