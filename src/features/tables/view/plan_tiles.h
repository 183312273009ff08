#pragma once

// The two pieces the plan canvas places on an area: a table tile, drawn in the colours of its
// state with as much of its name, seats, open bill and next reservation as its size allows,
// and a fixture of the room with its label. Both are plain painted views; the canvas decides
// their place, size and selection and handles the pointer through `PlanPieceInput`.

#include "core/restaurant/floor_plan.h"
#include "data/db/generated/restaurant_tables.g.h"
#include "data/repositories/table_models.h"
#include "features/tables/state/plan_math.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::tables_screens {

struct TableTileData {
    RestaurantTableRow table;
    tables::TableView view;
    std::optional<OpenTableBill> bill;
    std::optional<ReservationRow> reservation;
    std::optional<QString> timeZone;
    QDateTime now;
    bool selected = false;
};

struct TileLine {
    enum class Kind { name, seats, total, since, cashier, reservation };
    Kind kind;
    QString text;
    friend bool operator==(const TileLine&, const TileLine&) = default;
};

// The lines a tile `width` pixels wide shows, top to bottom.
std::vector<TileLine> tileLines(const AppLocalizations& l, const TableTileData& data, double width);
// The open-since text: the minutes while the bill is under 90 minutes old today, else the
// time of the opening (with its day when that was not today).
QString tileSince(const AppLocalizations& l, const TableTileData& data);
// "Table 4, Occupied, 12,000 IQD".
QString tileAccessibleName(const AppLocalizations& l, const TableTileData& data);

// What a piece tells the canvas about the pointer: pressed at, moved to and released at a
// point in global coordinates, or the press taken away.
struct PlanPieceInput {
    std::function<void(const QPointF&)> press;
    std::function<void(const QPointF&)> move;
    std::function<void(const QPointF&)> release;
    std::function<void()> cancel;
};

class PlanPiece : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanPiece)

public:
    PlanPiece(PlanSelection selection, QWidget* parent);
    const PlanSelection& selection() const { return m_selection; }
    void setInput(PlanPieceInput input) { m_input = std::move(input); }
    // The direction the piece's texts run in: that of the surrounding screen, while the
    // plan itself is always laid out left to right.
    void setTextDirection(Qt::LayoutDirection direction);
    Qt::LayoutDirection textDirection() const { return m_textDirection; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PlanSelection m_selection;
    PlanPieceInput m_input;
    bool m_down = false;
    Qt::LayoutDirection m_textDirection = Qt::LeftToRight;
};

class TableTile final : public PlanPiece {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableTile)

public:
    TableTile(TableTileData data, QWidget* parent);
    const TableTileData& data() const { return m_data; }
    void setData(TableTileData data);
    // The minute tick: only the times change.
    void setNow(const QDateTime& now);
    std::vector<TileLine> lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshName();

    TableTileData m_data;
};

class FixturePiece final : public PlanPiece {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FixturePiece)

public:
    FixturePiece(AreaFixtureRow fixture, bool selected, QWidget* parent);
    const AreaFixtureRow& fixture() const { return m_fixture; }
    bool selected() const { return m_selected; }
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AreaFixtureRow m_fixture;
    bool m_selected;
};

} // namespace tarlex::tables_screens
