#include "data/sync/back_office_records.h"

#include "data/sync/codec.h"

namespace tarlex {

using namespace codec;

Json expenseToPush(const ExpenseRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["categoryKey"] = jsonOf(row.categoryKey);
    r["categoryId"] = jsonOf(row.categoryId);
    r["currencyCode"] = jsonOf(row.currencyCode);
    r["amountMinor"] = row.amountMinor;
    r["rateMicros"] = bigToJson(row.rateMicros);
    r["note"] = jsonOf(row.note);
    r["spentOn"] = jsonOf(row.spentOn);
    r["fromDrawer"] = row.fromDrawer;
    r["shiftId"] = jsonOf(row.shiftId);
    r["userId"] = jsonOf(row.userId);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    return r;
}

ExpensesCompanion expenseFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString currencyCode = reqStr(record, "currencyCode");
    const QString spentOn = reqStr(record, "spentOn");
    const QDateTime createdAt = dateFromJson(field(record, "createdAt"));
    const QDateTime updatedAt = dateOrNullFromJson(field(record, "updatedAt")).value_or(createdAt);
    ExpensesCompanion c = ExpensesCompanion::insert(
        id, storeId, currencyCode, intOf(field(record, "amountMinor"), 0), spentOn, createdAt, updatedAt);
    c.categoryKey = strOrNull(field(record, "categoryKey"));
    c.categoryId = strOrNull(field(record, "categoryId"));
    c.rateMicros = bigFromJson(field(record, "rateMicros"));
    c.note = strOrNull(field(record, "note"));
    c.fromDrawer = boolOf(field(record, "fromDrawer"), false);
    c.shiftId = strOrNull(field(record, "shiftId"));
    c.userId = strOrNull(field(record, "userId"));
    c.voidedAt = dateOrNullFromJson(field(record, "voidedAt"));
    c.voidedByUserId = strOrNull(field(record, "voidedByUserId"));
    c.voidReasonKey = strOrNull(field(record, "voidReasonKey"));
    c.voidNote = strOrNull(field(record, "voidNote"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json expenseCategoryToPush(const ExpenseCategoryRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["name"] = jsonOf(row.name);
    r["archivedAt"] = isoOrNull(row.archivedAt);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    r["updatedAt"] = jsonOf(iso(row.updatedAt));
    return r;
}

ExpenseCategoriesCompanion expenseCategoryFromPull(const Json& record, const QString& storeId)
{
    ExpenseCategoriesCompanion c
        = ExpenseCategoriesCompanion::insert(reqStr(record, "id"), storeId, strOr(field(record, "name"), QString()),
            dateFromJson(field(record, "createdAt")), dateFromJson(field(record, "updatedAt")));
    c.archivedAt = dateOrNullFromJson(field(record, "archivedAt"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json employeeToPush(const EmployeeRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["name"] = jsonOf(row.name);
    r["phone"] = jsonOf(row.phone);
    r["jobTitle"] = jsonOf(row.jobTitle);
    r["salaryTypeKey"] = jsonOf(row.salaryTypeKey);
    r["salaryCurrency"] = jsonOf(row.salaryCurrency);
    r["baseSalaryMinor"] = row.baseSalaryMinor;
    r["hireDate"] = jsonOf(row.hireDate);
    r["isActive"] = row.isActive;
    r["deletedAt"] = isoOrNull(row.deletedAt);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    r["updatedAt"] = jsonOf(iso(row.updatedAt));
    return r;
}

EmployeesCompanion employeeFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString name = strOr(field(record, "name"), QString());
    const QString salaryCurrency = reqStr(record, "salaryCurrency");
    EmployeesCompanion c = EmployeesCompanion::insert(id, storeId, name, salaryCurrency,
        dateFromJson(field(record, "createdAt")), dateFromJson(field(record, "updatedAt")));
    c.userId = strOrNull(field(record, "userId"));
    c.phone = strOrNull(field(record, "phone"));
    c.jobTitle = strOr(field(record, "jobTitle"), QStringLiteral("cashier"));
    c.salaryTypeKey = strOr(field(record, "salaryTypeKey"), QStringLiteral("monthly"));
    c.baseSalaryMinor = intOf(field(record, "baseSalaryMinor"), 0);
    c.hireDate = strOrNull(field(record, "hireDate"));
    c.isActive = boolOf(field(record, "isActive"), true);
    c.deletedAt = dateOrNullFromJson(field(record, "deletedAt"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json employeeAdvanceToPush(const EmployeeAdvanceRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["employeeId"] = jsonOf(row.employeeId);
    r["typeKey"] = jsonOf(row.typeKey);
    r["currencyCode"] = jsonOf(row.currencyCode);
    r["amountMinor"] = row.amountMinor;
    r["reason"] = jsonOf(row.reason);
    r["issuedByUserId"] = jsonOf(row.issuedByUserId);
    r["createdAt"] = jsonOf(iso(row.createdAt));
    return r;
}

EmployeeAdvancesCompanion employeeAdvanceFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString employeeId = reqStr(record, "employeeId");
    const QString typeKey = reqStr(record, "typeKey");
    const QString currencyCode = reqStr(record, "currencyCode");
    const QDateTime createdAt = dateFromJson(field(record, "createdAt"));
    const QDateTime updatedAt = dateOrNullFromJson(field(record, "updatedAt")).value_or(createdAt);
    EmployeeAdvancesCompanion c = EmployeeAdvancesCompanion::insert(
        id, storeId, employeeId, typeKey, currencyCode, intOf(field(record, "amountMinor"), 0), createdAt, updatedAt);
    c.reason = strOrNull(field(record, "reason"));
    c.issuedByUserId = strOrNull(field(record, "issuedByUserId"));
    c.payoutId = strOrNull(field(record, "payoutId"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

Json salaryPayoutToPush(const SalaryPayoutRow& row, const std::vector<QString>& advanceIds)
{
    Json ids = Json::array();
    for (const QString& id : advanceIds)
        ids.push_back(jsonOf(id));
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["employeeId"] = jsonOf(row.employeeId);
    r["monthYear"] = jsonOf(row.monthYear);
    r["currencyCode"] = jsonOf(row.currencyCode);
    r["baseMinor"] = row.baseMinor;
    r["bonusesMinor"] = row.bonusesMinor;
    r["advancesMinor"] = row.advancesMinor;
    r["penaltiesMinor"] = row.penaltiesMinor;
    r["netMinor"] = row.netMinor;
    r["methodKey"] = jsonOf(row.methodKey);
    r["paidByUserId"] = jsonOf(row.paidByUserId);
    r["paidAt"] = jsonOf(iso(row.paidAt));
    r["advanceIds"] = std::move(ids);
    return r;
}

SalaryPayoutsCompanion salaryPayoutFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const QString employeeId = reqStr(record, "employeeId");
    const QString monthYear = reqStr(record, "monthYear");
    const QString currencyCode = reqStr(record, "currencyCode");
    SalaryPayoutsCompanion c = SalaryPayoutsCompanion::insert(
        id, storeId, employeeId, monthYear, currencyCode, dateFromJson(field(record, "paidAt")));
    c.baseMinor = intOf(field(record, "baseMinor"), 0);
    c.bonusesMinor = intOf(field(record, "bonusesMinor"), 0);
    c.advancesMinor = intOf(field(record, "advancesMinor"), 0);
    c.penaltiesMinor = intOf(field(record, "penaltiesMinor"), 0);
    c.netMinor = intOf(field(record, "netMinor"), 0);
    c.methodKey = strOr(field(record, "methodKey"), QStringLiteral("cash"));
    c.paidByUserId = strOrNull(field(record, "paidByUserId"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    return c;
}

} // namespace tarlex
