/*
 * Keeps the open sale and publishes each change as a new cart pointer. Methods derive the next
 * cart from state() and pass it to guarded, which may refuse it, or to setDirect, which does not;
 * add, setQuantity, step and switchUnit take the guarded way. Both publish nothing when the
 * pointer is unchanged. build runs again when the session scope changes and sets a replaced sale
 * aside until takeDisplaced collects it. Two smaller notifiers hold the product filter and the
 * notice that guarded raises on a refusal.
 */
#include "features/pos/state/pos_cart_controller.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/ids.h"
#include "data/providers/data_providers.h"

#include <algorithm>
#include <set>

namespace tarlex::pos {

// build watches this pair and merely listens to the whole session, so the two kinds of session
// change are handled apart.
const state::Provider<PosSessionScope> posSessionScopeProvider(
    [](state::Ref& ref) {
        const app_state::AppSession session = ref.watch(app_state::sessionProvider);
        return PosSessionScope { session.appMode, session.storeId };
    },
    { .name = "posSessionScopeProvider" });

const state::NotifierProvider<PosCartController> posCartProvider(state::ProviderOptions { .name = "posCartProvider" });

// PosFilter compares by value, so Notify::Always matters when setCategory sets an equal filter
// again.
const state::NotifierProvider<PosFilterController> posFilterProvider(
    { .name = "posFilterProvider", .autoDispose = true, .notify = state::Notify::Always });

const state::NotifierProvider<ExpiredOnlyNoticeController> expiredOnlyNoticeProvider(
    { .name = "expiredOnlyNoticeProvider" });

PosCartController::PosCartController(std::optional<PosCartPtr> initial)
    : m_initial(std::move(initial))
{
}

PosCartPtr PosCartController::build(state::Ref& ref)
{
    const PosSessionScope scope = ref.watch(posSessionScopeProvider);
    // The owner's approval of the discount goes with the grant the session forgets at a lock or
    // a change of member: the till asks for it again rather than the sale being refused.
    ref.listen(
        app_state::sessionProvider, [this](const app_state::AppSession* previous, const app_state::AppSession& next) {
            // True when a signed-in user goes away or another id takes over; a sign-in from no
            // user does not count.
            const bool memberLeft
                = previous && previous->user && (!next.user || next.user->userId != previous->user->userId);
            if (memberLeft)
                setDirect(PosCartOps::withoutApproval(state()));
        });
    // The first build has no earlier sale to compare with: it records the scope and starts from
    // the given cart, or the empty one. Later builds never use m_initial.
    if (!m_built) {
        m_built = true;
        m_scope = scope;
        return m_initial.value_or(PosCart::empty());
    }
    // A rebuild under the same scope must keep the sale, so the current pointer is returned as it
    // is.
    if (scope == m_scope)
        return state();
    // Another store or app mode: the sale starts over, and the one it replaces is handed to
    // whoever parks it.
    const PosCartPtr previous = state();
    // The pair is made before m_scope changes, so the cart travels with the scope it was rung up
    // in. An empty cart with no table is not set aside.
    if (cartWorthSaving(*previous))
        m_displaced = std::make_pair(previous, m_scope);
    m_scope = scope;
    return PosCart::empty();
}

std::optional<std::pair<PosCartPtr, PosSessionScope>> PosCartController::takeDisplaced()
{
    // The exchange empties the slot, so a second call gets none.
    return std::exchange(m_displaced, std::nullopt);
}

PosCartOps PosCartController::ops()
{
    // The lambda holds its own shared pointer, so the clock lives as long as the id source does.
    std::shared_ptr<AppClock> clock = ref().read(appClockProvider);
    return PosCartOps([clock] { return newId(*clock); });
}

int64_t PosCartController::nowMillis()
{
    return ref().read(appClockProvider)->nowMillis();
}

bool PosCartController::guarded(const PosCartPtr& next)
{
    // An unchanged cart counts as accepted and never reaches the expiry check.
    if (next == state())
        return true;
    const BusinessProfile* profile = ref().read(app_state::storeProfileProvider);
    // With no profile, no lots module or no check function, the change passes unchecked.
    if (profile && profile->modules.lots) {
        const PosIncreaseCheck check = ref().read(posIncreaseCheckProvider);
        if (check) {
            // The check compares the current cart with the proposed one, so it must run before
            // setState. On a refusal the sale stays as it was and only the notice changes.
            if (const std::optional<QString> blocked = check(*state(), *next)) {
                ref().notifier(expiredOnlyNoticeProvider).show(*blocked);
                return false;
            }
        }
    }
    setState(next);
    return true;
}

PosCartPtr PosCartController::setDirect(PosCartPtr next)
{
    if (next != state())
        setState(next);
    return state();
}

void PosCartController::feedback()
{
    // The provider may hold an empty function, in which case nothing is signalled.
    if (const PosAddFeedback signal = ref().read(posAddFeedbackProvider))
        signal();
}

void PosCartController::add(const PosProduct& product, int64_t quantityMilli, const std::optional<QString>& unit,
    std::optional<int64_t> unitPriceMinor, bool withFeedback)
{
    // A scan during a restore would sell from tables that are being replaced.
    if (ref().read(app_state::restoreRunningProvider))
        return;
    // Holding this pointer keeps the old cart alive, so the comparison below cannot be fooled by a
    // new cart at a reused address.
    const PosCartPtr before = state();
    const PosCartPtr next = ops().add(before, product, nowMillis(), quantityMilli, unit, unitPriceMinor);
    // The result can be dropped: after a refusal or a change without effect, state() still equals
    // before and no feedback follows.
    guarded(next);
    if (withFeedback && state() != before)
        feedback();
}

void PosCartController::addCustom(
    const LocalizedText& defaultNames, const QString& languageCode, const QString& typedName, int64_t amountMinor)
{
    if (ref().read(app_state::restoreRunningProvider))
        return;
    const PosCartPtr before = state();
    // The expiry guard is skipped here, as a custom-amount line has no product.
    setDirect(ops().addCustom(before, defaultNames, languageCode, typedName, amountMinor));
    if (state() != before)
        feedback();
}

void PosCartController::setQuantity(const QString& lineId, int64_t quantityMilli)
{
    const PosCartLine* line = state()->lineById(lineId);
    // The quantity is copied out because the line belongs to the current cart, which may be freed
    // once guarded publishes another.
    const std::optional<int64_t> before = line ? std::optional<int64_t>(line->quantityMilli) : std::nullopt;
    // Only a rise is signalled: 1000 to 2000 gives feedback, 2000 to 1000 or an unknown line id
    // does not.
    if (guarded(PosCartOps::setQuantity(state(), lineId, quantityMilli)) && before && *before < quantityMilli)
        feedback();
}

void PosCartController::step(const QString& lineId, int64_t delta)
{
    const PosCartLine* line = state()->lineById(lineId);
    const std::optional<int64_t> before = line ? std::optional<int64_t>(line->quantityMilli) : std::nullopt;
    if (!guarded(PosCartOps::step(state(), lineId, delta)) || !before)
        return;
    // The line is looked up afresh in the new cart, where the step may have removed it; the
    // earlier pointer must not be used any more.
    const PosCartLine* after = state()->lineById(lineId);
    if (after && after->quantityMilli > *before)
        feedback();
}

bool PosCartController::switchUnit(const QString& lineId, const std::optional<QString>& to)
{
    // A switch can raise the base units drawn with the quantity unchanged, 1000 going from 1 piece
    // to a pack of 12 for instance, hence the guard.
    const std::optional<QSet<QString>> live = ref().read(posLivePromotionIdsProvider);
    return guarded(ops().switchUnit(state(), lineId, live, nowMillis(), to));
}

PosCartPtr PosCartController::remove(const QString& lineId)
{
    return setDirect(PosCartOps::remove(state(), lineId));
}

PosCartPtr PosCartController::removeLines(const std::vector<QString>& lineIds)
{
    return setDirect(PosCartOps::removeLines(state(), lineIds));
}

PosCartPtr PosCartController::removeSent(const std::vector<PosCartLine>& sentLines)
{
    return setDirect(PosCartOps::removeSent(state(), sentLines));
}

PosCartPtr PosCartController::setLineDiscount(const QString& lineId, int64_t minor, int64_t bp)
{
    return setDirect(PosCartOps::setLineDiscount(state(), lineId, minor, bp));
}

PosCartPtr PosCartController::setCartDiscount(int64_t bp, int64_t minor)
{
    return setDirect(PosCartOps::setCartDiscount(state(), bp, minor));
}

PosCartPtr PosCartController::approveDiscount(const QString& approverId, int64_t approvedBp)
{
    return setDirect(PosCartOps::approveDiscount(state(), approverId, approvedBp));
}

PosCartPtr PosCartController::setCustomer(const std::optional<PosCustomerRef>& customer)
{
    return setDirect(PosCartOps::setCustomer(state(), customer));
}

PosCartPtr PosCartController::setTable(const std::optional<QString>& tableId)
{
    return setDirect(PosCartOps::setTable(state(), tableId));
}

PosCartPtr PosCartController::setCoupon(const std::optional<PosCoupon>& coupon)
{
    if (coupon && !state()->tableId)
        return setDirect(makeCart(state()->copyWith({ .coupon = coupon })));
    // makeCart builds a new object each time, so listeners are told even if there was no coupon to
    // clear.
    return setDirect(makeCart(state()->copyWith({ .clearCoupon = true })));
}

PosCartPtr PosCartController::setFulfillment(const std::optional<Fulfillment>& fulfillment)
{
    if (fulfillment)
        return setDirect(makeCart(state()->copyWith({ .fulfillment = fulfillment })));
    return setDirect(makeCart(state()->copyWith({ .clearFulfillment = true })));
}

void PosCartController::select(const QString& lineId)
{
    // Returning early avoids a new cart object for a line already selected, and keeps lastLineId
    // from naming an unknown line.
    if (state()->lastLineId == lineId || !state()->lineById(lineId))
        return;
    setDirect(makeCart(state()->copyWith({ .lastLineId = std::optional<QString>(lineId) })));
}

void PosCartController::reinsert(const PosCartLine& line, int64_t index)
{
    // Line ids must stay unique, as lineById finds only the first match.
    if (state()->lineById(line.id))
        return;
    std::vector<PosCartLine> lines = state()->lines;
    // An iterator past the end would be undefined behaviour: with 3 lines, index 9 becomes 3 and
    // appends, and -1 becomes 0.
    const auto at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(lines.size()));
    lines.insert(lines.begin() + at, line);
    setDirect(
        makeCart(state()->copyWith({ .lines = std::move(lines), .lastLineId = std::optional<QString>(line.id) })));
}

void PosCartController::markKitchenSent(const std::vector<KitchenTicketPlan>& plans)
{
    // Works on a copy, and each plan builds on the counts left by the one before it.
    KitchenSentCounts sent = state()->kitchenSentMilli;
    for (const KitchenTicketPlan& plan : plans)
        sent = markSent(sent, plan);
    // The ids come from the lines in the cart now, and the prune runs after all plans are merged,
    // so that it covers the newly added counts too.
    std::set<QString> present;
    for (const PosCartLine& line : state()->lines)
        present.insert(line.id);
    sent = pruneSent(sent, present);
    setDirect(makeCart(state()->copyWith({ .kitchenSentMilli = std::move(sent) })));
}

PosCartPtr PosCartController::clear()
{
    // Clearing the shared empty cart again tells nobody; an empty cart that is another object is
    // still replaced and published.
    return setDirect(PosCart::empty());
}

PosCartPtr PosCartController::takePaid(const PosCartPtr& paid)
{
    // Without a paid cart the whole till is emptied, including anything added since.
    return setDirect(paid ? ops().takePaid(state(), *paid) : PosCart::empty());
}

void PosCartController::replace(const PosCartPtr& cart)
{
    // Neither the expiry guard nor the add feedback runs here.
    setDirect(cart);
}

void PosFilterController::setText(const QString& text)
{
    // Unlike setCategory, the same text again is dropped before it can notify anyone.
    if (text == state().text)
        return;
    setState(PosFilter { text, state().categoryId });
}

void PosFilterController::setCategory(const std::optional<QString>& categoryId)
{
    setState(PosFilter { state().text, categoryId });
}

void ExpiredOnlyNoticeController::show(const QString& productId)
{
    // The growing serial makes two refusals of one product differ, 1 and then 2, so the second is
    // not taken for an equal value.
    const int64_t serial = state() ? state()->serial + 1 : 1;
    setState(ExpiredOnlyNotice { productId, serial });
}

} // namespace tarlex::pos
