#pragma once

// Key figures as tiles: an icon and title, the value (an amount or a count) and a short hint,
// laid out in rows that follow the width.

#include "ui/controls/money_text.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::ui {

// What a tile shows as its value: an amount, or a count written left to right.
struct KpiValue {
    std::optional<MoneyTextOptions> money {};
    QString count {};
};

struct KpiTile {
    QString key {}; // the tile's object name
    char32_t icon = 0;
    QString title {};
    KpiValue value {};
    QString hint {}; // at most two lines; none when empty
    std::function<void()> onTap {};

    static KpiValue countValue(const QString& text) { return { std::nullopt, text }; }
};

// One figure as a card: the icon and title, the value, the hint; the whole card reacts to
// taps when the tile has an action.
class KpiTileView final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KpiTileView)

public:
    KpiTileView(const KpiTile& tile, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The tiles in rows: two columns below 600 pixels of width (an odd first tile alone at full
// width), otherwise up to four; a short last row shares the whole width.
class KpiGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KpiGrid)

public:
    explicit KpiGrid(const std::vector<KpiTile>& tiles, QWidget* parent = nullptr);

    // The number of tiles in each row as laid out now.
    std::vector<int> rowSizes() const { return m_rows; }
    // The row shape for a number of tiles at a width.
    static std::vector<int> rowsFor(int tiles, double width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(double width);

    std::vector<KpiTileView*> m_views;
    std::vector<int> m_rows;
    QVBoxLayout* m_column = nullptr;
};

} // namespace tarlex::ui
