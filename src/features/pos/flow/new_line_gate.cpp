/*
 * Both checks take an empty cart as the sign that no sale is under way: only then can a running
 * update refuse the line, and only then is the memory of hinted products dropped.
 */
#include "features/pos/flow/new_line_gate.h"

#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_product.h"
#include "services/update/update_state.h"

namespace tarlex::pos {

NewLineGate::NewLineGate(TillContext& till)
    : m_till(till)
{
}

bool NewLineGate::blockNewSale()
{
    const std::optional<UpdateState> update = m_till.ports().update();
    if (!update)
        return false;
    const bool installing = update->phase == UpdatePhase::backingUp || update->phase == UpdatePhase::installing
        || update->phase == UpdatePhase::handedOver;
    if (!installing || !m_till.cart()->lines.empty())
        return false;
    m_till.snack(m_till.texts().posUpdateRequired(), std::nullopt, ui::NoticeKind::warning);
    return true;
}

void NewLineGate::rxHint(const PosProduct& product)
{
    // The reset happens at the next hint and not when a sale ends, so rxHinted() may hold the last
    // sale's ids until then.
    if (m_till.cart()->lines.empty())
        m_rxHinted.clear();
    if (!rxToastDue(product, m_rxHinted))
        return;
    m_rxHinted.insert(product.id);
    m_till.snack(m_till.texts().posPharmacyRxToast());
}

} // namespace tarlex::pos
