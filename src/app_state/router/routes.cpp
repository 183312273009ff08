#include "app_state/router/routes.h"

#include <QStringList>

namespace tarlex::app_state::Routes {

namespace {

Location under(std::vector<QString> segments, std::vector<QueryItem> query = {})
{
    return Location::fromSegments(segments, std::move(query));
}

} // namespace

Location order(const QString& orderId)
{
    return under({ QStringLiteral("orders"), orderId });
}

Location customer(const QString& customerId)
{
    return under({ QStringLiteral("customers"), customerId });
}

Location shift(const QString& shiftId)
{
    return under({ QStringLiteral("shifts"), shiftId });
}

Location product(const QString& productId)
{
    return under({ QStringLiteral("products"), productId });
}

Location productEdit(const QString& productId, const std::optional<QString>& field)
{
    std::vector<QueryItem> query;
    if (field)
        query.push_back({ QStringLiteral("feld"), *field });
    return under({ QStringLiteral("products"), productId, QStringLiteral("edit") }, std::move(query));
}

Location productHistory(const QString& productId)
{
    return under({ QStringLiteral("products"), productId, QStringLiteral("history") });
}

Location productNewWithIngredient(const QString& ingredient)
{
    return under(
        { QStringLiteral("products"), QStringLiteral("new") }, { { QStringLiteral("wirkstoff"), ingredient } });
}

Location productOffer(const QString& offerId)
{
    return under({ QStringLiteral("products"), QStringLiteral("offers"), offerId });
}

Location productOfferCodes(const QString& offerId)
{
    return under({ QStringLiteral("products"), QStringLiteral("offers"), offerId, QStringLiteral("codes") });
}

Location productOfferNew(const std::vector<QString>& productIds)
{
    std::vector<QueryItem> query;
    if (!productIds.empty()) {
        QStringList ids;
        for (const QString& id : productIds)
            ids.append(id);
        query.push_back({ QStringLiteral("ids"), ids.join(QLatin1Char(',')) });
    }
    return under({ QStringLiteral("products"), QStringLiteral("offers"), QStringLiteral("new") }, std::move(query));
}

Location posForTable(const QString& tableId)
{
    return under({ QStringLiteral("pos") }, { { QStringLiteral("table"), tableId } });
}

Location payrollEmployee(const QString& employeeId)
{
    return under({ QStringLiteral("payroll"), employeeId });
}

Location payrollPayout(const QString& payoutId)
{
    return under({ QStringLiteral("payroll"), QStringLiteral("payout"), payoutId });
}

} // namespace tarlex::app_state::Routes
