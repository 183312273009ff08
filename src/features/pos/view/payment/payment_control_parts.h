#pragma once

// The small pieces the payment controls are drawn from: an icon, a text and an amount that
// let taps through to the card they sit on.

#include "ui/controls/money_text.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QWidget;

namespace tarlex::ui {
struct TarlexTextStyle;
}

namespace tarlex::pos {

QLabel* payIcon(char32_t icon, int size, const QColor& color, QWidget* parent);
QLabel* payText(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent);
ui::MoneyText* payMoney(int64_t minor, const QString& currency, ui::MoneySize size, ui::MoneyTone tone, QWidget* parent,
    std::optional<QColor> color = std::nullopt);

} // namespace tarlex::pos
