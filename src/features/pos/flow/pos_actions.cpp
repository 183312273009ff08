#include "features/pos/flow/pos_actions.h"

#include "features/pos/state/cart_autosave.h"

#include <QCoreApplication>
#include <QTimer>

namespace tarlex::pos {

namespace {

int g_liveTillScreens = 0;

} // namespace

int liveTillScreens()
{
    return g_liveTillScreens;
}

PosActions::PosActions(QWidget& screen, TillPorts ports, PosDialogs dialogs, PosNeighbours neighbours)
    : m_till(screen, std::move(ports), std::move(dialogs), std::move(neighbours))
    , m_gate(m_till)
    , m_discounts(m_till)
    , m_lines(m_till, m_gate, m_discounts)
    , m_codes(m_till, m_gate, m_lines, m_discounts)
    , m_cart(m_till, m_gate, m_codes)
    , m_kitchen(m_till, [this](bool allStations, DoneBool done) { m_tables.sendToTable(allStations, std::move(done)); })
    , m_tables(m_till, m_cart, m_kitchen)
    , m_payment(m_till, m_discounts, m_tables, m_kitchen, m_codes)
    , m_camera(m_till, m_codes, m_cart)
{
}

PosActions::~PosActions()
{
    if (m_started)
        disposeActions();
    m_till.end();
}

void PosActions::initActions()
{
    if (m_started)
        return;
    m_started = true;
    ++g_liveTillScreens;
    m_busyTaken = true;
    m_autosave = m_till.ports().autosave();
    m_restored = false;
    const CartRestore outcome = m_autosave ? m_autosave->restore() : CartRestore::none;
    m_restored = true;
    if (m_till.mounted()) {
        const AppLocalizations l = m_till.texts();
        if (outcome == CartRestore::restored)
            m_till.snack(l.posCartRestored());
        else if (outcome == CartRestore::parked)
            m_till.snack(l.posCartRestoredParked());
    }
    std::vector<Done> waiting = std::exchange(m_whenRestored, {});
    for (Done& then : waiting)
        if (then)
            then();
}

void PosActions::whenRestored(Done then)
{
    if (m_restored) {
        if (then)
            then();
        return;
    }
    m_whenRestored.push_back(std::move(then));
}

void PosActions::syncBusy()
{
    m_till.syncBusy(m_payment.paying());
}

void PosActions::disposeActions()
{
    if (!m_started)
        return;
    m_started = false;
    m_codes.stopSearchPause();
    --g_liveTillScreens;
    if (m_autosave)
        m_autosave->flush();
    if (!m_busyTaken)
        return;
    m_busyTaken = false;
    // After the current frame, so that a till screen that starts meanwhile keeps the flag.
    // The autosave lives as long as the program's state that holds it and the flag, so it
    // tells whether that state is still there when the step runs.
    std::weak_ptr<CartAutosave> stateGuard = m_autosave;
    auto release = [setBusy = m_till.ports().setBusy, stateGuard] {
        if (stateGuard.expired() || g_liveTillScreens >= 1)
            return;
        try {
            setBusy(false);
        } catch (const std::exception&) {
            // The state may be going away with the screen; the flag goes with it.
        }
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), release);
}

} // namespace tarlex::pos
