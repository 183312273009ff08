#pragma once

// A product's stock as the catalog screens, the stock sheet, the quick list, the expiry screen
// and the dashboard show it: the amount with its unit's short name, coloured by how the screen
// judged the stock, and the judgement itself as a status badge.

#include "core/catalog/stock_text.h"
#include "core/catalog/unit_text.h"
#include "ui/controls/state_views.h"
#include "ui/typography.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;

namespace tarlex::ui {

class LtrText;

// The tone of a stock level: hidden and not counted are pending, empty is danger, low a
// warning, in stock ok.
StatusTone stockTone(StockLevel level);
// The badge's icon: eye-off for hidden items, none (0) for the other levels.
char32_t stockBadgeIcon(StockLevel level);

// The number (in the window's language, left to right in every language), 4 pixels, then the
// unit's short name in the muted colour 2 pixels smaller than the number. Empty and low stock
// take the danger and warning colours in semi-bold; other levels keep the style's own.
class StockAmount final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAmount)

public:
    struct Options {
        QString unitKey;
        int64_t milli = 0;
        std::optional<StockLevel> level {};
        // Merged over the body text style; none keeps it.
        std::optional<TarlexTextStyle> style {};
    };
    StockAmount(Options options, const UnitText& units, QWidget* parent = nullptr);

    LtrText* numberLabel() const { return m_number; }
    QLabel* unitLabel() const { return m_unit; }

private:
    LtrText* m_number;
    QLabel* m_unit;
};

// The level as a status badge with its label; the hidden level carries the eye-off icon, the
// others none.
class StockBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockBadge)

public:
    explicit StockBadge(StockLevel level, QWidget* parent = nullptr);
    StockLevel level() const { return m_level; }
    StatusBadge* badge() const { return m_badge; }

private:
    StockLevel m_level;
    StatusBadge* m_badge;
};

} // namespace tarlex::ui
