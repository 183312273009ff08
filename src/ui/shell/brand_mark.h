#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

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

// The store's mark at the head of the shell's navigation: the saved logo on a small white
// tile, or without one the store's initials on a rounded square.
QWidget* makeStoreMark(const QString& name, int size, const std::optional<QImage>& logo, QWidget* parent);

} // namespace tarlex::shell
