/*
 * Turns the entries of a manual stock booking into values to book: a type key, a signed change, a
 * cleaned lot number and a judged expiry day. The functions keep no state and need no order of
 * calls. The direction of a change comes from the movement type table, looked up by the key from
 * stockOpTypeKey, and reading a typed date is left to parseExpiryInput.
 */
#include "core/stock/stock_op.h"

#include "core/js_string.h"
#include "core/stock/fefo.h"
#include "core/stock/movement_types.h"

namespace tarlex {

QString stockOpTypeKey(StockOp op)
{
    switch (op) {
    case StockOp::purchase:
        return QStringLiteral("PURCHASE");
    case StockOp::adjustment:
        return QStringLiteral("ADJUSTMENT");
    case StockOp::count:
        return QStringLiteral("COUNT");
    case StockOp::waste:
        return QStringLiteral("WASTE");
    case StockOp::returnFromCustomer:
        return QStringLiteral("RETURN");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new operation lacks a case.
    return QStringLiteral("ADJUSTMENT");
}

QString toString(StockOp op)
{
    switch (op) {
    case StockOp::purchase:
        return QStringLiteral("StockOp.purchase");
    case StockOp::adjustment:
        return QStringLiteral("StockOp.adjustment");
    case StockOp::count:
        return QStringLiteral("StockOp.count");
    case StockOp::waste:
        return QStringLiteral("StockOp.waste");
    case StockOp::returnFromCustomer:
        return QStringLiteral("StockOp.returnFromCustomer");
    }
    return {};
}

QString toString(ExpiryStep step)
{
    switch (step) {
    case ExpiryStep::none:
        return QStringLiteral("ExpiryStep.none");
    case ExpiryStep::book:
        return QStringLiteral("ExpiryStep.book");
    case ExpiryStep::askPast:
        return QStringLiteral("ExpiryStep.askPast");
    case ExpiryStep::invalid:
        return QStringLiteral("ExpiryStep.invalid");
    }
    return {};
}

// A count of 7000 against a current 10000 gives -3000, and minus plays no part in it.
int64_t stockDeltaMilli(StockOp op, int64_t quantityMilli, int64_t currentMilli, bool minus)
{
    // A count books the difference to what it found; every other booking moves the typed
    // quantity the way its movement type goes, a correction by the minus flag.
    if (op == StockOp::count)
        return quantityMilli - currentMilli;
    const MovementType* type = movementTypeOf(stockOpTypeKey(op));
    // A key missing from the table counts as either, so minus decides. Waste has a fixed
    // direction: 2500 gives -2500 whatever minus says.
    switch (type ? type->sign : MovementSign::either) {
    case MovementSign::plus:
        return quantityMilli;
    case MovementSign::minus:
        return -quantityMilli;
    case MovementSign::either:
        break;
    }
    return minus ? -quantityMilli : quantityMilli;
}

std::optional<QString> lotNumberOrNull(const QString& text)
{
    const QString trimmed = jsTrim(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

ExpiryStepOf expiryStepOf(const QString& text, const QString& today)
{
    const ExpiryParse parsed = parseExpiryInput(text, today);
    if (parsed.status == u"empty")
        return { std::nullopt, ExpiryStep::none };
    // The day is checked besides the status because it is dereferenced below. With today
    // 2026-03-01, a day of 2026-02-10 gives askPast and 2026-03-01 itself gives book.
    if (parsed.status != u"ok" || !parsed.day)
        return { std::nullopt, ExpiryStep::invalid };
    // Day keys compare as text.
    return { parsed.day, *parsed.day < today ? ExpiryStep::askPast : ExpiryStep::book };
}

bool startCountInPack(bool hasPack, const QString& defaultSaleUnit)
{
    return hasPack && defaultSaleUnit == u"pack";
}

} // namespace tarlex
