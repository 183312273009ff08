#pragma once

// The till's side of the customer display: the payment phase that the till's pay action
// sets, the one state the customer should see (made again whenever the cart, the payment,
// the settings, the store, the language or the signed-in member change), and the wiring that
// opens, moves and closes the display and hands it every new state.

#include "core/catalog/unit_text.h"
#include "core/pos/customer_display.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <optional>

namespace tarlex::pos {
struct PosSetup;
}

namespace tarlex::customer_display {

// The sale being paid: the cart and tax as they were when the payment began.
struct DisplayPayment {
    pos::PosCartPtr cart;
    pos::PosTax tax;
    bool paid = false;
    friend bool operator==(const DisplayPayment&, const DisplayPayment&) = default;
};

class DisplayPaymentController final : public state::Notifier<std::optional<DisplayPayment>> {
public:
    std::optional<DisplayPayment> build(state::Ref&) override { return std::nullopt; }
    // Right before the payment sheet opens.
    DisplayPayment open(const pos::PosCartPtr& cart, const pos::PosTax& tax);
    // Once the sale (or the table settlement) is stored; nothing without an open payment.
    void paid();
    // After the sheet closed, or the payment ended with an error.
    void close();
};

extern const state::NotifierProvider<DisplayPaymentController> displayPaymentProvider;

// The store logo's file when the store has a logo that could be read; none otherwise.
extern const state::Provider<std::optional<QString>> logoFileProvider;

// What the display state is made of, read from the providers; the rules below take it as a
// plain value so that every case can be shown without a till around it.
struct DisplayInputs {
    DisplayMode mode = DisplayMode::off;
    QString language = QStringLiteral("ar");
    const pos::PosSetup* setup = nullptr; // none: no till set up yet
    std::optional<QString> logoFile;
    bool signedIn = false;
    std::optional<DisplayPayment> payment;
    pos::PosCartPtr cart;
    UnitText units; // with the store's own units
    QString appSupportDir;
};

// The state to show for these inputs. Never fails.
DisplayState deriveDisplayState(const DisplayInputs& inputs);

// The state to show, again whenever one of its inputs changes.
extern const state::Provider<DisplayState> customerDisplayStateProvider;

// Creating it makes the wiring between the settings, the state and the host; it holds no
// value. The program's root listens to it for the till's whole life.
extern const state::Provider<bool> customerDisplayLinkProvider;

} // namespace tarlex::customer_display
