/*
 * Moves the till's cart between tables, stores its lines as rounds on a table's bill and changes
 * lines that are already on that bill. The cart's table and lines decide the path: walk-in lines
 * are asked about before they go to a table, and unsent lines of a table are sent or removed
 * before the cart leaves it. Dialogs answer through callbacks, and the caller's own callback is
 * handed along until the chosen path ends. A send runs under m_sendingTable and keeps its round id
 * until the round is stored; only then do the lines leave the cart and the kitchen step follows.
 */
#include "features/pos/flow/table_actions.h"

#include "core/catalog/pack.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/flow/cart_command_actions.h"
#include "features/pos/flow/kitchen_actions.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/table_bill_drafts.h"
#include "l10n/labels.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillTables, "tarlex.pos.tables")

// What a round would store: every line with the values a round takes from it. A round id
// stands for exactly these lines.
std::string roundFingerprint(const PosCart& cart)
{
    // The array keeps the cart's line order, so the same lines in another order give another
    // fingerprint.
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const PosCartLine& line : cart.lines)
        lines.push_back(line.toJson());
    // Text that is not valid UTF-8 is written with a replacement character. The library's default
    // handler would throw here, outside the try block of storeRound, and end the send.
    return lines.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

TableActions::TableActions(TillContext& till, CartCommandActions& cart, KitchenActions& kitchen)
    : m_till(till)
    , m_cart(cart)
    , m_kitchen(kitchen)
{
}

std::optional<QString> TableActions::planTableName(const QString& tableId)
{
    // A failed read is logged and ends like an unknown table: openTableFromRoute then leaves the
    // walk-in sale alone instead of failing.
    try {
        const std::optional<PosSetup> s = m_till.setup();
        if (!s || !s->profile || !s->profile->modules.tables)
            return std::nullopt;
        for (const PlanArea& area : m_till.ports().tables.plan()) {
            for (const RestaurantTableRow& table : area.tables)
                if (table.id == tableId)
                    return table.name;
        }
    } catch (const std::exception& error) {
        qCWarning(lcTillTables) << "floor plan not read:" << error.what();
    }
    return std::nullopt;
}

QString TableActions::tableLabel(const QString& tableId) const
{
    return m_till.tableLabel(tableId);
}

// ---- Opening, choosing and switching tables ----

void TableActions::openTableFromRoute(const QString& tableId, Done done)
{
    auto finish = [done] { finishWith(done); };
    const PosCartPtr cart = m_till.cart();
    if (cart->tableId == tableId) {
        finish();
        return;
    }
    // Only lines of a walk-in sale need the carry question here. An empty cart, or one that
    // already has a table, goes straight to switchTable, which asks about unsent lines itself.
    if (!cart->tableId && !cart->lines.empty()) {
        const std::optional<QString> name = planTableName(tableId);
        if (!name) {
            // A table the plan does not know leaves the walk-in sale as it is.
            finish();
            return;
        }
        // Read again after the plan lookup, since the question only makes sense while there are
        // still walk-in lines. Otherwise the plain switch below is enough.
        const PosCartPtr again = m_till.cart();
        if (!again->tableId && !again->lines.empty()) {
            carryLinesTo(tableId, *name, finish);
            return;
        }
    }
    switchTable(tableId, [finish](bool) { finish(); });
}

void TableActions::carryLinesTo(const QString& tableId, const QString& name, Done done)
{
    m_till.dropKeyboard();
    m_till.dialogs().showCarryLinesDialog(m_till.screen(), static_cast<int64_t>(m_till.cart()->lines.size()),
        m_till.texts().tablesTableName(name), m_till.live([this, tableId, done](std::optional<CarryChoice> choice) {
            if (!choice || *choice == CarryChoice::back) {
                finishWith(done);
                return;
            }
            // Carrying needs no step that moves lines: the cart has no table yet, so switchTable
            // just sets one and the lines stay in it. When the cashier parks, the same function is
            // handed to park, and the switch waits until park calls it.
            auto open
                = m_till.live([this, tableId, done] { switchTable(tableId, [done](bool) { finishWith(done); }); });
            if (*choice == CarryChoice::park)
                m_cart.park(open);
            else
                open();
        }));
}

void TableActions::chooseTable(Done done)
{
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    // The refresh hook is optional and is called only for a cloud store. The sheet opens right
    // after the call, without waiting for an answer from it.
    if (m_till.cloud() && m_till.neighbours().refreshTables)
        m_till.neighbours().refreshTables();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_till.nowMillis(), QTimeZone::utc());
    m_till.dialogs().showTablesSheet(m_till.screen(), m_till.cart()->tableId, now, m_till.timeZone(),
        m_till.live([this, done](std::optional<TablePick> pick) {
            // No pick leaves the cart at its present table, with its lines untouched.
            if (!pick) {
                finishWith(done);
                return;
            }
            switchTable(pick->tableId, [done](bool) { finishWith(done); });
        }));
}

void TableActions::switchTable(const std::optional<QString>& tableId, DoneBool done)
{
    // The callback is optional, so each answer goes through this check instead of calling an empty
    // function.
    auto answer = [done](bool yes) {
        if (done)
            done(yes);
    };
    const PosCartPtr cart = m_till.cart();
    // Both sides are optional, so going from the direct sale to the direct sale also counts as
    // already there and answers true.
    if (cart->tableId == tableId) {
        answer(true);
        return;
    }
    // Without a table the lines belong to no bill yet and may follow the cart to any table. With a
    // table but no lines there is nothing to lose. Only unsent lines entered for another table
    // need the question below.
    if (!cart->tableId || cart->lines.empty()) {
        m_till.controller().setTable(tableId);
        answer(true);
        return;
    }
    m_till.dropKeyboard();
    // The ids are copied before the dialog opens, because the cart can change while it is shown.
    std::vector<QString> lineIds {};
    for (const PosCartLine& line : cart->lines)
        lineIds.push_back(line.id);
    m_till.dialogs().showUnsentLinesDialog(m_till.screen(), m_till.mayBook(), static_cast<int64_t>(lineIds.size()),
        tableLabel(*cart->tableId), m_till.live([this, tableId, lineIds, answer](std::optional<UnsentChoice> choice) {
            if (!choice || *choice == UnsentChoice::back) {
                answer(false);
                return;
            }
            if (*choice == UnsentChoice::send) {
                // The cart keeps its old table during the send, since sendToTable takes the target
                // from the cart. The table changes only after a stored round; a failed send leaves
                // the cart and its lines where they were and answers false.
                sendToTable(false, m_till.live([this, tableId, answer](bool sent) {
                    if (sent)
                        m_till.controller().setTable(tableId);
                    answer(sent);
                }));
                return;
            }
            // Exactly the lines the cashier was asked about; one added meanwhile stays.
            m_till.controller().removeLines(lineIds);
            m_till.controller().setTable(tableId);
            answer(true);
        }));
}

// ---- Rounds ----

void TableActions::sendToTable(bool allStations, DoneBool done)
{
    const std::optional<PosSetup> setup = m_till.setup();
    const std::optional<app_state::SessionUser> user = m_till.user();
    const PosCartPtr cart = m_till.cart();
    // A send needs the right to book, a setup, a member, a table and at least one line.
    // m_sendingTable also refuses a second send started while the first still runs, for instance
    // from a changed() listener.
    if (m_sendingTable || !m_till.mayBook() || !setup || !user || !cart->tableId || cart->lines.empty()) {
        if (done)
            done(false);
        return;
    }
    const QString tableId = *cart->tableId;
    const QString label = tableLabel(tableId);
    // Set before changed(), so that a listener asking sendingTable() already sees the send as
    // running.
    m_sendingTable = true;
    m_till.changed();
    const QString roundId = roundIdFor(*cart);
    m_till.dropKeyboard();

    const bool stored = storeRound(*cart, *setup, *user, tableId, roundId);
    // The cart passed on is the one that was stored, so afterRoundStored removes the lines of this
    // round and not whatever the cart holds by then.
    if (stored)
        afterRoundStored(cart, tableId, roundId, label, allStations);
    // Cleared before the listeners and the callback run, so a callback that starts another send is
    // not refused by the flag.
    m_sendingTable = false;
    m_till.changed();
    if (done)
        done(stored);
}

QString TableActions::roundIdFor(const PosCart& cart)
{
    // The id is kept across failed sends so that a round the database did take is not stored
    // twice; once the lines differ from those it was made for, it stands for another round
    // and a new id is made, so that the lines added meanwhile are not dropped as a repeat.
    const std::string fingerprint = roundFingerprint(cart);
    if (!m_pendingRoundId || m_pendingRoundLines != fingerprint) {
        // Id and fingerprint are replaced together, as each is only valid with the other. If a
        // send of lines A and B fails, a retry of A and B finds the same text and keeps the id;
        // with C added the text differs and a new pair is made.
        m_pendingRoundId = m_till.newIdNow();
        m_pendingRoundLines = fingerprint;
    }
    return *m_pendingRoundId;
}

bool TableActions::storeRound(const PosCart& cart, const PosSetup& setup, const app_state::SessionUser& user,
    const QString& tableId, const QString& roundId)
{
    try {
        std::optional<QString> shiftId {};
        // An open shift is not required: without one the round is stored with no shift id.
        if (const std::optional<ShiftRow> shift = m_till.openShift(setup, user))
            shiftId = shift->id;
        const TableRoundDraft draft
            = buildRoundDraft(cart, user.userId, m_till.channel(), roundId, setup, shiftId, tableId);
        m_till.ports().tables.addRound(draft);
        return true;
    } catch (const UnknownProductsException& unknown) {
        // Without a mounted screen nobody can be told, but the round still counts as not stored.
        if (m_till.mounted()) {
            QStringList names {};
            const QString language = m_till.language();
            for (const PosCartLine& line : cart.lines) {
                // The names come from the cart's lines, so lines without a catalog product are
                // passed over and a product on two lines is named twice.
                if (line.productId
                    && std::find(unknown.productIds().begin(), unknown.productIds().end(), *line.productId)
                        != unknown.productIds().end())
                    names.push_back(pickI18n(line.nameI18n, language));
            }
            m_till.snack(m_till.texts().posSaleUnknownProducts(names.join(QStringLiteral(" · "))), std::nullopt,
                ui::NoticeKind::error);
        }
    } catch (const std::exception& error) {
        qCWarning(lcTillTables) << "round not stored:" << error.what();
        if (m_till.mounted())
            m_till.snack(m_till.texts().posTablesSendFailed(), std::nullopt, ui::NoticeKind::error);
    }
    // Both failures end here with the pending id untouched, which lets the next try of the same
    // lines use it again.
    return false;
}

void TableActions::afterRoundStored(
    const PosCartPtr& cart, const QString& tableId, const QString& roundId, const QString& label, bool allStations)
{
    // Forgotten only once the round is stored. The next send then gets a new id even if its lines
    // give the same fingerprint; with the old id it would pass for a repeat of this round.
    m_pendingRoundId.reset();
    m_pendingRoundLines.clear();
    // Done before the mounted check: the lines are on the bill now and must leave the cart even
    // when the screen is gone, or they could be sent again.
    m_till.controller().removeSent(cart->lines);
    m_till.nudgeSync();
    if (!m_till.mounted())
        return;
    if (m_kitchen.byStations()) {
        m_till.snack(m_till.texts().posTablesSent(label), std::nullopt, ui::NoticeKind::success);
        KitchenSendOptions options {};
        options.tableName = label;
        // The cashier has just been told that the round was sent, so a kitchen send that finds
        // nothing to print is asked to stay quiet.
        options.quietIfEmpty = true;
        // The second argument is the reverse of allStations: a plain send passes true, a send to
        // all stations passes false.
        m_kitchen.kitchenSend(cart, !allStations, options);
    } else {
        m_kitchen.afterRound(tableId, roundId, label);
    }
}

// ---- Lines already on the bill ----

std::optional<PosProduct> TableActions::catalogProduct(const std::optional<QString>& productId)
{
    const std::optional<PosSetup> s = m_till.setup();
    if (!productId || !s)
        return std::nullopt;
    const std::optional<ProductDetail> item = m_till.ports().product(*productId);
    if (!item || !item->product.isActive || item->product.deletedAt)
        return std::nullopt;
    std::vector<PromotionRule> rules {};
    const QHash<QString, std::vector<PromotionRule>> loaded = m_till.ports().promotionRules();
    // A product without an entry is not an error; it is built with an empty list of promotion
    // rules.
    const auto found = loaded.constFind(*productId);
    if (found != loaded.constEnd())
        rules = *found;
    return posProductFrom(*item, s->currency, s->rateContext(), rules, m_till.storeUnits());
}

void TableActions::billLineActions(const OrderItemRow& line, Done done)
{
    const PosCartPtr cart = m_till.cart();
    const std::optional<app_state::SessionUser> user = m_till.user();
    const std::optional<PosSetup> setup = m_till.setup();
    if (!cart->tableId || !user || !setup || !m_till.mayBook()) {
        finishWith(done);
        return;
    }
    const QString tableId = *cart->tableId;
    const QString name = pickI18n(line.productNameI18n, m_till.language());
    const std::optional<PosProduct> product = catalogProduct(line.productId);
    if (!m_till.mounted())
        return;
    // Quantities are in thousandths, and the dialog counts whole units. 2000 may be changed, while
    // 1500 leaves a remainder of 500 and may not. A measured product is refused even at 2000; a
    // line whose product is no longer available passes if its quantity is whole.
    const bool quantityAllowed = line.quantityMilli % 1000 == 0 && !(product && product->isMeasured());
    m_till.dropKeyboard();
    // Line, product, names and currency are captured by value, since the sheet can answer after
    // this method has returned and its reference arguments are gone.
    m_till.dialogs().showBillLineSheet(m_till.screen(), quantityAllowed, name,
        m_till.live(
            [this, line, tableId, name, product, currency = setup->currency, done](std::optional<LineAction> action) {
                if (action && *action == LineAction::quantity)
                    billLineQuantity(line, tableId, name, product, currency, done);
                else if (action && *action == LineAction::remove)
                    billLineRemove(line, tableId, name, done);
                else
                    finishWith(done);
            }));
}

void TableActions::billLineQuantity(const OrderItemRow& line, const QString& tableId, const QString& name,
    const std::optional<PosProduct>& product, const QString& currency, Done done)
{
    const AppLocalizations l = m_till.texts();
    // Nothing is lost in the division, because billLineActions offers the quantity only for
    // multiples of 1000.
    const int64_t whole = line.quantityMilli / 1000;
    std::optional<QString> unit {};
    if (product)
        unit = unitText(l, product->unitKey, lineUnitCustoms(product->unitKey, product->unitName), true);
    // A line whose product is gone can only be lowered.
    const std::optional<int64_t> max = product ? std::nullopt : std::optional<int64_t>(whole);
    m_till.dialogs().showQuantityDialog(m_till.screen(), currency, whole, name, line.unitPriceMinor, unit, max,
        m_till.live([this, line, tableId, product, done](std::optional<int64_t> count) {
            if (!count) {
                finishWith(done);
                return;
            }
            // Back to thousandths for the comparison. For a line of 3000, a count of 3 changes
            // nothing, 2 lowers the sent line to 2000, and 5 goes to addBeyondSent with 5000.
            const int64_t newMilli = *count * 1000;
            if (newMilli == line.quantityMilli)
                finishWith(done);
            else if (newMilli < line.quantityMilli)
                changeBillLine(line, tableId, newMilli, done);
            else
                addBeyondSent(line, product, newMilli, done);
        }));
}

void TableActions::addBeyondSent(
    const OrderItemRow& line, const std::optional<PosProduct>& product, int64_t newMilli, Done done)
{
    if (!product) {
        finishWith(done);
        return;
    }
    // The line's pack size is looked up among the product's present levels. If no level matches,
    // the extra could not be added in the pack that was sent, so the cashier is told and the cart
    // stays as it is.
    const std::optional<QString> level = lineLevel(product->levels(), line.packQty);
    const AppLocalizations l = m_till.texts();
    if (!level) {
        m_till.snack(l.packChanged(), std::nullopt, ui::NoticeKind::warning);
        finishWith(done);
        return;
    }
    // Only the difference goes into the cart: from 3000 to 5000 adds 2000. The sent line keeps its
    // 3000, and the extra goes out with the next round.
    m_till.controller().add(*product, newMilli - line.quantityMilli, level);
    m_till.snack(l.posTablesLineMoreAdded(), std::nullopt, ui::NoticeKind::success);
    finishWith(done);
}

void TableActions::billLineRemove(const OrderItemRow& line, const QString& tableId, const QString& name, Done done)
{
    const AppLocalizations l = m_till.texts();
    ui::ConfirmDialogOptions options {};
    options.title = l.posTablesLineRemoveConfirm(name);
    options.confirmLabel = l.posRemoveLine();
    // The hint is shown under the same condition that makes changeBillLine print a storno.
    if (m_kitchen.byStations())
        options.message = l.posTablesLineRemoveHint();
    options.destructive = true;
    m_till.neighbours().confirm(
        m_till.screen(), std::move(options), runOnce<bool>(m_till.live([this, line, tableId, done](bool yes) {
            if (yes)
                changeBillLine(line, tableId, 0, done);
            else
                finishWith(done);
        })));
}

void TableActions::changeBillLine(const OrderItemRow& line, const QString& tableId, int64_t newMilli, Done done)
{
    // Read again, because the dialogs lay in between and the member may have signed out since the
    // sheet opened.
    const std::optional<app_state::SessionUser> member = m_till.user();
    if (!member || !m_till.mounted()) {
        finishWith(done);
        return;
    }
    std::optional<LineChangeResult> result {};
    try {
        // The table id is the one noted when the line was tapped, not the cart's present table,
        // which may have changed while a dialog was open.
        result = m_till.ports().tables.changeLine(m_till.newIdNow(), line.id, newMilli, tableId, member->userId);
    } catch (const TableBillClosedException&) {
        m_till.snack(m_till.texts().posTablesAlreadyPaid(tableLabel(tableId)), std::nullopt, ui::NoticeKind::warning);
        finishWith(done);
        return;
    }
    // Without a result there is no change to report, so the action ends without a notice.
    if (!result || !m_till.mounted()) {
        finishWith(done);
        return;
    }
    m_till.nudgeSync();
    const AppLocalizations l = m_till.texts();
    m_till.snack(result->orderVoided ? l.posTablesTableFreed() : l.posTablesLineReduced(), std::nullopt,
        ui::NoticeKind::success);
    // Printed from the stored result, so the kitchen gets no storno for a change that was not
    // written.
    if (m_kitchen.byStations())
        m_kitchen.printStorno(tableId, *result);
    finishWith(done);
}

} // namespace tarlex::pos
