#pragma once

// A settings line with a title, a muted hint under it and a switch at its end, at least 48
// high; a tap anywhere on it asks for the opposite value. Shared by the tax, payment and
// kitchen settings.

#include <QAbstractButton>
#include <QString>

#include <functional>

namespace tarlex::ui {
class KSwitch;
}

namespace tarlex::store_settings {

class TaxSwitchRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxSwitchRow)

public:
    // Without a callback the row and its switch are disabled.
    TaxSwitchRow(const QString& title, const QString& hint, bool value, std::function<void(bool)> onChanged,
        QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    ui::KSwitch* toggle() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override { }
    void nextCheckState() override { }

private:
    bool m_value;
    ui::KSwitch* m_switch;
};

} // namespace tarlex::store_settings
