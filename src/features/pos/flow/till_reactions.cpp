/*
 * Subscribes to two till ports on construction and answers what they report: an expired-only sale
 * becomes a notice, a vanished table is taken off the cart. The callbacks capture this, so the
 * subscriptions are kept as members.
 */
#include "features/pos/flow/till_reactions.h"

#include "core/i18n_field.h"
#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_tables.h"

namespace tarlex::pos {

TillReactions::TillReactions(TillContext& till, std::function<void(std::function<void()>)> afterFrame)
    : m_till(till)
    , m_afterFrame(std::move(afterFrame))
{
    m_subscriptions.push_back(
        till.ports().onExpiredOnly([this](const ExpiredOnlyNotice& notice) { reportExpiredOnly(notice); }));
    m_subscriptions.push_back(till.ports().onTableState([this](const PosTables& tables) {
        // Until the tables are ready, a missing row does not mean that the table is gone.
        if (!tables.ready || !tables.tableId || tables.table)
            return;
        // The cart's table left the floor plan: the cart leaves it too, unless it moved on.
        const QString gone = *tables.tableId;
        m_afterFrame([this, gone] {
            if (m_till.cart()->tableId == gone)
                m_till.controller().setTable(std::nullopt);
        });
    }));
}

void TillReactions::reportExpiredOnly(const ExpiredOnlyNotice& notice)
{
    const std::optional<PosProduct> product = m_till.ports().shownProduct(notice.productId);
    const AppLocalizations l = m_till.texts();
    QString name;
    // A product that is no longer shown leaves the name empty; the notice still appears.
    if (product)
        name = pickI18n(product->nameI18n, l.localeName());
    m_till.snack(l.posExpiredOnlyNotice(name));
}

} // namespace tarlex::pos
