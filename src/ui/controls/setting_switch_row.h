#pragma once

// A settings line with a title, a muted hint under it and a switch at its end, at least 48
// high; a tap anywhere on it asks for the opposite value. Shared by the settings pages,
// the backup, label and unit sheets.

#include <QAbstractButton>
#include <QString>

#include <functional>

namespace tarlex::ui {

class KSwitch;

class SettingSwitchRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingSwitchRow)

public:
    // Without a callback the row and its switch are disabled.
    SettingSwitchRow(const QString& title, const QString& hint, bool value, std::function<void(bool)> onChanged,
        QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    KSwitch* toggle() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override { }
    void nextCheckState() override { }

private:
    bool m_value;
    KSwitch* m_switch;
};

} // namespace tarlex::ui
