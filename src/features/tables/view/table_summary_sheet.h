#pragma once

// The sheet a tap on a table opens: for a free table that it is free and the way to the till;
// for a table with an open bill when and by whom it was opened, its total, its lines and its
// tax, with the ways to continue it at the till and to print it. With reservations on it
// warns of the table's next booking and books a new one. It follows the table live.

#include "data/db/generated/restaurant_tables.g.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class AdaptiveSheet;
class ProviderSubscriber;
}

namespace tarlex::tables_screens {

class TableSummaryBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableSummaryBody)

public:
    TableSummaryBody(state::ProviderContainer& container, RestaurantTableRow table, QString areaName,
        std::function<void()> onContinue, QWidget* parent);

    bool printing() const { return m_printing; }
    void print();
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Where the keys stand before a rebuild takes the shown controls away.
    enum class Keys { elsewhere, onSheet, onControl };
    Keys keysNow(QString* control) const;
    // The sheet's way on (to the till), when the member may take it: where the keys go when
    // the sheet opens, so that Return goes on as the button does.
    QWidget* wayOn() const;
    void rebuildContent();
    QWidget* freePart(QWidget& parent, bool mayCheckOut, bool reservationsOn);
    QWidget* billPart(QWidget& parent, bool mayCheckOut, bool reservationsOn);
    void newReservation();

    state::ProviderContainer& m_container;
    RestaurantTableRow m_table;
    QString m_areaName;
    std::function<void()> m_onContinue;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    bool m_printing = false;
};

// Opens the sheet for the table; its continue action closes it and replaces the location with
// the till's table route when a router is given.
ui::AdaptiveSheet* showTableSummary(
    QWidget* context, app_state::Router* router, const QString& areaName, const RestaurantTableRow& table);

} // namespace tarlex::tables_screens
