#pragma once

#include <QColor>
#include <QWidget>

namespace tarlex::ui {

// A filled circle of `size` with one icon glyph of `iconSize` in its middle: the mark above
// an empty, error or paused view.
class IconCircle final : public QWidget {
public:
    IconCircle(int size, QColor fill, char32_t icon, int iconSize, QColor iconColor, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    char32_t m_icon;
    int m_iconSize;
    QColor m_iconColor;
};

} // namespace tarlex::ui
