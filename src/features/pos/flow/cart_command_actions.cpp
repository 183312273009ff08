/*
 * Runs the commands that act on the whole cart: a command checks its preconditions, opens a dialog
 * or route through TillContext, and changes the cart through the controller once the answer is
 * back. The commands that take a done run it on their early exits as well, so they can be chained.
 * recall depends on that: it parks the open sale and takes the held cart in park's completion.
 */
#include "features/pos/flow/cart_command_actions.h"

#include "app_state/router/routes.h"
#include "core/errors.h"
#include "features/pos/flow/code_entry_actions.h"
#include "features/pos/flow/new_line_gate.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/scan_route.h"
#include "l10n/app_locale.h"

#include <memory>

namespace tarlex::pos {

CartCommandActions::CartCommandActions(TillContext& till, NewLineGate& gate, CodeEntryActions& codes)
    : m_till(till)
    , m_gate(gate)
    , m_codes(codes)
{
}

void CartCommandActions::park(Done done)
{
    const PosCartPtr cart = m_till.cart();
    // An empty cart counts as parked, so recall goes straight on to the chosen cart when no sale
    // is open.
    if (cart->lines.empty()) {
        finishWith(done);
        return;
    }
    // The customer's name goes before the table's, and a cart with neither is held without a
    // label.
    std::optional<QString> label {};
    if (cart->customer)
        label = cart->customer->name;
    else if (cart->tableId)
        if (const std::optional<QString> name = m_till.shownTableName(*cart->tableId))
            label = m_till.texts().tablesTableName(*name);
    const std::optional<app_state::SessionUser> user = m_till.user();
    const std::optional<QString> userId = user ? std::optional<QString>(user->userId) : std::nullopt;
    // The cart is cleared only once the held cart is stored: a failed hold keeps the sale.
    m_till.ports().held.hold(label, cart->toJson(), userId);
    if (m_till.mounted()) {
        m_till.controller().clear();
        m_till.snack(m_till.texts().posParked(), std::nullopt, ui::NoticeKind::success);
    }
    finishWith(done);
}

void CartCommandActions::recall(Done done)
{
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    m_till.dialogs().showHeldCartsSheet(m_till.screen(), setup->currency, setup->tax(), m_till.timeZone(),
        m_till.live([this, done](std::optional<HeldPick> pick) {
            if (!pick) {
                finishWith(done);
                return;
            }
            // Discarding touches only the held cart; the open sale is neither parked nor changed.
            if (pick->choice == HeldChoice::discard) {
                m_till.ports().held.discard(pick->id);
                finishWith(done);
                return;
            }
            // The open sale is parked first, so that taking another one loses nothing.
            park(m_till.live([this, id = pick->id, done] { takeHeld(id, done); }));
        }));
}

void CartCommandActions::takeHeld(const QString& id, Done done)
{
    // The payload is read into a cart before the held cart is deleted: one that does not
    // read stays parked and the cashier is told.
    std::optional<PosCart> recalled {};
    // The reader writes into a local variable, so take has to run it before it returns.
    const HeldCartTake taken
        = m_till.ports().held.take(id, [&recalled](const JsonMap& payload) { recalled = PosCart::fromJson(payload); });
    if (taken.status == HeldCartTakeStatus::damaged) {
        m_till.snack(m_till.texts().posHeldUnreadable(), std::nullopt, ui::NoticeKind::warning);
        finishWith(done);
        return;
    }
    // Any other outcome ends without a notice and leaves the cart as park left it.
    if (taken.status != HeldCartTakeStatus::taken || !recalled || !m_till.mounted()) {
        finishWith(done);
        return;
    }
    // A recalled discount must be approved again.
    m_till.controller().replace(PosCartOps::withoutApproval(makeCart(std::move(*recalled))));
    finishWith(done);
}

void CartCommandActions::clearCart(Done done)
{
    const PosCartPtr cart = m_till.cart();
    if (cart->lines.empty()) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    const AppLocalizations l = m_till.texts();
    ui::ConfirmDialogOptions options {};
    options.title = l.posClearCartTitle();
    options.confirmLabel = l.posClearCart();
    options.message = l.posClearCartBody(static_cast<int64_t>(cart->lines.size()));
    options.destructive = true;
    m_till.neighbours().confirm(m_till.screen(), std::move(options), runOnce<bool>(m_till.live([this, done](bool yes) {
        if (yes) {
            // The cart is read again because it may have changed while the question was open; the
            // one captured above served only for the count in the message.
            const PosCartPtr now = m_till.cart();
            if (now->tableId) {
                // A table keeps its table; only its unsent lines go.
                std::vector<QString> ids {};
                for (const PosCartLine& line : now->lines)
                    ids.push_back(line.id);
                m_till.controller().removeLines(ids);
            } else {
                m_till.controller().clear();
            }
        }
        finishWith(done);
    })));
}

void CartCommandActions::chooseCustomer(Done done)
{
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    m_till.dialogs().showCustomerPicker(
        m_till.screen(), setup->currency, m_till.live([this, done](std::optional<PosCustomerRef> customer) {
            // No choice leaves the present customer in place, so this path can set or change a
            // customer but not remove one.
            if (customer)
                m_till.controller().setCustomer(customer);
            finishWith(done);
        }));
}

void CartCommandActions::editRate(Done done)
{
    const std::optional<PosSetup> setup = m_till.setup();
    // A rate needs a second currency to convert to, and the dialog call below dereferences it.
    if (!setup || !setup->secondary) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    m_till.dialogs().showRateDialog(m_till.screen(), setup->rate, setup->currency, *setup->secondary, m_till.timeZone(),
        m_till.live([this, done](std::optional<bool> saved) {
            // The rate is not written here, only announced. A closed dialog and an answer of false
            // are treated alike.
            if (saved.value_or(false))
                m_till.snack(m_till.texts().posRateSaved(), std::nullopt, ui::NoticeKind::success);
            finishWith(done);
        }));
}

void CartCommandActions::customAmount(Done done)
{
    const std::optional<PosSetup> s = m_till.setup();
    // The gate is asked before the dialog opens, so the cashier does not type an amount that may
    // not be added.
    if (!s || m_gate.blockNewSale()) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    const PosKeyClock clock = m_till.ports().keyClock();
    m_till.dialogs().showCustomAmountDialog(
        m_till.screen(), s->currency, clock, m_till.live([this, done](std::optional<CustomAmount> amount) {
            if (amount) {
                m_codes.closeUnknown();
                // The line gets its standard name in each of these languages, so it is not tied to
                // the one the till shows now. The name typed in the dialog is passed separately.
                LocalizedText names {};
                for (const char* code : { "ar", "ckb", "de", "en", "kmr" }) {
                    const QString language = QString::fromLatin1(code);
                    names.emplace_back(language, lookupAppLocalizations(AppLocale(language)).posCustomAmount());
                }
                m_till.controller().addCustom(names, m_till.language(), amount->name, amount->amountMinor);
            }
            finishWith(done);
        }));
}

void CartCommandActions::createProduct(const std::optional<QString>& barcode, Done done)
{
    if (!m_till.neighbours().push) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    const QString location = productEditorLocationForCode(barcode).toString();
    // Without a barcode there is no code to add the product by, so a product made from an empty
    // form does not enter the cart.
    m_till.neighbours().push(location, m_till.live([this, barcode, done](std::optional<QString> productId) {
        if (!productId || !barcode) {
            finishWith(done);
            return;
        }
        addCreated(*productId, *barcode, done);
    }));
}

void CartCommandActions::addCreated(const QString& productId, const QString& barcode, Done done)
{
    const std::optional<ProductDetail> product = m_till.ports().product(productId);
    if (!product) {
        finishWith(done);
        return;
    }
    // handleCode runs its completion whether or not anything was added, so the number of lines
    // before and after is what tells success.
    const size_t before = m_till.cart()->lines.size();
    // The barcode saved in the form wins over the scanned one, since the cashier may have changed
    // it there: scanned 4001 and saved as 4002, the lookup uses 4002. A missing or blank barcode
    // falls back to the scanned code.
    const QString code = product->product.barcode && !product->product.barcode->trimmed().isEmpty()
        ? *product->product.barcode
        : barcode;
    const QString name = pickI18n(product->product.nameI18n, m_till.language());
    // Going through handleCode gives the new product the same path as a scan, with the gate, the
    // weighing and the warning about a missing price.
    m_codes.handleCode(code, false, false, 1, m_till.live([this, before, name, done] {
        // From 2 lines to 3 the notice appears; with still 2, because the sale was blocked or the
        // weighing cancelled, it does not.
        if (m_till.cart()->lines.size() > before)
            m_till.snack(m_till.texts().catalogFormCreatedInBasket(name), std::nullopt, ui::NoticeKind::success);
        finishWith(done);
    }));
}

void CartCommandActions::goBack()
{
    // Going to the home route has precedence; closing the route is the way back only where no
    // navigation is provided.
    if (m_till.neighbours().go) {
        m_till.neighbours().go(app_state::Routes::home().toString());
        return;
    }
    if (m_till.neighbours().closeRoute)
        m_till.neighbours().closeRoute();
}

void CartCommandActions::lock()
{
    m_till.ports().lockSession();
}

void CartCommandActions::openLock()
{
    // This only navigates to the lock screen, while lock() acts on the session.
    if (m_till.neighbours().go)
        m_till.neighbours().go(app_state::Routes::lock().toString());
}

} // namespace tarlex::pos
