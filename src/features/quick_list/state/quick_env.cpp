/*
 * Packs the surroundings into a check context for row issues and a string that is compared to
 * decide on reloads.
 */
#include "features/quick_list/state/quick_env.h"

namespace tarlex::quick_list {

CheckContext QuickEnv::check() const
{
    CheckContext context;
    context.readMoney = [](const QString& text, const QString& code) { return readMoneyInput(text, code); };
    context.unitAllowsDecimals = unitAllowsDecimals;
    context.currency = currency;
    context.showCost = showCost;
    return context;
}

QString QuickEnv::loadSignature() const
{
    // The default unit is left out, so changing it alone reloads nothing.
    return language + QLatin1Char('|') + (showCost ? QStringLiteral("true") : QStringLiteral("false"))
        + QLatin1Char('|') + currency;
}

} // namespace tarlex::quick_list
