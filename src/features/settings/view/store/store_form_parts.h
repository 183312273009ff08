#pragma once

// Small pieces the store form and the payment settings share: the short field label, the
// tinted box of a worked example, the muted hint, a wrapping row of pills, the worked cash
// rounding example and the amount of money set inside a sentence.

#include "core/money/currency.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace tarlex::store_settings {

// A short label in the label style at weight 600.
QLabel* fieldLabel(const QString& text, QWidget* parent);
// A muted small text that wraps.
QLabel* mutedHint(const QString& text, QWidget* parent);
// A text on a tinted box with rounded corners, for worked examples.
QLabel* exampleBox(const QString& text, QWidget* parent);

struct PillChoice {
    QString key;
    QString label;
    bool selected = false;
    std::function<void()> onTap;
};
// A row of selection pills that wraps onto further lines.
QWidget* pillWrap(const std::vector<PillChoice>& pills, QWidget* parent);

// The amount before and after cash rounding in the worked example of a step above 1: 27.9
// steps with the tenth cut off, rounded as the till rounds the cash total.
std::pair<int64_t, int64_t> roundingExampleAmounts(int64_t step, CashRoundingMode mode);

// The amount as money of the currency, between LEFT-TO-RIGHT ISOLATE and POP DIRECTIONAL
// ISOLATE, so that it reads left to right inside a right-to-left sentence.
QString isolatedMoney(const QWidget* context, int64_t minor, const QString& currencyCode);

} // namespace tarlex::store_settings
