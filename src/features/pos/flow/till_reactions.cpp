#include "features/pos/flow/till_reactions.h"

#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_tables.h"

namespace tarlex::pos {

TillReactions::TillReactions(TillContext& till, std::function<void(std::function<void()>)> afterFrame)
    : m_till(till)
    , m_afterFrame(std::move(afterFrame))
{
    state::ProviderContainer& container = till.container();
    m_subscriptions.push_back(container.listen(expiredOnlyNoticeProvider,
        [this](const std::optional<ExpiredOnlyNotice>*, const std::optional<ExpiredOnlyNotice>& notice) {
            if (notice)
                reportExpiredOnly(*notice);
        }));
    m_subscriptions.push_back(container.listen(posTablesProvider, [this](const PosTables*, const PosTables& tables) {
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
    const auto products = m_till.container().read(posProductsProvider);
    const AppLocalizations l = m_till.texts();
    QString name;
    if (products.hasValue()) {
        for (const PosProduct& product : products.value()) {
            if (product.id == notice.productId) {
                name = pickI18n(product.nameI18n, l.localeName());
                break;
            }
        }
    }
    m_till.snack(l.posExpiredOnlyNotice(name));
}

} // namespace tarlex::pos
