#pragma once

// The two small forms of the floor plan editor: the area name sheet and the table edit sheet
// (name, seats, shape), and the minus/plus number control they share with the reservation
// form. The sheets only check the input and hand it back; the screen writes it.

#include "data/db/generated/restaurant_tables.g.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex::ui {
class KTextField;
class AdaptiveSheet;
}

namespace tarlex::tables_screens {

class PlanTool;

class NumberStepper final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberStepper)

public:
    NumberStepper(int64_t value, int64_t min, int64_t max, std::function<void(int64_t)> onChanged, QWidget* parent);
    int64_t value() const { return m_value; }
    void setValue(int64_t value);
    QWidget* minusButton() const;
    QWidget* plusButton() const;

private:
    void refresh();

    int64_t m_value;
    int64_t m_min;
    int64_t m_max;
    std::function<void(int64_t)> m_onChanged;
    PlanTool* m_minus = nullptr;
    PlanTool* m_plus = nullptr;
    QLabel* m_label = nullptr;
};

struct TableEdit {
    QString name;
    int64_t seats = 4;
    QString shapeKey;
    friend bool operator==(const TableEdit&, const TableEdit&) = default;
};

// The name sheet for a new area (`initial` none) or a renamed one; `done` gets the trimmed
// name, or none when dismissed.
ui::AdaptiveSheet* showAreaNameSheet(
    QWidget* context, const std::optional<QString>& initial, std::function<void(std::optional<QString>)> done);
// The edit sheet of a new table (with the suggested name) or an existing one.
ui::AdaptiveSheet* showTableEditSheet(QWidget* context, const std::optional<RestaurantTableRow>& table,
    const std::optional<QString>& suggestedName, std::function<void(std::optional<TableEdit>)> done);

// The bodies, for tests.
class AreaNameBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AreaNameBody)

public:
    AreaNameBody(const std::optional<QString>& initial, std::function<void(QString)> onSave, QWidget* parent);
    ui::KTextField* field() const { return m_field; }
    bool save();

private:
    ui::KTextField* m_field = nullptr;
    std::function<void(QString)> m_onSave;
};

class TableEditBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableEditBody)

public:
    TableEditBody(const std::optional<RestaurantTableRow>& table, const std::optional<QString>& suggestedName,
        std::function<void(TableEdit)> onSave, QWidget* parent);
    ui::KTextField* field() const { return m_field; }
    NumberStepper* seats() const { return m_seats; }
    const QString& shape() const { return m_shape; }
    void chooseShape(const QString& shapeKey);
    bool save();

private:
    void refreshShapes();

    ui::KTextField* m_field = nullptr;
    NumberStepper* m_seats = nullptr;
    QWidget* m_shapes = nullptr;
    QString m_shape;
    std::function<void(TableEdit)> m_onSave;
};

} // namespace tarlex::tables_screens
