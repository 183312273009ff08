#pragma once

#include <QLayout>

#include <vector>

namespace tarlex::ui {

// Lays its items out in a row that wraps into further rows (runs) when they do not fit,
// each run aligned to the start or the end of the layout direction.
class WrapLayout final : public QLayout {
public:
    WrapLayout(QWidget* parent, int spacing, int runSpacing, Qt::Alignment alignment = Qt::AlignTrailing);
    ~WrapLayout() override;
    Q_DISABLE_COPY_MOVE(WrapLayout)

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // How many runs the items take at `width`.
    int runCount(int width) const;

private:
    int arrange(const QRect& rect, bool apply, int* runs = nullptr) const;

    std::vector<QLayoutItem*> m_items;
    int m_runSpacing;
    Qt::Alignment m_alignment;
};

} // namespace tarlex::ui
