/*
 * Turns a refused record into the texts and icon that the screen shows. Kinds are matched by their
 * wire names and reasons by the server's code, and an unknown value of either falls back to
 * something general instead of failing. Texts that must keep their left-to-right order pass
 * through ltrIsolate. The order of the checks matters most in syncReasonText, where sentences for
 * one kind must come before the general ones for the same reason.
 */
#include "features/sync/state/sync_texts.h"

#include "core/format/datetime.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/money/format.h"
#include "data/sync/generated/sync_kind_names.g.h"

#include <QStringList>

namespace tarlex::sync_screen {

namespace {

const QString kDash = QStringLiteral("\u2014");
// Must equal the separator inside the label of an exchange rate, because syncIssueDetail splits
// the label on it.
const QString kArrowJoin = QStringLiteral(" \u2192 ");

bool textsKindIs(const QString& kind, std::initializer_list<SyncKind> kinds)
{
    for (const SyncKind k : kinds) {
        if (kind == wireName(k))
            return true;
    }
    return false;
}

// Only an absent label becomes the dash; one that is present but empty stays empty.
QString labelOf(const SyncIssue& issue)
{
    return issue.label.value_or(kDash);
}

// Unlike labelOf, this also gives the dash when names exist but the text picked for the language
// is empty.
QString pickedName(const AppLocalizations& l, const SyncIssue& issue)
{
    const QString picked = issue.names ? pickI18n(*issue.names, l.localeName()) : QString();
    return picked.isEmpty() ? kDash : picked;
}

// Builds one opening sentence and adds another for each use above zero. With 3 products, 0 credit
// limits and 1 open balance the result is three sentences joined by spaces: the opening, the
// products and the balances. Without usage, or with all three at zero, a single general sentence
// stands instead.
QString currencyInUseText(const AppLocalizations& l, const SyncIssue& issue)
{
    const QString c = ltrIsolate(labelOf(issue));
    if (issue.usage && (issue.usage->products > 0 || issue.usage->creditLimits > 0 || issue.usage->openBalances > 0)) {
        QStringList parts { l.syncReasonCurrencyStaysOn(c) };
        if (issue.usage->products > 0)
            parts << l.settingsCurrenciesInUseProducts(c, issue.usage->products);
        if (issue.usage->creditLimits > 0)
            parts << l.settingsCurrenciesInUseLimits(c, issue.usage->creditLimits);
        if (issue.usage->openBalances > 0)
            parts << l.settingsCurrenciesInUseBalances(c, issue.usage->openBalances);
        return parts.join(QLatin1Char(' '));
    }
    return l.syncReasonCurrencyInUse(c);
}

} // namespace

// The first character opens a left-to-right isolate and the second closes it. Without the pair,
// signs and digits at the edge of the value could be reordered by a surrounding right-to-left
// sentence.
QString ltrIsolate(const QString& text)
{
    return QStringLiteral("\u2066") + text + QStringLiteral("\u2069");
}

QString syncIssueTitle(const AppLocalizations& l, const SyncIssue& issue, const std::optional<QString>& timeZone)
{
    // Comes before the checks of the kind, because a record that was not found has no details to
    // name it by.
    if (!issue.found)
        return l.syncRecordGone();
    const QString& k = issue.kind;
    const QString label = labelOf(issue);
    if (k == wireName(SyncKind::orders))
        return l.syncRecordOrder(ltrIsolate(label));
    if (k == wireName(SyncKind::voids))
        return l.syncRecordVoid(ltrIsolate(label));
    if (k == wireName(SyncKind::customerLedgerEntries))
        return l.syncRecordLedger(label);
    // A shift is named by its day, which depends on the time zone passed in. Without a time the
    // day is an empty text, not the dash.
    if (k == wireName(SyncKind::cashierShifts))
        return l.syncRecordShift(issue.at ? formatDay(*issue.at, l.localeName(), timeZone) : QString());
    // Movements and lots share a title, but only movements get a detail line in syncIssueDetail.
    if (textsKindIs(k, { SyncKind::stockMovements, SyncKind::stockLots }))
        return l.syncRecordStock(pickedName(l, issue));
    if (k == wireName(SyncKind::customers))
        return l.syncRecordCustomer(label);
    if (k == wireName(SyncKind::products))
        return l.syncRecordProduct(pickedName(l, issue));
    if (k == wireName(SyncKind::categories))
        return l.syncRecordCategory(pickedName(l, issue));
    if (k == wireName(SyncKind::brands))
        return l.syncRecordBrand(pickedName(l, issue));
    if (k == wireName(SyncKind::exchangeRates))
        return l.syncRecordRate(ltrIsolate(label));
    if (k == wireName(SyncKind::memberPins))
        return l.syncRecordPin(label);
    if (k == wireName(SyncKind::members))
        return l.syncRecordMember(label);
    if (k == wireName(SyncKind::store))
        return l.syncRecordStore(label);
    if (k == wireName(SyncKind::storeCurrencies))
        return l.syncRecordCurrency(ltrIsolate(label));
    if (k == wireName(SyncKind::tableRounds))
        return l.tablesSyncRecordRound(label);
    if (k == wireName(SyncKind::tableSettlements))
        return l.tablesSyncRecordSettlement(label);
    if (k == wireName(SyncKind::kitchenDone))
        return l.tablesSyncRecordKitchen(label);
    if (k == wireName(SyncKind::tableLineChanges))
        return l.tablesSyncRecordLineChange(label);
    if (k == wireName(SyncKind::reservations))
        return l.tablesSyncRecordReservation(label);
    // A floor plan record may carry names by language or just a label; the names win when present.
    if (k == wireName(SyncKind::floorPlan))
        return l.tablesSyncRecordFloor(issue.names ? pickedName(l, issue) : label);
    // A kind not handled above is shown by its bare label, or by the dash when it has none.
    return label;
}

// An empty result means that the record gets no detail line. This covers kinds without a detail as
// well as records that lack a value the line needs.
std::optional<QString> syncIssueDetail(const AppLocalizations& l, const SyncIssue& issue)
{
    if (!issue.found)
        return std::nullopt;
    const QString& k = issue.kind;
    const QString locale = l.localeName();
    if (textsKindIs(k, { SyncKind::customerLedgerEntries, SyncKind::orders, SyncKind::tableSettlements })) {
        // An amount cannot be formatted without its currency, so both must be present.
        if (issue.amount && issue.currencyCode)
            return ltrIsolate(formatMoney(*issue.amount, *issue.currencyCode, locale));
        return std::nullopt;
    }
    if (k == wireName(SyncKind::stockMovements)) {
        if (!issue.qtyDeltaMilli)
            return std::nullopt;
        // The change is stored in thousandths, so three fraction digits show it in full: 2500
        // becomes +2.5 and -1250 becomes -1.25 where the locale uses a point. The sign is shown on
        // increases too, but not on zero.
        return ltrIsolate(formatDecimal(static_cast<double>(*issue.qtyDeltaMilli) / 1000.0, locale,
            { .grouping = true, .maxFractionDigits = 3, .signDisplay = SignDisplay::exceptZero }));
    }
    if (k == wireName(SyncKind::exchangeRates)) {
        if (!issue.amount || !issue.label)
            return std::nullopt;
        // The label holds both currencies, and anything but exactly two parts gives no detail. The
        // amount is the rate in millionths: a label of USD and EUR with 920000 reads "1 USD = 0.92
        // EUR".
        const QStringList pair = issue.label->split(kArrowJoin);
        if (pair.size() != 2)
            return std::nullopt;
        const QString rate = formatDecimal(
            static_cast<double>(*issue.amount) / 1'000'000.0, locale, { .grouping = true, .maxFractionDigits = 3 });
        // The whole equation is isolated as one piece, so that the two currencies cannot change
        // sides in a right-to-left sentence.
        return ltrIsolate(QStringLiteral("1 ") + pair[0] + QStringLiteral(" = ") + rate + QLatin1Char(' ') + pair[1]);
    }
    return std::nullopt;
}

// The first match wins, so a new sentence for one kind must be placed above the general line for
// its reason. For example, "conflict" on a reservation is answered as an overlap long before the
// general conflict sentence is reached.
QString syncReasonText(const AppLocalizations& l, const SyncIssue& issue)
{
    const QString& r = issue.reason;
    const QString& k = issue.kind;
    const auto reasonIs = [&](const char* v) { return r == QLatin1String(v); };
    const auto kindIs = [&](SyncKind v) { return k == wireName(v); };
    const QString t = ltrIsolate(labelOf(issue));
    const bool forbiddenOrRole = reasonIs("forbidden") || reasonIs("role_not_allowed");

    if (reasonIs("already_settled"))
        return kindIs(SyncKind::tableLineChanges) ? l.posTablesAlreadyPaid(t) : l.tablesSyncAlreadySettled(t);
    // A missing item count is passed on as 0.
    if (reasonIs("split"))
        return l.tablesSyncSplit(issue.itemCount.value_or(0), t);
    if (reasonIs("disabled"))
        return l.tablesSyncDisabled();
    if (reasonIs("missing_ref") && (kindIs(SyncKind::tableRounds) || kindIs(SyncKind::floorPlan)))
        return l.tablesSyncTableRemoved();
    // Anything other than "area", including an absent part, is described as a table.
    if (reasonIs("in_use") && kindIs(SyncKind::floorPlan))
        return issue.floorPart == QStringLiteral("area") ? l.tablesAreaBusy() : l.tablesTableBusy();
    if (reasonIs("conflict") && kindIs(SyncKind::floorPlan))
        return l.tablesNameTaken();
    if (reasonIs("conflict") && kindIs(SyncKind::reservations))
        return l.tablesReservationOverlap();
    if (forbiddenOrRole && kindIs(SyncKind::floorPlan))
        return l.tablesSyncFloorForbidden();
    if (reasonIs("invalid"))
        return l.syncReasonInvalid();
    if (reasonIs("foreign"))
        return l.syncReasonForeign();
    // Table rounds and floor plans have already returned for this reason; the remaining kinds name
    // what is missing where that is known.
    if (reasonIs("missing_ref")) {
        if (kindIs(SyncKind::customerLedgerEntries))
            return l.syncReasonMissingCustomer();
        if (kindIs(SyncKind::stockMovements))
            return l.syncReasonMissingProduct();
        if (kindIs(SyncKind::voids))
            return l.syncReasonMissingOrder();
        return l.syncReasonMissing();
    }
    // Shifts and members have their own sentence for "forbidden" only. With "role_not_allowed"
    // they go on to the general one below.
    if (reasonIs("forbidden") && kindIs(SyncKind::cashierShifts))
        return l.syncReasonShiftForbidden();
    if (reasonIs("forbidden") && kindIs(SyncKind::members))
        return l.syncReasonMemberForbidden();
    if (forbiddenOrRole) {
        if (kindIs(SyncKind::store))
            return l.syncReasonStoreForbidden();
        if (kindIs(SyncKind::storeCurrencies))
            return l.syncReasonCurrencyForbidden();
        return l.syncReasonForbidden();
    }
    if (reasonIs("stale") && kindIs(SyncKind::store))
        return l.syncReasonStoreStale();
    if (reasonIs("in_use") && kindIs(SyncKind::store))
        return l.syncReasonStoreTypeBusy();
    if (reasonIs("stale") && kindIs(SyncKind::storeCurrencies))
        return l.syncReasonCurrencyStale();
    // Floor plans and stores have returned by now, so every kind still left with this reason gets
    // the currency sentences.
    if (reasonIs("in_use"))
        return currencyInUseText(l, issue);
    if (reasonIs("stale"))
        return l.syncReasonStale();
    // For a product the conflict is explained as one of barcodes.
    if (reasonIs("conflict"))
        return kindIs(SyncKind::products) ? l.syncReasonConflictBarcode() : l.syncReasonConflict();
    // Also the answer to a reason code that this program does not know.
    return l.syncReasonError();
}

// Searches a small table by wire name. A kind without an entry gets the last value, so the caller
// receives an icon in any case.
char32_t syncKindIcon(const QString& kind)
{
    static const std::pair<SyncKind, char32_t> kIcons[] = {
        { SyncKind::orders, 0xE5AC },
        { SyncKind::voids, 0xE051 },
        { SyncKind::customerLedgerEntries, 0xE204 },
        { SyncKind::cashierShifts, 0xE087 },
        { SyncKind::stockMovements, 0xE24A },
        { SyncKind::stockLots, 0xE24A },
        { SyncKind::customers, 0xE468 },
        { SyncKind::products, 0xE129 },
        { SyncKind::categories, 0xE0D7 },
        { SyncKind::brands, 0xE17F },
        { SyncKind::exchangeRates, 0xE097 },
        { SyncKind::memberPins, 0xE4A3 },
        { SyncKind::members, 0xE1A2 },
        { SyncKind::store, 0xE3E4 },
        { SyncKind::storeCurrencies, 0xE052 },
        { SyncKind::tableRounds, 0xE2F7 },
        { SyncKind::tableSettlements, 0xE5AC },
        { SyncKind::kitchenDone, 0xE2AC },
        { SyncKind::tableLineChanges, 0xE4F0 },
        { SyncKind::reservations, 0xE304 },
        { SyncKind::floorPlan, 0xE0FF },
    };
    for (const auto& [synced, icon] : kIcons) {
        if (kind == wireName(synced))
            return icon;
    }
    return 0xE091;
}

// A kind name that is not recognised still shows its count, as a bare number without a noun.
QString syncKindCount(const AppLocalizations& l, const QString& k, int64_t count)
{
    const std::optional<SyncKind> kind = syncKindNamed(k);
    return kind ? syncKindCountText(l, *kind, count) : QString::number(count);
}

} // namespace tarlex::sync_screen
