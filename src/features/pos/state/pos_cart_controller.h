#pragma once

// The one open sale of the device and the till's small notifiers. Every change of the open
// sale goes through PosCartController: it applies an operation of PosCartOps, refuses
// increases of products that only have expired stock left, gives the add feedback and
// publishes the new cart. Listeners are told of every new cart object; the very same object
// again tells nobody.

#include "core/kitchen/print_stations.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/pos_product.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::pos {

// The session's app mode and store id: the open sale belongs to this pair.
using PosSessionScope = std::pair<std::optional<QString>, std::optional<QString>>;
extern const state::Provider<PosSessionScope> posSessionScopeProvider;

// Names the first product whose increase from `before` to `after` only expired stock could
// supply, or none. Asked only in stores with the lots module.
using PosIncreaseCheck = std::function<std::optional<QString>(const PosCart& before, const PosCart& after)>;
extern const state::Provider<PosIncreaseCheck> posIncreaseCheckProvider;

// The ids of every promotion rule the till has loaded, or none while none are loaded (then
// every offer of a line counts).
extern const state::Provider<std::optional<QSet<QString>>> posLivePromotionIdsProvider;

// Signals that a product was added to the cart (the add sound and flash).
using PosAddFeedback = std::function<void()>;
extern const state::Provider<PosAddFeedback> posAddFeedbackProvider;

class PosCartController final : public state::Notifier<PosCartPtr> {
public:
    explicit PosCartController(std::optional<PosCartPtr> initial = std::nullopt);

    PosCartPtr build(state::Ref& ref) override;

    void add(const PosProduct& product, int64_t quantityMilli = 1000, const std::optional<QString>& unit = std::nullopt,
        std::optional<int64_t> unitPriceMinor = std::nullopt, bool feedback = true);
    void addCustom(
        const LocalizedText& defaultNames, const QString& languageCode, const QString& typedName, int64_t amountMinor);
    void setQuantity(const QString& lineId, int64_t quantityMilli);
    void step(const QString& lineId, int64_t delta);
    // False when the expiry guard refused the switch; true otherwise, also when nothing changed.
    bool switchUnit(const QString& lineId, const std::optional<QString>& to = std::nullopt);
    PosCartPtr remove(const QString& lineId);
    PosCartPtr removeLines(const std::vector<QString>& lineIds);
    PosCartPtr removeSent(const std::vector<PosCartLine>& sentLines);
    PosCartPtr setLineDiscount(const QString& lineId, int64_t minor, int64_t bp);
    PosCartPtr setCartDiscount(int64_t bp = 0, int64_t minor = 0);
    PosCartPtr approveDiscount(const QString& approverId, int64_t approvedBp);
    PosCartPtr setCustomer(const std::optional<PosCustomerRef>& customer);
    PosCartPtr setTable(const std::optional<QString>& tableId);
    // Coupons are not used at a table: there any coupon is cleared instead.
    PosCartPtr setCoupon(const std::optional<PosCoupon>& coupon);
    PosCartPtr setFulfillment(const std::optional<Fulfillment>& fulfillment);
    void select(const QString& lineId);
    // Undo of a removal: the line back at the index (clamped), unless its id is present.
    void reinsert(const PosCartLine& line, int64_t index);
    void markKitchenSent(const std::vector<KitchenTicketPlan>& plans);
    PosCartPtr clear();
    // The sale of `paid` is booked: its lines leave the till, what was added since stays.
    PosCartPtr takePaid(const PosCartPtr& paid);
    // Sets a cart as it is (the autosave's restore).
    void replace(const PosCartPtr& cart);

    // The open sale that the last change of app mode or store replaced, with the scope it
    // belonged to; handed out once, so that it can be parked instead of lost.
    std::optional<std::pair<PosCartPtr, PosSessionScope>> takeDisplaced();

private:
    PosCartOps ops();
    int64_t nowMillis();
    // Sets `next` unless the expiry guard refuses it; false when refused.
    bool guarded(const PosCartPtr& next);
    PosCartPtr setDirect(PosCartPtr next);
    void feedback();

    std::optional<PosCartPtr> m_initial;
    bool m_built = false;
    PosSessionScope m_scope;
    std::optional<std::pair<PosCartPtr, PosSessionScope>> m_displaced;
};

extern const state::NotifierProvider<PosCartController> posCartProvider;

// The till's product filter.
struct PosFilter {
    QString text;
    std::optional<QString> categoryId;

    bool isEmpty() const { return text.trimmed().isEmpty() && !categoryId; }
    friend bool operator==(const PosFilter&, const PosFilter&) = default;
};

class PosFilterController final : public state::Notifier<PosFilter> {
public:
    PosFilter build(state::Ref&) override { return {}; }
    void setText(const QString& text);
    // Always a new value, even for the same category.
    void setCategory(const std::optional<QString>& categoryId);
};

// The filter lives while something watches it and starts empty each time.
extern const state::NotifierProvider<PosFilterController> posFilterProvider;

// A refused increase of a product with only expired stock left.
struct ExpiredOnlyNotice {
    QString productId;
    int64_t serial = 1;
    friend bool operator==(const ExpiredOnlyNotice&, const ExpiredOnlyNotice&) = default;
};

class ExpiredOnlyNoticeController final : public state::Notifier<std::optional<ExpiredOnlyNotice>> {
public:
    std::optional<ExpiredOnlyNotice> build(state::Ref&) override { return std::nullopt; }
    void show(const QString& productId);
};

extern const state::NotifierProvider<ExpiredOnlyNoticeController> expiredOnlyNoticeProvider;

} // namespace tarlex::pos
