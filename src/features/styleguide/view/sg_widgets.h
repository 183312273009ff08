#pragma once

#include <QLayout>
#include <QWidget>

#include <vector>

namespace tarlex::styleguide {

// A row of items that wraps onto further runs, starting at the reading start, with the same
// gap between items and between runs and each item centred across its run.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent, int gap = 12, int runGap = -1);
    ~FlowLayout() override;
    Q_DISABLE_COPY_MOVE(FlowLayout)

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_gap;
    int m_runGap;
};

// A wrapping row of samples.
QWidget* sgWrap(QWidget& parent, const std::vector<QWidget*>& items, int gap = 12);
// A caption (mono, small, muted, left to right) over a sample, with 32 under the block.
QWidget* sgBlock(QWidget& parent, const QString& caption, QWidget* sample);
// A column of widgets with no spacing of its own.
QWidget* sgColumn(QWidget& parent, const std::vector<QWidget*>& items, int spacing = 0);

} // namespace tarlex::styleguide
