#pragma once

// Keeps a copy of the open sale in the device's settings under "pos.openCart", so that it
// survives closing the till, hiding the application, a crash or a power cut, and brings it
// back when the till opens again. A changed cart is written after a short quiet time, on
// every lifecycle flush and when the device locks; a copy that cannot come back as the open sale is parked as a held
// cart or kept aside, never thrown away.

#include "core/state/provider.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::pos {

inline const QString kOpenCartKey = QStringLiteral("pos.openCart");
// An unreadable stored copy is moved under this prefix followed by the time it was found.
inline const QString kUnreadableCartKeyPrefix = QStringLiteral("pos.openCart.unreadable.");
// How long the cart must stay unchanged before it is written.
inline constexpr std::chrono::milliseconds kCartAutosaveQuiet { 1000 };

enum class CartRestore { none, restored, parked };

// "CartRestore.none", "CartRestore.restored", "CartRestore.parked".
QString toString(CartRestore restore);

enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

class CartAutosave {
public:
    CartAutosave(state::ProviderContainer& container, std::unique_ptr<app_state::AppTimer> quietTimer);
    ~CartAutosave();
    CartAutosave(const CartAutosave&) = delete;
    CartAutosave& operator=(const CartAutosave&) = delete;

    // Brings a stored cart back, once per service.
    CartRestore restore();
    // Writes the current cart now (or deletes the stored copy when there is no sale worth
    // keeping); a failure leaves the cart to be written again and is reported once.
    void flush();
    void onLifecycle(AppLifecycle lifecycle);
    // Inside the transaction of the sale that pays the till's cart: removes the stored copy
    // with the sale, so that one commit writes both and no crash between two writes leaves the
    // paid cart to come back at the next start. The copy of a displaced sale that is still to be
    // parked stays.
    void removeWithSale();
    // Once that transaction is committed: the till's present cart is paid. It is never written
    // again (a pending quiet time, a flush at the end), and emptying it writes nothing more.
    void saleBooked();
    // A sale of the till's present cart is being booked on another connection, whose
    // transaction removes the stored copy when this answers true (not the copy of a displaced
    // sale still to be parked). Until bookingEnded nothing is written, so that no write of
    // this one comes between; a flush meanwhile (the program's end) leaves the copy to the sale.
    bool bookingStarted();
    // That booking ended: booked, the cart it paid is never written again (as after
    // saleBooked); not booked, the copy stays as it was. What changed meanwhile is written now.
    void bookingEnded(bool booked);
    bool bookingUnderWay() const { return m_bookingUnderWay; }
    // Called once per run of failed writes, with the reason; a write that succeeds ends the run.
    void setFailureListener(std::function<void(const QString&)> listener);

    // Called by the provider on every new cart.
    void cartChanged(const PosCartPtr& next);
    // Follows the Qt application's state and its end.
    void followApplication();
    void stopFollowing();

    bool stored() const { return m_stored; }
    bool dirty() const { return m_dirty; }

private:
    void writeOnce();
    void parkDisplaced();
    bool park(const PosCart& cart);
    void failed(const QString& reason);
    void succeeded() { m_failureReported = false; }
    std::optional<QString> sessionStoreId() const;

    state::ProviderContainer& m_container;
    std::unique_ptr<app_state::AppTimer> m_quietTimer;
    std::unique_ptr<QObject> m_appContext;
    std::function<void(const QString&)> m_failureListener;
    bool m_stored = false;
    bool m_dirty = false;
    bool m_restoreStarted = false;
    bool m_failureReported = false;
    // A displaced sale that could not be parked keeps its stored copy until it can.
    bool m_keepStoredCopy = false;
    // The till's cart whose sale is booked, while the till still holds it.
    PosCartPtr m_paid;
    // The cart whose sale is being booked elsewhere, and whether a write waited for its end.
    PosCartPtr m_booking;
    bool m_bookingUnderWay = false;
    bool m_heldForBooking = false;
};

// The one autosave of the state container; it stops following the application when the
// container disposes it.
extern const state::Provider<std::shared_ptr<CartAutosave>> cartAutosaveProvider;

} // namespace tarlex::pos
