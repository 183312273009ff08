#include "features/sync/state/sync_texts.h"

#include "core/format/datetime.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/money/format.h"

#include <QStringList>

namespace tarlex::sync_screen {

namespace {

const QString kDash = QStringLiteral("\u2014");
const QString kArrowJoin = QStringLiteral(" \u2192 ");

bool textsKindIs(const QString& kind, std::initializer_list<const char*> kinds)
{
    for (const char* k : kinds) {
        if (kind == QLatin1String(k))
            return true;
    }
    return false;
}

QString labelOf(const SyncIssue& issue)
{
    return issue.label.value_or(kDash);
}

QString pickedName(const AppLocalizations& l, const SyncIssue& issue)
{
    const QString picked = issue.names ? pickI18n(*issue.names, l.localeName()) : QString();
    return picked.isEmpty() ? kDash : picked;
}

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

QString ltrIsolate(const QString& text)
{
    return QStringLiteral("\u2066") + text + QStringLiteral("\u2069");
}

QString syncIssueTitle(const AppLocalizations& l, const SyncIssue& issue, const std::optional<QString>& timeZone)
{
    if (!issue.found)
        return l.syncRecordGone();
    const QString& k = issue.kind;
    const QString label = labelOf(issue);
    if (k == QLatin1String("orders"))
        return l.syncRecordOrder(ltrIsolate(label));
    if (k == QLatin1String("voids"))
        return l.syncRecordVoid(ltrIsolate(label));
    if (k == QLatin1String("customerLedgerEntries"))
        return l.syncRecordLedger(label);
    if (k == QLatin1String("cashierShifts"))
        return l.syncRecordShift(issue.at ? formatDay(*issue.at, l.localeName(), timeZone) : QString());
    if (textsKindIs(k, { "stockMovements", "stockLots" }))
        return l.syncRecordStock(pickedName(l, issue));
    if (k == QLatin1String("customers"))
        return l.syncRecordCustomer(label);
    if (k == QLatin1String("products"))
        return l.syncRecordProduct(pickedName(l, issue));
    if (k == QLatin1String("categories"))
        return l.syncRecordCategory(pickedName(l, issue));
    if (k == QLatin1String("brands"))
        return l.syncRecordBrand(pickedName(l, issue));
    if (k == QLatin1String("exchangeRates"))
        return l.syncRecordRate(ltrIsolate(label));
    if (k == QLatin1String("memberPins"))
        return l.syncRecordPin(label);
    if (k == QLatin1String("members"))
        return l.syncRecordMember(label);
    if (k == QLatin1String("store"))
        return l.syncRecordStore(label);
    if (k == QLatin1String("storeCurrencies"))
        return l.syncRecordCurrency(ltrIsolate(label));
    if (k == QLatin1String("tableRounds"))
        return l.tablesSyncRecordRound(label);
    if (k == QLatin1String("tableSettlements"))
        return l.tablesSyncRecordSettlement(label);
    if (k == QLatin1String("kitchenDone"))
        return l.tablesSyncRecordKitchen(label);
    if (k == QLatin1String("tableLineChanges"))
        return l.tablesSyncRecordLineChange(label);
    if (k == QLatin1String("reservations"))
        return l.tablesSyncRecordReservation(label);
    if (k == QLatin1String("floorPlan"))
        return l.tablesSyncRecordFloor(issue.names ? pickedName(l, issue) : label);
    return label;
}

std::optional<QString> syncIssueDetail(const AppLocalizations& l, const SyncIssue& issue)
{
    if (!issue.found)
        return std::nullopt;
    const QString& k = issue.kind;
    const QString locale = l.localeName();
    if (textsKindIs(k, { "customerLedgerEntries", "orders", "tableSettlements" })) {
        if (issue.amount && issue.currencyCode)
            return ltrIsolate(formatMoney(*issue.amount, *issue.currencyCode, locale));
        return std::nullopt;
    }
    if (k == QLatin1String("stockMovements")) {
        if (!issue.qtyDeltaMilli)
            return std::nullopt;
        return ltrIsolate(formatDecimal(static_cast<double>(*issue.qtyDeltaMilli) / 1000.0, locale,
            { .grouping = true, .maxFractionDigits = 3, .signDisplay = SignDisplay::exceptZero }));
    }
    if (k == QLatin1String("exchangeRates")) {
        if (!issue.amount || !issue.label)
            return std::nullopt;
        const QStringList pair = issue.label->split(kArrowJoin);
        if (pair.size() != 2)
            return std::nullopt;
        const QString rate = formatDecimal(
            static_cast<double>(*issue.amount) / 1'000'000.0, locale, { .grouping = true, .maxFractionDigits = 3 });
        return ltrIsolate(QStringLiteral("1 ") + pair[0] + QStringLiteral(" = ") + rate + QLatin1Char(' ') + pair[1]);
    }
    return std::nullopt;
}

QString syncReasonText(const AppLocalizations& l, const SyncIssue& issue)
{
    const QString& r = issue.reason;
    const QString& k = issue.kind;
    const auto reasonIs = [&](const char* v) { return r == QLatin1String(v); };
    const auto kindIs = [&](const char* v) { return k == QLatin1String(v); };
    const QString t = ltrIsolate(labelOf(issue));
    const bool forbiddenOrRole = reasonIs("forbidden") || reasonIs("role_not_allowed");

    if (reasonIs("already_settled"))
        return kindIs("tableLineChanges") ? l.posTablesAlreadyPaid(t) : l.tablesSyncAlreadySettled(t);
    if (reasonIs("split"))
        return l.tablesSyncSplit(issue.itemCount.value_or(0), t);
    if (reasonIs("disabled"))
        return l.tablesSyncDisabled();
    if (reasonIs("missing_ref") && (kindIs("tableRounds") || kindIs("floorPlan")))
        return l.tablesSyncTableRemoved();
    if (reasonIs("in_use") && kindIs("floorPlan"))
        return issue.floorPart == QStringLiteral("area") ? l.tablesAreaBusy() : l.tablesTableBusy();
    if (reasonIs("conflict") && kindIs("floorPlan"))
        return l.tablesNameTaken();
    if (reasonIs("conflict") && kindIs("reservations"))
        return l.tablesReservationOverlap();
    if (forbiddenOrRole && kindIs("floorPlan"))
        return l.tablesSyncFloorForbidden();
    if (reasonIs("invalid"))
        return l.syncReasonInvalid();
    if (reasonIs("foreign"))
        return l.syncReasonForeign();
    if (reasonIs("missing_ref")) {
        if (kindIs("customerLedgerEntries"))
            return l.syncReasonMissingCustomer();
        if (kindIs("stockMovements"))
            return l.syncReasonMissingProduct();
        if (kindIs("voids"))
            return l.syncReasonMissingOrder();
        return l.syncReasonMissing();
    }
    if (reasonIs("forbidden") && kindIs("cashierShifts"))
        return l.syncReasonShiftForbidden();
    if (reasonIs("forbidden") && kindIs("members"))
        return l.syncReasonMemberForbidden();
    if (forbiddenOrRole) {
        if (kindIs("store"))
            return l.syncReasonStoreForbidden();
        if (kindIs("storeCurrencies"))
            return l.syncReasonCurrencyForbidden();
        return l.syncReasonForbidden();
    }
    if (reasonIs("stale") && kindIs("store"))
        return l.syncReasonStoreStale();
    if (reasonIs("in_use") && kindIs("store"))
        return l.syncReasonStoreTypeBusy();
    if (reasonIs("stale") && kindIs("storeCurrencies"))
        return l.syncReasonCurrencyStale();
    if (reasonIs("in_use"))
        return currencyInUseText(l, issue);
    if (reasonIs("stale"))
        return l.syncReasonStale();
    if (reasonIs("conflict"))
        return kindIs("products") ? l.syncReasonConflictBarcode() : l.syncReasonConflict();
    return l.syncReasonError();
}

char32_t syncKindIcon(const QString& kind)
{
    static const std::pair<const char*, char32_t> kIcons[] = {
        { "orders", 0xE5AC },
        { "voids", 0xE051 },
        { "customerLedgerEntries", 0xE204 },
        { "cashierShifts", 0xE087 },
        { "stockMovements", 0xE24A },
        { "stockLots", 0xE24A },
        { "customers", 0xE468 },
        { "products", 0xE129 },
        { "categories", 0xE0D7 },
        { "brands", 0xE17F },
        { "exchangeRates", 0xE097 },
        { "memberPins", 0xE4A3 },
        { "members", 0xE1A2 },
        { "store", 0xE3E4 },
        { "storeCurrencies", 0xE052 },
        { "tableRounds", 0xE2F7 },
        { "tableSettlements", 0xE5AC },
        { "kitchenDone", 0xE2AC },
        { "tableLineChanges", 0xE4F0 },
        { "reservations", 0xE304 },
        { "floorPlan", 0xE0FF },
    };
    for (const auto& [name, icon] : kIcons) {
        if (kind == QLatin1String(name))
            return icon;
    }
    return 0xE091;
}

QString syncKindCount(const AppLocalizations& l, const QString& k, int64_t count)
{
    if (k == QLatin1String("orders"))
        return l.syncKindOrders(count);
    if (k == QLatin1String("voids"))
        return l.syncKindVoids(count);
    if (k == QLatin1String("customerLedgerEntries"))
        return l.syncKindLedger(count);
    if (k == QLatin1String("cashierShifts"))
        return l.syncKindShifts(count);
    if (textsKindIs(k, { "stockMovements", "stockLots" }))
        return l.syncKindStock(count);
    if (k == QLatin1String("customers"))
        return l.syncKindCustomers(count);
    if (k == QLatin1String("products"))
        return l.syncKindProducts(count);
    if (k == QLatin1String("categories"))
        return l.syncKindCategories(count);
    if (k == QLatin1String("brands"))
        return l.syncKindBrands(count);
    if (k == QLatin1String("exchangeRates"))
        return l.syncKindRates(count);
    if (k == QLatin1String("memberPins"))
        return l.syncKindPins(count);
    if (k == QLatin1String("members"))
        return l.syncKindMembers(count);
    if (k == QLatin1String("store"))
        return l.syncKindStore();
    if (k == QLatin1String("storeCurrencies"))
        return l.syncKindCurrencies(count);
    if (k == QLatin1String("tableRounds"))
        return l.tablesSyncKindRounds(count);
    if (k == QLatin1String("tableSettlements"))
        return l.tablesSyncKindSettlements(count);
    if (k == QLatin1String("kitchenDone"))
        return l.tablesSyncKindKitchen(count);
    if (k == QLatin1String("tableLineChanges"))
        return l.tablesSyncKindLineChanges(count);
    if (k == QLatin1String("reservations"))
        return l.tablesCalCount(count);
    if (k == QLatin1String("floorPlan"))
        return l.tablesSyncKindFloorPlan(count);
    return QString::number(count);
}

} // namespace tarlex::sync_screen
