// Tables and rounds: opening a table from the route, choosing and switching tables, sending
// the cart's new lines as a round and changing a line already on the bill.

#include "core/catalog/pack.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/table_bill_drafts.h"
#include "l10n/labels.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <string>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillTables, "tarlex.pos.tables")

// What a round would store: every line with the values a round takes from it. A round id
// stands for exactly these lines.
std::string roundFingerprint(const PosCart& cart)
{
    // Keeps keys in the order they were written, so equal lines give equal text. The order of the
    // lines counts too: the same two lines swapped give a different fingerprint.
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const PosCartLine& line : cart.lines)
        lines.push_back(line.toJson());
    // By default dump throws on text that is not valid UTF-8. Replacing the bad bytes keeps an odd
    // product name from stopping the send.
    return lines.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

// Looks the table up in the floor plan. A missing setup, a switched-off tables module, an unknown
// id and a failed read all give an empty result, so callers treat each of them as a table that
// does not exist.
std::optional<QString> PosActions::Impl::planTableName(PosActions& a, const QString& tableId)
{
    try {
        const std::optional<PosSetup> s = setup(a);
        if (!s || !s->profile || !s->profile->modules.tables)
            return std::nullopt;
        for (const PlanArea& area : a.m_container.read(floorPlanRepositoryProvider)->plan()) {
            for (const RestaurantTableRow& table : area.tables)
                if (table.id == tableId)
                    return table.name;
        }
    } catch (const std::exception& error) {
        qCWarning(lcTillTables) << "floor plan not read:" << error.what();
    }
    return std::nullopt;
}

QString PosActions::tableLabel(const QString& tableId) const
{
    const std::optional<QString> name = Impl::shownTableName(*this, tableId);
    // Falls back to an ellipsis when no name is known, so messages can be built without a check.
    return Impl::texts(*this).tablesTableName(name.value_or(QStringLiteral("…")));
}

// Puts the cart on the table named by the route. A walk-in sale with lines asks the cashier first;
// every other case goes straight to switchTable, which has its own question for lines not yet
// sent.
void PosActions::openTableFromRoute(const QString& tableId, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    const PosCartPtr cart = Impl::cart(*this);
    if (cart->tableId == tableId) {
        finish();
        return;
    }
    if (!cart->tableId && !cart->lines.empty()) {
        const std::optional<QString> name = Impl::planTableName(*this, tableId);
        if (!name) {
            // A table the plan does not know leaves the walk-in sale as it is.
            finish();
            return;
        }
        // The cart is read again after the plan lookup, so the dialog asks about the lines that
        // are there now. If the cart is empty or on a table by then, the question is dropped.
        const PosCartPtr again = Impl::cart(*this);
        if (!again->tableId && !again->lines.empty()) {
            dropKeyboard();
            m_dialogs.showCarryLinesDialog(m_screen.data(), static_cast<int64_t>(again->lines.size()),
                Impl::texts(*this).tablesTableName(*name),
                Impl::live(*this, [this, tableId, finish](std::optional<CarryChoice> choice) {
                    // Closing the dialog without a choice counts as going back: cart and table
                    // stay as they are.
                    if (!choice || *choice == CarryChoice::back) {
                        finish();
                        return;
                    }
                    auto open = Impl::live(
                        *this, [this, tableId, finish] { switchTable(tableId, [finish](bool) { finish(); }); });
                    // Parking comes first and the switch waits for it. Otherwise the lines stay in
                    // the cart and move along, because switchTable asks about unsent lines only
                    // when the cart is already on a table.
                    if (*choice == CarryChoice::park)
                        park(open);
                    else
                        open();
                }));
            return;
        }
    }
    switchTable(tableId, [finish](bool) { finish(); });
}

void PosActions::chooseTable(Done done)
{
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    if (Impl::cloud(*this) && m_neighbours.refreshTables)
        m_neighbours.refreshTables();
    // The time is handed over in UTC with the zone beside it, so the sheet does not depend on the
    // zone of the device.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Impl::nowMillis(*this), QTimeZone::utc());
    m_dialogs.showTablesSheet(m_screen.data(), Impl::cart(*this)->tableId, now, Impl::timeZone(*this),
        Impl::live(*this, [this, done](std::optional<TablePick> pick) {
            // Closing the sheet without a pick leaves the cart on its table.
            if (!pick) {
                if (done)
                    done();
                return;
            }
            switchTable(pick->tableId, [done](bool) {
                if (done)
                    done();
            });
        }));
}

// Moves the cart to another table, or off tables when tableId is empty. done gets true only when
// the cart ends up where it was asked to go; false means the cashier went back or the send failed.
void PosActions::switchTable(const std::optional<QString>& tableId, DoneBool done)
{
    auto answer = [done](bool yes) {
        if (done)
            done(yes);
    };
    const PosCartPtr cart = Impl::cart(*this);
    // Two empty values count as equal, so leaving a table when there is none is answered with true
    // straight away.
    if (cart->tableId == tableId) {
        answer(true);
        return;
    }
    if (cart->tableId && !cart->lines.empty()) {
        dropKeyboard();
        // The ids are noted before the dialog opens, because the cart can change while it is up.
        std::vector<QString> lineIds {};
        for (const PosCartLine& line : cart->lines)
            lineIds.push_back(line.id);
        m_dialogs.showUnsentLinesDialog(m_screen.data(), Impl::mayBook(*this), static_cast<int64_t>(lineIds.size()),
            tableLabel(*cart->tableId),
            Impl::live(*this, [this, tableId, lineIds, answer](std::optional<UnsentChoice> choice) {
                if (!choice || *choice == UnsentChoice::back) {
                    answer(false);
                    return;
                }
                if (*choice == UnsentChoice::send) {
                    // The table changes only after the round is stored. If the send fails, the
                    // lines stay in the cart on the old table and can be sent again.
                    sendToTable(false, Impl::live(*this, [this, tableId, answer](bool sent) {
                        if (!sent) {
                            answer(false);
                            return;
                        }
                        Impl::controller(*this).setTable(tableId);
                        answer(true);
                    }));
                    return;
                }
                // Exactly the lines the cashier was asked about; one added meanwhile stays.
                Impl::controller(*this).removeLines(lineIds);
                Impl::controller(*this).setTable(tableId);
                answer(true);
            }));
        return;
    }
    // Reached without a question when the cart has no table or no lines. Lines of a walk-in sale
    // are kept and from now on count as unsent lines of the new table.
    Impl::controller(*this).setTable(tableId);
    answer(true);
}

// Stores the cart's lines as one round on the table's bill, then clears them from the cart and
// tells the kitchen. done gets true once the round is stored; how the kitchen print turns out does
// not change that answer.
void PosActions::sendToTable(bool allStations, DoneBool done)
{
    auto answer = [done](bool yes) {
        if (done)
            done(yes);
    };
    const std::optional<PosSetup> setup = Impl::setup(*this);
    const std::optional<app_state::SessionUser> user = Impl::user(*this);
    const PosCartPtr cart = Impl::cart(*this);
    // m_sendingTable keeps a second tap from sending the same lines while a send is running. These
    // refusals show no message; the caller just gets false.
    if (m_sendingTable || !Impl::mayBook(*this) || !setup || !user || !cart->tableId || cart->lines.empty()) {
        answer(false);
        return;
    }
    const QString tableId = *cart->tableId;
    const QString label = tableLabel(tableId);
    m_sendingTable = true;
    changed();
    // The id is kept across failed sends so that a round the database did take is not
    // stored twice; once the lines differ from those it was made for, it stands for another
    // round and a new id is made, so that the lines added meanwhile are not dropped as a
    // repeat.
    const std::string fingerprint = roundFingerprint(*cart);
    // One coffee whose send fails keeps its id, and a retry with that same coffee uses it again.
    // If a tea is added before the retry, the text differs and the round gets a new id.
    if (!m_pendingRoundId || m_pendingRoundLines != fingerprint) {
        m_pendingRoundId = Impl::newIdNow(*this);
        m_pendingRoundLines = fingerprint;
    }
    const QString roundId = *m_pendingRoundId;
    dropKeyboard();

    // The flag is cleared before the answer goes out, because the answer may itself lead to the
    // next step, such as the payment in sendAndPay.
    auto stop = [this, answer](bool yes) {
        m_sendingTable = false;
        changed();
        answer(yes);
    };
    try {
        std::optional<QString> shiftId {};
        if (const std::optional<ShiftRow> shift = Impl::openShift(*this, *setup, *user))
            shiftId = shift->id;
        const TableRoundDraft draft
            = buildRoundDraft(*cart, user->userId, Impl::channel(*this), roundId, *setup, shiftId, tableId);
        m_container.read(tableBillRepositoryProvider)->addRound(draft);
    } catch (const UnknownProductsException& unknown) {
        if (mounted()) {
            QStringList names {};
            const QString language = Impl::language(*this);
            // The exception carries product ids, so the names are taken from the cart lines. Lines
            // without a product id are skipped, and a product on two lines is named twice.
            for (const PosCartLine& line : cart->lines) {
                if (line.productId
                    && std::find(unknown.productIds().begin(), unknown.productIds().end(), *line.productId)
                        != unknown.productIds().end())
                    names.push_back(pickI18n(line.nameI18n, language));
            }
            snack(Impl::texts(*this).posSaleUnknownProducts(names.join(QStringLiteral(" · "))), std::nullopt,
                ui::NoticeKind::error);
        }
        stop(false);
        return;
    } catch (const std::exception& error) {
        qCWarning(lcTillTables) << "round not stored:" << error.what();
        if (mounted())
            snack(Impl::texts(*this).posTablesSendFailed(), std::nullopt, ui::NoticeKind::error);
        // The pending id is left in place on purpose here, so that the next try with the same
        // lines repeats this round.
        stop(false);
        return;
    }
    // Cleared only after addRound has returned. Ordering the very same lines again later then
    // makes a new round instead of passing for a repeat.
    m_pendingRoundId.reset();
    m_pendingRoundLines.clear();
    // Gets the lines as they were sent, not the cart as it is now, so lines added since are not
    // named as sent.
    Impl::controller(*this).removeSent(cart->lines);
    Impl::nudgeSync(*this);
    if (mounted()) {
        // Printing by stations works from the sent cart, which no longer matches the live one. The
        // other way works from the table and the round id.
        if (Impl::kitchenByStations(*this)) {
            snack(Impl::texts(*this).posTablesSent(label), std::nullopt, ui::NoticeKind::success);
            KitchenSendOptions options {};
            options.tableName = label;
            options.quietIfEmpty = true;
            kitchenSend(cart, !allStations, options);
        } else {
            Impl::kitchenAfterSend(*this, tableId, roundId, label);
        }
    }
    stop(true);
}

// Builds the product as it can be sold now. No id, no setup, or an item that is missing, inactive
// or deleted gives an empty result; billLineActions then lets the line be lowered or removed but
// not raised.
std::optional<PosProduct> PosActions::Impl::catalogProduct(PosActions& a, const std::optional<QString>& productId)
{
    const std::optional<PosSetup> s = setup(a);
    if (!productId || !s)
        return std::nullopt;
    const std::optional<ProductDetail> item = a.m_container.read(catalogRepositoryProvider)->productById(*productId);
    if (!item || !item->product.isActive || item->product.deletedAt)
        return std::nullopt;
    std::vector<PromotionRule> rules {};
    const auto loaded = a.m_container.read(promotionRulesProvider);
    // Promotion rules that are not loaded yet are not waited for; the product is then built
    // without any.
    if (loaded.hasValue()) {
        const auto found = loaded.value().constFind(*productId);
        if (found != loaded.value().constEnd())
            rules = *found;
    }
    return posProductFrom(*item, s->currency, s->rateContext(), rules, storeUnits(a));
}

// Changes a line that was already sent. Lowering or removing rewrites the line on the bill, while
// raising it puts the extra into the cart as a new line to send.
void PosActions::billLineActions(const OrderItemRow& line, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    const PosCartPtr cart = Impl::cart(*this);
    const std::optional<app_state::SessionUser> user = Impl::user(*this);
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!cart->tableId || !user || !setup || !Impl::mayBook(*this)) {
        finish();
        return;
    }
    const QString tableId = *cart->tableId;
    const QString name = pickI18n(line.productNameI18n, Impl::language(*this));
    const std::optional<PosProduct> product = Impl::catalogProduct(*this, line.productId);
    if (!mounted())
        return;
    const int64_t whole = line.quantityMilli / 1000;
    // Quantities are in thousandths: 3000 is 3 pieces and may be changed, 1500 leaves a rest of
    // 500 and may not. Measured products are refused even at a round number. A product that is
    // gone passes if the quantity is whole.
    const bool quantityAllowed = line.quantityMilli % 1000 == 0 && !(product && product->isMeasured());

    // Writes the new quantity of the sent line and reports it.
    auto change = [this, line, tableId, finish](int64_t newMilli) {
        // The user is read again, because the change is booked in their name and dialogs have been
        // open since the first check.
        const std::optional<app_state::SessionUser> member = Impl::user(*this);
        if (!member || !mounted()) {
            finish();
            return;
        }
        std::optional<LineChangeResult> result {};
        try {
            result = m_container.read(tableBillRepositoryProvider)
                         ->changeLine(Impl::newIdNow(*this), line.id, newMilli, tableId, member->userId);
        } catch (const TableBillClosedException&) {
            // The bill was closed while the dialogs were open, so the cashier is told and nothing
            // is printed.
            snack(Impl::texts(*this).posTablesAlreadyPaid(tableLabel(tableId)), std::nullopt, ui::NoticeKind::warning);
            finish();
            return;
        }
        if (!result || !mounted()) {
            finish();
            return;
        }
        Impl::nudgeSync(*this);
        const AppLocalizations l = Impl::texts(*this);
        // Taking the last of an order may void it, and then the message says that the table is
        // free instead of naming a smaller quantity.
        snack(result->orderVoided ? l.posTablesTableFreed() : l.posTablesLineReduced(), std::nullopt,
            ui::NoticeKind::success);
        if (Impl::kitchenByStations(*this))
            Impl::printStorno(*this, tableId, *result);
        finish();
    };

    dropKeyboard();
    m_dialogs.showBillLineSheet(m_screen.data(), quantityAllowed, name,
        Impl::live(*this,
            [this, line, name, whole, product, setup = *setup, change, finish](std::optional<LineAction> action) {
                if (!action) {
                    finish();
                    return;
                }
                if (*action == LineAction::quantity) {
                    const AppLocalizations l = Impl::texts(*this);
                    std::optional<QString> unit {};
                    if (product)
                        unit
                            = unitText(l, product->unitKey, lineUnitCustoms(product->unitKey, product->unitName), true);
                    // A line whose product is gone can only be lowered.
                    const std::optional<int64_t> max = product ? std::nullopt : std::optional<int64_t>(whole);
                    m_dialogs.showQuantityDialog(m_screen.data(), setup.currency, whole, name, line.unitPriceMinor,
                        unit, max,
                        Impl::live(*this, [this, line, product, change, finish](std::optional<int64_t> count) {
                            if (!count) {
                                finish();
                                return;
                            }
                            // The dialog counts whole pieces, so 2 becomes 2000 before it is
                            // compared with the stored quantity.
                            const int64_t newMilli = *count * 1000;
                            if (newMilli == line.quantityMilli) {
                                finish();
                                return;
                            }
                            if (newMilli < line.quantityMilli) {
                                change(newMilli);
                                return;
                            }
                            // More than was sent: the extra goes to the new items, not into the
                            // round that already went out.
                            if (!product) {
                                finish();
                                return;
                            }
                            // The extra must be sold in the same pack as the sent line. If the
                            // product no longer has a level for that pack size, nothing is added
                            // and the cashier is told.
                            const std::optional<QString> level = lineLevel(product->levels(), line.packQty);
                            const AppLocalizations l = Impl::texts(*this);
                            if (!level) {
                                snack(l.packChanged(), std::nullopt, ui::NoticeKind::warning);
                                finish();
                                return;
                            }
                            // Adds just the difference: with 2000 sent and 5 entered, 3000 goes to
                            // the cart and the sent line stays at 2000.
                            Impl::controller(*this).add(*product, newMilli - line.quantityMilli, level);
                            snack(l.posTablesLineMoreAdded(), std::nullopt, ui::NoticeKind::success);
                            finish();
                        }));
                    return;
                }
                if (*action != LineAction::remove) {
                    finish();
                    return;
                }
                const AppLocalizations l = Impl::texts(*this);
                ui::ConfirmDialogOptions options {};
                options.title = l.posTablesLineRemoveConfirm(name);
                options.confirmLabel = l.posRemoveLine();
                // The hint appears under the same condition under which change prints a storno.
                if (Impl::kitchenByStations(*this))
                    options.message = l.posTablesLineRemoveHint();
                options.destructive = true;
                m_neighbours.confirm(
                    m_screen.data(), std::move(options), runOnce<bool>(Impl::live(*this, [change, finish](bool yes) {
                        // A quantity of 0 takes the line off the bill by the same path as lowering
                        // it.
                        if (yes)
                            change(0);
                        else
                            finish();
                    })));
            }));
}

} // namespace tarlex::pos
