/*
 * Drives what a cashier can do with one cart line: change its quantity, discount it, remove it or
 * switch its unit, and weighs products for new lines too. Each action opens a dialog or sheet and
 * goes on in its callback, where the cart controller makes the change. Because the cart can change
 * while a dialog is open, callbacks carry the line's id, not a pointer to the line. Quantities are
 * in thousandths throughout, and done is handed along until the last step has answered.
 */
#include "features/pos/flow/line_actions.h"

#include "core/catalog/measure.h"
#include "features/pos/flow/discount_actions.h"
#include "features/pos/flow/new_line_gate.h"
#include "features/pos/state/pos_cart_controller.h"
#include "l10n/labels.h"

namespace tarlex::pos {

namespace {

// A product made from a measured line alone, to open the weigh dialog with.
PosProduct productOfLine(const PosCartLine& line)
{
    // Only the dialog sees this product: with a line given, weigh sets that line's quantity and
    // adds nothing to the cart. A line without a product id gets an empty id.
    PosProduct product {};
    product.id = line.productId.value_or(QString());
    product.nameI18n = line.nameI18n;
    product.unitKey = line.unitKey;
    product.priceMinor = line.unitPriceMinor;
    product.costMinor = line.costMinor;
    product.stockMilli = line.stockMilli;
    product.categoryId = line.categoryId;
    product.isDiscountAllowed = line.isDiscountAllowed;
    product.foreignPriced = line.foreignPriced;
    product.taxBp = line.taxBp;
    product.stockTracked = line.stockTracked;
    product.printStationId = line.printStationId;
    product.saleUnit = kSaleUnitBase;
    product.unitDecimal = line.unitDecimal;
    product.unitName = line.unitName;
    return product;
}

// The pack's name, a space and its piece count.
QString packPiecesLabel(const AppLocalizations& l, const PosPack& pack)
{
    return l.posPackPieces(packName(l, pack.nameKey, pack.label), QString::number(static_cast<qlonglong>(pack.qty)));
}

} // namespace

LineActions::LineActions(TillContext& till, NewLineGate& gate, DiscountActions& discounts)
    : m_till(till)
    , m_gate(gate)
    , m_discounts(discounts)
{
}

// Opens the sheet for a line and carries out the chosen action. The switch is offered only when
// switchLabel is set.
void LineActions::lineActions(const PosCartLine& line, Done done)
{
    m_till.dropKeyboard();
    const AppLocalizations l = m_till.texts();
    std::optional<QString> switchLabel {};
    if (line.pack && line.piecePriceMinor && !line.priceFromLabel && !line.mid) {
        // The label names the unit the line would change to, not the one it has. For a pack of 6,
        // a line sold by the piece (packQty 1) is offered the pack, and a line sold by the pack
        // (packQty 6) is offered the single unit.
        if (line.packQty <= 1)
            switchLabel = packPiecesLabel(l, *line.pack);
        else
            switchLabel = unitText(l, line.unitKey, lineUnitCustoms(line.unitKey, line.unitName, line.unitDecimal));
    }
    // The id is copied because the reference may no longer be valid when the sheet answers.
    const QString lineId = line.id;
    m_till.dialogs().showLineActionsSheet(
        m_till.screen(), line, switchLabel, m_till.live([this, lineId, done](std::optional<LineAction> action) {
            auto finish = [done] { finishWith(done); };
            // The line as it is now; a line removed meanwhile is left alone.
            const PosCartPtr cart = m_till.cart();
            // Points into the cart held just above, so that cart must stay in scope while the line
            // is used.
            const PosCartLine* current = cart->lineById(lineId);
            if (!action || !current) {
                finish();
                return;
            }
            switch (*action) {
            case LineAction::quantity:
                // This and the discount open a dialog of their own and take finish along, so they
                // return here; the immediate actions break out and finish below. Mixing the two up
                // would run done twice or not at all.
                editQuantity(*current, finish);
                return;
            case LineAction::discount:
                m_discounts.lineDiscount(*current, finish);
                return;
            case LineAction::remove:
                m_till.controller().remove(lineId);
                break;
            case LineAction::switchUnit:
                switchUnit(*current);
                break;
            }
            finish();
        }));
}

// Picks the dialog by the kind of line: weighing for measured units, a decimal entry where the
// line asks for one, and a whole count otherwise.
void LineActions::editQuantity(const PosCartLine& line, Done done)
{
    auto finish = [done] { finishWith(done); };
    if (isMeasured(line.unitKey)) {
        // A given line is never held back by an update being installed.
        weigh(productOfLine(line), &line, std::move(done));
        return;
    }
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup) {
        finish();
        return;
    }
    const AppLocalizations l = m_till.texts();
    const QString name = pickI18n(line.nameI18n, l.localeName());
    const QString lineId = line.id;
    // Takes thousandths as the decimal dialog gives them. No answer, zero or less leaves the line
    // as it was; a line is not removed this way.
    auto apply = [this, lineId, finish](std::optional<int64_t> milli) {
        if (milli && *milli > 0)
            m_till.controller().setQuantity(lineId, *milli);
        finish();
    };
    m_till.dropKeyboard();
    if (line.asksDecimal()) {
        const QString unit = unitText(l, line.unitKey, line.unitCustoms(), true);
        m_till.dialogs().showDecimalQuantityDialog(
            m_till.screen(), setup->currency, name, line.unitPriceMinor, unit, line.quantityMilli, m_till.live(apply));
        return;
    }
    // The count is of whatever the line is sold in, so a line sold by the pack shows the pack with
    // its pieces, and others show the plain unit.
    const QString unit = !line.pack || line.packQty <= 1 ? unitText(l, line.unitKey, line.unitCustoms(), true)
                                                         : packPiecesLabel(l, *line.pack);
    // This dialog works in whole numbers, so the quantity is divided on the way in and multiplied
    // on the way out: 3000 opens as 3, and an answer of 4 is stored as 4000.
    m_till.dialogs().showQuantityDialog(m_till.screen(), setup->currency, line.quantityMilli / 1000, name,
        line.unitPriceMinor, unit, std::nullopt, m_till.live([this, lineId, finish](std::optional<int64_t> count) {
            if (count && *count > 0)
                m_till.controller().setQuantity(lineId, *count * 1000);
            finish();
        }));
}

void LineActions::switchUnit(const PosCartLine& line)
{
    m_till.controller().switchUnit(line.id);
}

// Serves two cases: with a line its quantity is changed, without one the weighed product becomes a
// new line. Only the second asks the gate, which can hold back new sales.
void LineActions::weigh(const PosProduct& product, const PosCartLine* line, Done done)
{
    const std::optional<PosSetup> s = m_till.setup();
    if (!s || (!line && m_gate.blockNewSale())) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    // The line pointer is used only before the dialog opens. Its id and quantity are copied, and
    // the callback goes by the id.
    const std::optional<QString> lineId = line ? std::optional<QString>(line->id) : std::nullopt;
    const std::optional<int64_t> current = line ? std::optional<int64_t>(line->quantityMilli) : std::nullopt;
    m_till.dialogs().showWeighDialog(m_till.screen(), s->currency, current, product,
        m_till.live([this, product, lineId, done](std::optional<int64_t> milli) {
            // Without a positive weight, neither the cart nor the hint is touched.
            if (milli && *milli > 0) {
                if (lineId) {
                    m_till.controller().setQuantity(*lineId, *milli);
                } else {
                    m_gate.rxHint(product);
                    m_till.controller().add(product, *milli);
                }
            }
            finishWith(done);
        }));
}

} // namespace tarlex::pos
