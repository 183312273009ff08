#pragma once

// The small action sheet of the product form's picture tile: choose a picture, and remove it
// when the product has one.

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace tarlex::ui {

class AdaptiveSheet;

enum class ProductImageChoice { camera, gallery, remove };

// One row of the sheet: a 20-pixel icon, a 12-pixel gap and the text in the large body style,
// both in the row's colour, at least 48 high.
class ImageActionRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageActionRow)

public:
    ImageActionRow(char32_t icon, const QString& text, std::optional<QColor> color, QWidget* parent);
    QColor color() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    std::optional<QColor> m_color;
};

// Opens the sheet over the window of `context`; `done` gets the chosen row's result, or none
// when the sheet is dismissed.
AdaptiveSheet* showProductImageActions(
    const QWidget* context, bool hasPicture, std::function<void(std::optional<ProductImageChoice>)> done);

} // namespace tarlex::ui
