#pragma once

#include <QString>
#include <QWidget>

namespace tarlex::shell {

// The application's own logo, a receipt on a dark rounded square, painted from a fixed
// 512-unit design scaled to its size. With a label it reads as an image of that name.
class BrandMark final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrandMark)

public:
    explicit BrandMark(int size, QString label = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The store's initials on a rounded square at the head of the shell's navigation.
// The saved logo is left to the store settings, which own it; without one the initials show.
QWidget* makeStoreMark(const QString& name, int size, QWidget* parent);

} // namespace tarlex::shell
