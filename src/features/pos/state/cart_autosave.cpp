/*
 * Mirrors the open cart into one key-value entry and tracks in flags how that entry stands to the
 * cart. A change arrives in cartChanged, which starts the quiet timer; the timer, the lifecycle
 * events and the loss of the session's user lead to flush and on to writeOnce, which decides
 * whether to write, delete or skip. Between bookingStarted and bookingEnded a write is only noted
 * and made up for at the end. At startup, restore puts the entry back into the till, parks it as a
 * held cart or sets it aside.
 */
#include "features/pos/state/cart_autosave.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "features/pos/state/pos_cart_controller.h"

#include <QGuiApplication>
#include <QObject>
#include <QtDebug>

namespace tarlex::pos {

using json = nlohmann::ordered_json;

namespace {

QString errorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const TarlexError*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

QString storedText(const std::optional<QString>& storeId, const PosCart& cart)
{
    json value = json::object();
    // The store is written even when there is none, as null, so that restore can compare it with
    // the session's store.
    value["storeId"] = storeId ? json(storeId->toStdString()) : json(nullptr);
    value["cart"] = cart.toJson();
    // The replace handler substitutes invalid UTF-8, where the default one would throw and leave
    // the sale unsaved.
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// What a stored text holds: a cart and the store it belongs to, or nothing readable.
struct StoredCart {
    std::optional<PosCart> cart;
    std::optional<QString> storeId;
};

// A missing or null store id counts as no store, but one of another type makes the whole text
// unreadable. The caller recognises an unreadable text by the empty cart.
StoredCart decodeStored(const QString& text)
{
    StoredCart result;
    const std::optional<json> value = readJsonText(text);
    if (!value || !value->is_object())
        return result;
    const auto storeId = value->find("storeId");
    if (storeId != value->end() && storeId->is_string())
        result.storeId = QString::fromStdString(storeId->get<std::string>());
    else if (storeId != value->end() && !storeId->is_null())
        return result;
    const auto cart = value->find("cart");
    if (cart == value->end() || !cart->is_object())
        return result;
    try {
        result.cart = PosCart::fromJson(*cart);
    } catch (const FormatException&) {
        result.cart.reset();
    }
    return result;
}

} // namespace

QString toString(CartRestore restore)
{
    switch (restore) {
    case CartRestore::none:
        return QStringLiteral("CartRestore.none");
    case CartRestore::restored:
        return QStringLiteral("CartRestore.restored");
    case CartRestore::parked:
        return QStringLiteral("CartRestore.parked");
    }
    return {};
}

CartAutosave::CartAutosave(state::ProviderContainer& container, std::unique_ptr<app_state::AppTimer> quietTimer)
    : m_container(container)
    , m_quietTimer(std::move(quietTimer))
{
}

CartAutosave::~CartAutosave() = default;

void CartAutosave::setFailureListener(std::function<void(const QString&)> listener)
{
    m_failureListener = std::move(listener);
}

std::optional<QString> CartAutosave::sessionStoreId() const
{
    return m_container.read(app_state::sessionProvider).storeId;
}

void CartAutosave::failed(const QString& reason)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    qWarning().noquote() << "Offener Verkauf konnte nicht gesichert werden:" << reason;
    if (m_failureListener)
        m_failureListener(reason);
}

void CartAutosave::cartChanged(const PosCartPtr& next)
{
    // Compared by pointer: another cart object, even with equal content, is no longer the paid one
    // and may be written.
    if (next != m_paid)
        m_paid.reset();
    // Comes before the stored copy is touched, since that copy may still be the displaced sale's.
    parkDisplaced();
    if (cartWorthSaving(*next)) {
        m_dirty = true;
        if (m_quietTimer)
            m_quietTimer->start(kCartAutosaveQuiet, false, [this] { flush(); });
        return;
    }
    m_dirty = false;
    if (m_quietTimer)
        m_quietTimer->stop();
    // An emptied cart does not wait for the quiet time, or a crash within it would bring the old
    // sale back.
    if (m_stored)
        writeOnce();
}

void CartAutosave::parkDisplaced()
{
    const std::optional<std::pair<PosCartPtr, PosSessionScope>> displaced
        = m_container.notifier(posCartProvider).takeDisplaced();
    if (!displaced)
        return;
    // A sale of the store or mode that was just left is parked, not deleted with the copy.
    m_keepStoredCopy = !park(*displaced->first);
}

// Reports a failure as false instead of throwing, because the callers decide by the result whether
// the stored copy may go.
bool CartAutosave::park(const PosCart& cart)
{
    try {
        const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
        const std::optional<QString> name = cart.customer ? std::optional<QString>(cart.customer->name) : std::nullopt;
        m_container.read(heldCartRepositoryProvider)
            ->holdRecovered(name, cart.toJson(), user ? std::optional<QString>(user->userId) : std::nullopt);
        succeeded();
        return true;
    } catch (const std::exception& error) {
        failed(errorText(error));
        return false;
    }
}

void CartAutosave::writeOnce()
{
    // The wish to write is remembered, and bookingEnded carries it out.
    if (m_bookingUnderWay) {
        m_heldForBooking = true;
        return;
    }
    const PosCartPtr cart = m_container.read(posCartProvider);
    // The till can go on holding the paid cart after the booking; writing it would bring a paid
    // sale back at the next start.
    if (m_paid && cart == m_paid)
        return;
    const bool worth = cartWorthSaving(*cart);
    // The copy on disk already matches the cart. Callers that need a write regardless set m_dirty
    // first.
    if (worth && m_stored && !m_dirty)
        return;
    // Nothing to delete, or the copy belongs to a displaced sale that could not be parked.
    if (!worth && (!m_stored || m_keepStoredCopy))
        return;
    try {
        const std::shared_ptr<KvRepository> kv = m_container.read(kvRepositoryProvider);
        if (worth) {
            // The flags change before the write and are turned back in the catch. A failed write
            // leaves m_dirty set and a failed delete leaves m_stored set, so the next call gets
            // past the early returns above.
            m_dirty = false;
            m_stored = true;
            kv->write(kOpenCartKey, storedText(sessionStoreId(), *cart));
            m_keepStoredCopy = false;
        } else {
            m_stored = false;
            kv->write(kOpenCartKey, std::nullopt);
        }
        succeeded();
    } catch (const std::exception& error) {
        // The copy on disk is not what it should be: write again on the next change or flush.
        if (worth)
            m_dirty = true;
        else
            m_stored = true;
        failed(errorText(error));
    }
}

void CartAutosave::removeWithSale()
{
    // Exceptions pass to the caller, whose transaction this write belongs to. The flags stay as
    // they are until saleBooked, because the transaction may still fail.
    if (!m_keepStoredCopy)
        m_container.read(kvRepositoryProvider)->write(kOpenCartKey, std::nullopt);
}

void CartAutosave::saleBooked()
{
    m_paid = m_container.read(posCartProvider);
    m_dirty = false;
    // Same condition as in removeWithSale, so m_stored says what that transaction did to the copy.
    if (!m_keepStoredCopy)
        m_stored = false;
    if (m_quietTimer)
        m_quietTimer->stop();
    succeeded();
}

bool CartAutosave::bookingStarted()
{
    // Remembered here because the till may hold another cart by the time the booking ends.
    m_booking = m_container.read(posCartProvider);
    m_bookingUnderWay = true;
    m_heldForBooking = false;
    return !m_keepStoredCopy;
}

void CartAutosave::bookingEnded(bool booked)
{
    const PosCartPtr paid = std::exchange(m_booking, nullptr);
    m_bookingUnderWay = false;
    if (booked) {
        m_paid = paid;
        if (!m_keepStoredCopy)
            m_stored = false;
        // The pending write is dropped only if the till still holds the paid cart. A cart changed
        // during the booking keeps its dirty flag and its timer.
        if (m_container.read(posCartProvider) == paid) {
            m_dirty = false;
            if (m_quietTimer)
                m_quietTimer->stop();
        }
        succeeded();
    }
    // Runs after m_bookingUnderWay is cleared, or writeOnce would only note the write again. If
    // the till still holds the paid cart, m_paid makes writeOnce skip it.
    if (std::exchange(m_heldForBooking, false))
        writeOnce();
}

void CartAutosave::flush()
{
    if (m_quietTimer)
        m_quietTimer->stop();
    writeOnce();
}

void CartAutosave::onLifecycle(AppLifecycle lifecycle)
{
    // The states resumed and inactive write nothing.
    if (lifecycle == AppLifecycle::hidden || lifecycle == AppLifecycle::paused || lifecycle == AppLifecycle::detached)
        flush();
}

CartRestore CartAutosave::restore()
{
    if (m_restoreStarted)
        return CartRestore::none;
    // Set before the attempt, so a restore that fails is not tried again by this service.
    m_restoreStarted = true;
    try {
        const std::shared_ptr<KvRepository> kv = m_container.read(kvRepositoryProvider);
        const std::optional<QString> text = kv->read(kOpenCartKey);
        if (!text)
            return CartRestore::none;
        // The entry exists, whatever it holds; without this flag writeOnce would not delete it for
        // an empty cart.
        m_stored = true;
        const StoredCart stored = decodeStored(*text);
        // Two absent ids are equal, so a copy without a store fits a session without one.
        const bool sameStore = stored.storeId == sessionStoreId();

        if (!stored.cart) {
            // Unreadable: kept aside under a key of its own, so that a new sale cannot
            // overwrite it, and the open-sale key is free again.
            const int64_t at = m_container.read(appClockProvider)->nowMillis();
            // The text is saved under the second key before the open-sale key is given up. If this
            // write throws, the catch leaves the original entry in place.
            kv->write(kUnreadableCartKeyPrefix + QString::number(at), *text);
            writeOnce();
            return CartRestore::none;
        }
        // Approvals are never taken from a stored copy.
        const PosCartPtr cart = PosCartOps::withoutApproval(makeCart(*stored.cart));
        if (!cartWorthSaving(*cart)) {
            writeOnce();
            return CartRestore::none;
        }
        PosCartController& controller = m_container.notifier(posCartProvider);
        if (sameStore && !cartWorthSaving(*controller.state())) {
            controller.replace(cart);
            // The stored copy already holds this sale, so a dirty flag or timer that the
            // replacement set through cartChanged is cleared.
            m_dirty = false;
            if (m_quietTimer)
                m_quietTimer->stop();
            return CartRestore::restored;
        }
        // A cart can be worth saving without having lines; such a copy is given up here rather
        // than parked.
        if (cart->lines.empty()) {
            m_dirty = true;
            writeOnce();
            return CartRestore::none;
        }
        // A sale already started here, or the copy belongs to another store: park it.
        if (!park(*cart))
            return CartRestore::none;
        // Forces the write: with m_stored set and m_dirty clear, writeOnce would skip a cart worth
        // saving, and the sale just parked would be found and parked again at the next start. A
        // failed park returns before this and leaves the copy alone.
        m_dirty = true;
        writeOnce();
        return CartRestore::parked;
    } catch (const std::exception& error) {
        failed(errorText(error));
        return CartRestore::none;
    }
}

void CartAutosave::stopFollowing()
{
    // Destroying the context object disconnects both application signals.
    m_appContext.reset();
    if (m_quietTimer)
        m_quietTimer->stop();
}

void CartAutosave::followApplication()
{
    // Without a QGuiApplication there is no application state to follow, and a second call must
    // not connect the signals twice.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || m_appContext)
        return;
    m_appContext = std::make_unique<QObject>();
    QObject::connect(application, &QGuiApplication::applicationStateChanged, m_appContext.get(),
        [this](Qt::ApplicationState applicationState) {
            if (applicationState == Qt::ApplicationHidden)
                onLifecycle(AppLifecycle::hidden);
            else if (applicationState == Qt::ApplicationSuspended)
                onLifecycle(AppLifecycle::paused);
        });
    QObject::connect(application, &QCoreApplication::aboutToQuit, m_appContext.get(),
        [this] { onLifecycle(AppLifecycle::detached); });
}

const state::Provider<std::shared_ptr<CartAutosave>> cartAutosaveProvider(
    [](state::Ref& ref) {
        auto service
            = std::make_shared<CartAutosave>(ref.container(), ref.read(app_state::timerFactoryProvider)->createTimer());
        // The listeners hold the service weakly, so they neither keep it alive nor call it after
        // its end.
        std::weak_ptr<CartAutosave> weak = service;
        ref.listen(posCartProvider, [weak](const PosCartPtr*, const PosCartPtr& next) {
            if (const std::shared_ptr<CartAutosave> alive = weak.lock())
                alive->cartChanged(next);
        });
        // The lock leaves the till as it was, under the lock screen, for the member to come back
        // to: the member has stepped away, and the sale is written at once as when the program
        // is hidden.
        ref.listen(app_state::sessionProvider,
            [weak](const app_state::AppSession* previous, const app_state::AppSession& next) {
                // Only the step from a user to none counts; a sign-in or a direct change of user
                // does not flush here.
                if (!(previous && previous->user && !next.user))
                    return;
                if (const std::shared_ptr<CartAutosave> alive = weak.lock())
                    alive->flush();
            });
        service->followApplication();
        // Others may still hold the shared pointer after disposal, so the timer and the signals
        // are stopped explicitly.
        ref.onDispose([weak] {
            if (const std::shared_ptr<CartAutosave> alive = weak.lock())
                alive->stopFollowing();
        });
        return service;
    },
    { .name = "cartAutosaveProvider" });

} // namespace tarlex::pos
