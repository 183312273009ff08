#pragma once

// The till's choice of table: the direct sale, the tables with an open bill,
// then the free tables of each area. It follows the floor plan and the open
// bills while it is shown and holds the fast table polling meanwhile.

#include "features/pos/actions/pos_dialogs.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

class TablesList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TablesList)

public:
    TablesList(state::ProviderContainer& container, std::optional<QString> currentTableId, QDateTime now,
        QString timeZone, std::function<void(const TablePick&)> pick, QWidget* parent = nullptr);
    ~TablesList() override;

private:
    void rebuild();

    state::ProviderContainer& m_container;
    std::optional<QString> m_current;
    QDateTime m_now;
    QString m_timeZone;
    std::function<void(const TablePick&)> m_pick;
    QWidget* m_content = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// The tables sheet; `done` gets the pick (a table, or none for the direct
// sale), none when dismissed. `now` is the till's corrected time, read once:
// the ages shown do not advance.
void showTablesSheet(QWidget* context, state::ProviderContainer& container, std::optional<QString> currentTableId,
    QDateTime now, QString timeZone, PosDone<TablePick> done);

} // namespace tarlex::pos
