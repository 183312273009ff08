#pragma once

// What the lists that draw their rows as widgets share: the ring over the row that has the
// keys, and the part of a widget its parents leave in sight.

#include <QRect>
#include <QWidget>

namespace tarlex::ui {

// The ring drawn over the highlighted or current row of a list; it takes no clicks.
class RowHighlight final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowHighlight)

public:
    explicit RowHighlight(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The part of `widget` inside every one of its parents (in its own coordinates), so also the
// part under a page or sheet laid over it, which is seen again once that closes; empty while
// the widget is hidden. Lazily built lists build the rows that stand in it.
QRect viewedRect(const QWidget& widget);

} // namespace tarlex::ui
