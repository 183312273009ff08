// Cart-wide commands: parking and recalling held carts, clearing the cart, the customer, the
// exchange rate and the header's commands.

#include "core/errors.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/repositories/held_cart_repository.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/pos_cart_ops.h"

#include <memory>

namespace tarlex::pos {

void PosActions::park(Done done)
{
    // An empty cart is not held and gives no notice, but `done` still runs. recall() counts on
    // that when there is no open sale to put aside.
    const PosCartPtr cart = Impl::cart(*this);
    if (cart->lines.empty()) {
        if (done)
            done();
        return;
    }
    // The customer's name goes before the table's name. With neither, or with a table that has no
    // name to show, the held cart has no label.
    std::optional<QString> label {};
    if (cart->customer)
        label = cart->customer->name;
    else if (cart->tableId)
        if (const std::optional<QString> name = Impl::shownTableName(*this, *cart->tableId))
            label = Impl::texts(*this).tablesTableName(*name);
    const std::optional<app_state::SessionUser> user = Impl::user(*this);
    const std::optional<QString> userId = user ? std::optional<QString>(user->userId) : std::nullopt;
    // The cart is cleared only once the held cart is stored: a failed hold keeps the sale.
    m_container.read(heldCartRepositoryProvider)->hold(label, cart->toJson(), userId);
    // The held cart is already stored here; a missing screen skips only the clearing and the
    // notice.
    if (mounted()) {
        Impl::controller(*this).clear();
        snack(Impl::texts(*this).posParked(), std::nullopt, ui::NoticeKind::success);
    }
    // recall() goes on from this call, so it must come after the cart was cleared and not before.
    if (done)
        done();
}

void PosActions::recall(Done done)
{
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    m_dialogs.showHeldCartsSheet(m_screen.data(), setup->currency, setup->tax(), Impl::timeZone(*this),
        Impl::live(*this, [this, done](std::optional<HeldPick> pick) {
            auto finish = [done] {
                if (done)
                    done();
            };
            // Closing the sheet without a choice changes nothing: the open sale is not parked
            // either.
            if (!pick) {
                finish();
                return;
            }
            // The continuation after parking captures this shared pointer, so the same repository
            // serves both the discard and the take.
            const std::shared_ptr<HeldCartRepository> held = m_container.read(heldCartRepositoryProvider);
            // Discarding touches only the chosen held cart; the open sale is neither parked nor
            // replaced.
            if (pick->choice == HeldChoice::discard) {
                held->discard(pick->id);
                finish();
                return;
            }
            // The open sale is parked first, so that taking another one loses nothing.
            park(Impl::live(*this, [this, held, id = pick->id, finish] {
                // The payload is read into a cart before the held cart is deleted: one that
                // does not read stays parked and the cashier is told.
                std::optional<PosCart> recalled {};
                // The reader writes into a local through a reference, which works because take()
                // runs it before returning; `recalled` is examined straight after.
                const HeldCartTake taken
                    = held->take(id, [&recalled](const JsonMap& payload) { recalled = PosCart::fromJson(payload); });
                // If the open sale had lines, it is parked by now, so the till shows an empty cart
                // and the sale has to be recalled from the held carts.
                if (taken.status == HeldCartTakeStatus::damaged) {
                    snack(Impl::texts(*this).posHeldUnreadable(), std::nullopt, ui::NoticeKind::warning);
                    finish();
                    return;
                }
                // Any other status ends without a notice. The test of `recalled` also protects the
                // dereference below.
                if (taken.status != HeldCartTakeStatus::taken || !recalled || !mounted()) {
                    finish();
                    return;
                }
                // A recalled discount must be approved again.
                Impl::controller(*this).replace(PosCartOps::withoutApproval(makeCart(std::move(*recalled))));
                finish();
            }));
        }));
}

void PosActions::clearCart(Done done)
{
    const PosCartPtr cart = Impl::cart(*this);
    if (cart->lines.empty()) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    const AppLocalizations l = Impl::texts(*this);
    ui::ConfirmDialogOptions options {};
    options.title = l.posClearCartTitle();
    options.confirmLabel = l.posClearCart();
    // This counts lines, not pieces: one line with a quantity of 3 counts as 1.
    options.message = l.posClearCartBody(static_cast<int64_t>(cart->lines.size()));
    options.destructive = true;
    m_neighbours.confirm(m_screen.data(), std::move(options), runOnce<bool>(Impl::live(*this, [this, done](bool yes) {
        if (yes) {
            // The cart is read again because it may have changed while the dialog was open,
            // including whether it belongs to a table. The count in the message comes from the
            // earlier copy.
            const PosCartPtr now = Impl::cart(*this);
            if (now->tableId) {
                // A table keeps its table; only its unsent lines go.
                std::vector<QString> ids {};
                // The ids are gathered first, so the lines go in one controller call instead of
                // one change per line.
                for (const PosCartLine& line : now->lines)
                    ids.push_back(line.id);
                Impl::controller(*this).removeLines(ids);
            } else {
                Impl::controller(*this).clear();
            }
        }
        if (done)
            done();
    })));
}

void PosActions::chooseCustomer(Done done)
{
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    m_dialogs.showCustomerPicker(
        m_screen.data(), setup->currency, Impl::live(*this, [this, done](std::optional<PosCustomerRef> customer) {
            // An empty answer keeps the present customer, so dismissing the picker does not remove
            // anyone from the sale.
            if (customer)
                Impl::controller(*this).setCustomer(customer);
            if (done)
                done();
        }));
}

void PosActions::editRate(Done done)
{
    const std::optional<PosSetup> setup = Impl::setup(*this);
    // Without a second currency there is no rate to edit, and the dialog call below dereferences
    // `secondary`.
    if (!setup || !setup->secondary) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    m_dialogs.showRateDialog(m_screen.data(), setup->rate, setup->currency, *setup->secondary, Impl::timeZone(*this),
        Impl::live(*this, [this, done](std::optional<bool> saved) {
            // A dismissed dialog and a false answer are treated alike. The answer only decides the
            // notice; no rate is written here.
            if (saved.value_or(false))
                snack(Impl::texts(*this).posRateSaved(), std::nullopt, ui::NoticeKind::success);
            if (done)
                done();
        }));
}

void PosActions::goBack()
{
    // closeRoute is only the fallback for when no navigation function is set. With neither set,
    // nothing happens.
    if (m_neighbours.go) {
        m_neighbours.go(QStringLiteral("/home"));
        return;
    }
    if (m_neighbours.closeRoute)
        m_neighbours.closeRoute();
}

void PosActions::lock()
{
    // This changes the session only and navigates nowhere, while openLock() navigates only and
    // leaves the session as it is.
    m_container.notifier(app_state::sessionProvider).lock();
}

void PosActions::openLock()
{
    if (m_neighbours.go)
        m_neighbours.go(QStringLiteral("/lock"));
}

} // namespace tarlex::pos
