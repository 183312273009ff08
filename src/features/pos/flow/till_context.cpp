/*
 * Gives the till's flows one shared access to the ports, dialogs, neighbouring features, notices
 * and focus of a screen. The readers ask the ports on each call and keep no copy, so a flow that
 * resumes after a dialog sees the present state. The channel, the shift lookup and the table label
 * are derived here, so that the flows agree on them. Notices and focus changes depend on widgets
 * that may already be gone and are skipped when they are.
 */
#include "features/pos/flow/till_context.h"

#include "core/ids.h"
#include "core/time/app_clock.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_tables.h"
#include "ui/catalogue.h"

#include <QLineEdit>

namespace tarlex::pos {

namespace {

bool tillOnDesktop()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

} // namespace

TillContext::TillContext(QWidget& screen, TillPorts ports, PosDialogs dialogs, PosNeighbours neighbours)
    : m_screen(&screen)
    , m_ports(std::move(ports))
    , m_dialogs(std::move(dialogs))
    , m_neighbours(std::move(neighbours))
    , m_alive(std::make_shared<bool>(true))
    , m_desktop(tillOnDesktop())
{
    // The till's own key focus: holding it closes the on-screen keyboard; focus traversal
    // skips it.
    m_tillFocus = new QWidget(&screen);
    m_tillFocus->setObjectName(QStringLiteral("pos-till"));
    m_tillFocus->setFocusPolicy(Qt::ClickFocus);
    // Without a size it can hold the focus but covers nothing on the screen and takes no taps.
    m_tillFocus->resize(0, 0);
    // Filled in here so that flows may call confirm without a check. Hooks such as nudgeSync stay
    // optional and are tested before each call.
    if (!m_neighbours.confirm)
        m_neighbours.confirm = [](QWidget* context, ui::ConfirmDialogOptions options, std::function<void(bool)> done) {
            ui::showConfirmDialog(context, std::move(options), std::move(done));
        };
}

TillContext::~TillContext()
{
    m_alive.reset();
}

// ---- Readers ----

std::optional<PosSetup> TillContext::setup() const
{
    return m_ports.setup();
}

PosCartPtr TillContext::cart() const
{
    return m_ports.cart();
}

PosCartController& TillContext::controller() const
{
    return m_ports.cartController();
}

std::optional<app_state::SessionUser> TillContext::user() const
{
    return m_ports.user();
}

bool TillContext::can(const QString& permission) const
{
    return m_ports.can(permission);
}

bool TillContext::mayBook() const
{
    return can(QStringLiteral("pos.checkout"));
}

bool TillContext::cloud() const
{
    return m_ports.cloud();
}

AppLocalizations TillContext::texts() const
{
    return ui::catalogueOf(m_screen.data());
}

QString TillContext::language() const
{
    return texts().localeName();
}

AppClock& TillContext::clock() const
{
    return m_ports.clock();
}

int64_t TillContext::nowMillis() const
{
    return clock().nowMillis();
}

QString TillContext::timeZone() const
{
    // Without a setup, or with a blank zone in the store, times are shown in the default zone.
    const std::optional<PosSetup> s = setup();
    if (!s || s->store.timezone.trimmed().isEmpty())
        return QStringLiteral("Asia/Baghdad");
    return s->store.timezone;
}

QString TillContext::newIdNow() const
{
    return newId(clock());
}

std::vector<StoreUnitRef> TillContext::storeUnits() const
{
    return m_ports.storeUnits();
}

PosChannel TillContext::channel() const
{
    // Decided by the layout and not by the platform: a narrow layout on a desktop machine counts
    // as mobile.
    return m_narrowLayout ? PosChannel::mobile : PosChannel::desktop;
}

std::optional<ShiftRow> TillContext::openShift(const PosSetup& setup, const app_state::SessionUser& user) const
{
    // Exactly one of the two keys is passed. A till with a terminal id looks for that terminal's
    // shift, whoever is signed in; otherwise the member's own shift counts.
    if (setup.terminalId)
        return m_ports.openShift(setup.terminalId, std::nullopt);
    return m_ports.openShift(std::nullopt, user.userId);
}

std::optional<QString> TillContext::shownTableName(const QString& tableId) const
{
    const PosTables tables = m_ports.tableState();
    // Only the table currently held in the table state has a name here. For another id the result
    // is none, and tableLabel puts an ellipsis in its place.
    if (tables.table && tables.table->id() == tableId)
        return tables.table->name();
    return std::nullopt;
}

QString TillContext::tableLabel(const QString& tableId) const
{
    const std::optional<QString> name = shownTableName(tableId);
    return texts().tablesTableName(name.value_or(QStringLiteral("…")));
}

void TillContext::nudgeSync() const
{
    if (m_neighbours.nudgeSync)
        m_neighbours.nudgeSync();
}

// ---- Notices ----

void TillContext::snack(const QString& text, std::optional<ui::NoticeAction> action, ui::NoticeKind kind) const
{
    // A notice raised while its area is gone or hidden is dropped, not kept for later.
    if (!mounted() || m_noticeArea.isNull() || !m_noticeArea->isVisible())
        return;
    std::vector<ui::NoticeAction> actions {};
    if (action)
        actions.push_back(std::move(*action));
    ui::showNotice(m_noticeArea.data(), text, kind, std::move(actions));
}

void TillContext::attachNoticeArea(QWidget* area)
{
    m_noticeArea = area;
    if (area)
        area->setObjectName(QStringLiteral("pos-notices"));
}

void TillContext::changed() const
{
    if (m_onChanged)
        m_onChanged();
}

void TillContext::syncBusy(bool paying) const
{
    if (!mounted())
        return;
    // An open payment or a single line in the cart makes the till busy; an empty cart with no
    // payment frees it. The port is written only when the value changes.
    const bool busy = paying || !cart()->lines.empty();
    if (m_ports.busy() != busy)
        m_ports.setBusy(busy);
}

// ---- Focus ----

void TillContext::dropKeyboard() const
{
    if (m_desktop || m_tillFocus.isNull())
        return;
    const bool searchHasFocus = m_searchField && m_searchField->hasFocus();
    if (searchHasFocus || !m_tillFocus->hasFocus())
        m_tillFocus->setFocus(Qt::OtherFocusReason);
}

void TillContext::focusSearch() const
{
    if (m_searchField.isNull())
        return;
    m_searchField->setFocus(Qt::OtherFocusReason);
    // The search field may be the line edit itself or a widget around one, so the cast is tried
    // first and then the children. Its text is selected so that the next input replaces it.
    auto* edit = qobject_cast<QLineEdit*>(m_searchField.data());
    if (!edit)
        edit = m_searchField->findChild<QLineEdit*>();
    if (edit)
        edit->selectAll();
}

void TillContext::tapOutsideSearch() const
{
    // Focus moves only when the search holds it, so a tap elsewhere does not take it from another
    // field.
    if (m_searchField && m_searchField->hasFocus() && m_tillFocus)
        m_tillFocus->setFocus(Qt::OtherFocusReason);
}

} // namespace tarlex::pos
