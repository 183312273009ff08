#pragma once

// What the quick list needs of its surroundings: the language, the store's currency and its
// minor digits, which units take decimals, whether costs are shown, the default unit of new
// rows and the acting member. The screen builds it on every build; the controller reloads
// only when its load signature changes.

#include "features/quick_list/state/quick_state.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex::quick_list {

struct QuickEnv {
    QString language = QStringLiteral("en");
    QString currency = QStringLiteral("IQD");
    std::function<int(const QString& currency)> minorUnitsOf;
    std::function<bool(const QString& unitKey)> unitAllowsDecimals;
    bool showCost = false;
    QString defaultUnit = QStringLiteral("piece");
    std::optional<QString> userId;

    int minorDigitsOf(const QString& code) const { return minorUnitsOf ? minorUnitsOf(code) : 0; }
    bool decimalsFor(const QString& unitKey) const { return unitAllowsDecimals && unitAllowsDecimals(unitKey); }
    // The check context of the row issues.
    CheckContext check() const;
    // "language|true|currency": a change of it reloads the list.
    QString loadSignature() const;
};

} // namespace tarlex::quick_list
