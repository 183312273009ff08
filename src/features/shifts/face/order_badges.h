#pragma once

// How an order's state and its payment methods look wherever orders are listed or shown: the
// status badge of an order and the row of method icons (each method's glyph is
// ui::paymentMethodGlyph; the credit badge wears the debt's).

#include "data/db/generated/order_tables.g.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::shifts {

namespace methodGlyphs {
inline constexpr ui::TarlexIcon partial { 0xE4B0, "circle-dashed" };
inline constexpr ui::TarlexIcon openBill { 0xE2F6, "utensils" };
} // namespace methodGlyphs

// What an order's badge shows: tone, text, the extra glyph (none: the tone's own).
struct OrderBadgeLook {
    ui::StatusTone tone = ui::StatusTone::info;
    QString text;
    std::optional<char32_t> icon;
    friend bool operator==(const OrderBadgeLook&, const OrderBadgeLook&) = default;
};
OrderBadgeLook orderBadgeLook(
    const AppLocalizations& texts, const OrderRow& order, const std::optional<QString>& tableName);

// The status badge of one order; an open bill's carries the key "order-status-open-bill".
class OrderStatusBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderStatusBadge)

public:
    OrderStatusBadge(const OrderRow& order, const std::optional<QString>& tableName, QWidget* parent = nullptr);
    const OrderBadgeLook& look() const { return m_look; }

private:
    OrderBadgeLook m_look;
};

struct MethodPaid {
    QString currency;
    QString method;
};

// The label of each pair: the method, with " · " and the code when not the order's currency.
QStringList methodPairLabels(
    const AppLocalizations& texts, const std::vector<MethodPaid>& payments, const QString& orderCurrency);
// The short text after the icons: the one label, or the first pair's text with " +" and the
// number of the others.
QString methodIconsText(
    const AppLocalizations& texts, const std::vector<MethodPaid>& payments, const QString& orderCurrency);

// The methods paid on one order as muted icons in the order given, optionally followed by the
// short text; read out as one unit naming every pair. Without payments it takes no space.
class MethodIcons final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MethodIcons)

public:
    MethodIcons(std::vector<MethodPaid> payments, QString orderCurrency, bool showText, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<MethodPaid> m_payments;
    QString m_currency;
    bool m_showText;
};

} // namespace tarlex::shifts
