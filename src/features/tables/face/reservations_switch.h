#pragma once

// The on/off row with which a new store chooses whether it takes table reservations. It shows
// the value it is given and reports every change; its owner keeps the value.

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace tarlex::tables_screens {

class ReservationsSwitch final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationsSwitch)

public:
    ReservationsSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    bool value() const { return m_value; }
    QAbstractButton* toggle() const { return m_toggle; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
    QAbstractButton* m_toggle = nullptr;
};

} // namespace tarlex::tables_screens
