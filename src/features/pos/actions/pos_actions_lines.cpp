// One line of the open cart: its actions sheet, its quantity and its unit switch.

#include "core/catalog/measure.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "l10n/labels.h"

namespace tarlex::pos {

namespace {

// A product made from a measured line alone, to open the weigh dialog with.
PosProduct productOfLine(const PosCartLine& line)
{
    // Filled from the line rather than from the catalog, so the dialog opens with the price, cost
    // and tax the line already has.
    PosProduct product {};
    // A line without a product, such as a custom one, gets an empty id.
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

void PosActions::lineActions(const PosCartLine& line, Done done)
{
    dropKeyboard();
    const AppLocalizations l = Impl::texts(*this);
    std::optional<QString> switchLabel {};
    // A switch is offered only if the line knows both its pack and its piece price, the price did
    // not come from a label and mid is not set.
    if (line.pack && line.piecePriceMinor && !line.priceFromLabel && !line.mid) {
        // The label names the unit to switch to, not the present one: a line with packQty 1 is
        // offered the pack, one with packQty 12 the single unit.
        if (line.packQty <= 1)
            switchLabel = packPiecesLabel(l, *line.pack);
        else
            switchLabel = unitText(l, line.unitKey, lineUnitCustoms(line.unitKey, line.unitName, line.unitDecimal));
    }
    // The sheet answers later, when the reference passed in may no longer be valid, so only the id
    // is kept and the line is looked up again.
    const QString lineId = line.id;
    m_dialogs.showLineActionsSheet(
        m_screen.data(), line, switchLabel, Impl::live(*this, [this, lineId, done](std::optional<LineAction> action) {
            auto finish = [done] {
                if (done)
                    done();
            };
            // The line as it is now; a line removed meanwhile is left alone.
            const PosCartPtr cart = Impl::cart(*this);
            const PosCartLine* current = cart->lineById(lineId);
            if (!action || !current) {
                finish();
                return;
            }
            // Quantity and discount open steps of their own and take finish along, so they return
            // here; the other two are complete at once and fall through to the finish below.
            switch (*action) {
            case LineAction::quantity:
                editQuantity(*current, finish);
                return;
            case LineAction::discount:
                lineDiscount(*current, finish);
                return;
            case LineAction::remove:
                Impl::controller(*this).remove(lineId);
                break;
            case LineAction::switchUnit:
                switchUnit(*current);
                break;
            }
            finish();
        }));
}

// Picks the dialog by the kind of line: weighing for measured units, a decimal entry where the
// line asks for one, otherwise a whole count. All but the weighing write the result by line id, as
// the answer comes later.
void PosActions::editQuantity(const PosCartLine& line, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    if (isMeasured(line.unitKey)) {
        // A given line is never held back by an update being installed.
        weigh(productOfLine(line), &line, std::move(done));
        return;
    }
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup) {
        finish();
        return;
    }
    const AppLocalizations l = Impl::texts(*this);
    const QString name = pickI18n(line.nameI18n, l.localeName());
    const QString lineId = line.id;
    // Takes thousandths, as the cart stores them. A closed dialog, zero or a negative amount
    // leaves the line unchanged; removing it is a separate action.
    auto apply = [this, lineId, finish](std::optional<int64_t> milli) {
        if (milli && *milli > 0)
            Impl::controller(*this).setQuantity(lineId, *milli);
        finish();
    };
    dropKeyboard();
    if (line.asksDecimal()) {
        const QString unit = unitText(l, line.unitKey, line.unitCustoms(), true);
        m_dialogs.showDecimalQuantityDialog(m_screen.data(), setup->currency, name, line.unitPriceMinor, unit,
            line.quantityMilli, Impl::live(*this, apply));
        return;
    }
    // Counts are in pieces unless the line is sold by a pack of more than one, where the label
    // shows the pack and its piece count.
    const QString unit = !line.pack || line.packQty <= 1 ? unitText(l, line.unitKey, line.unitCustoms(), true)
                                                         : packPiecesLabel(l, *line.pack);
    // This dialog works in whole units while the cart holds thousandths: 3000 is shown as 3, and
    // an entered 5 is stored as 5000.
    m_dialogs.showQuantityDialog(m_screen.data(), setup->currency, line.quantityMilli / 1000, name, line.unitPriceMinor,
        unit, std::nullopt, Impl::live(*this, [this, lineId, finish](std::optional<int64_t> count) {
            if (count && *count > 0)
                Impl::controller(*this).setQuantity(lineId, *count * 1000);
            finish();
        }));
}

void PosActions::switchUnit(const PosCartLine& line)
{
    Impl::controller(*this).switchUnit(line.id);
}

} // namespace tarlex::pos
