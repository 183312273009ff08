#pragma once

// An on/off switch drawn in the theme's colours. Its owner decides what a click changes: the
// switch shows the value it is given and never flips itself.

#include <QAbstractButton>

namespace tarlex::ui {

class KSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KSwitch)

public:
    explicit KSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 44, 24 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }
};

} // namespace tarlex::ui
