#pragma once

// A single-choice segmented control: one segment per choice in a row, the selected one
// filled, no check mark. It holds no choice of its own beyond what it is told: a press on
// another segment reports that segment's key, and the owner sets the selection.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

struct SegmentedChoiceItem {
    QString key;
    QString label;
    std::optional<char32_t> icon {};
    // A number shown after the label in muted small digits, which keep their order in
    // right-to-left text.
    std::optional<int64_t> count {};
};

class SegmentedChoice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedChoice)

public:
    SegmentedChoice(std::vector<SegmentedChoiceItem> items, QString selected,
        std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

    const QString& selected() const { return m_selected; }
    void setSelected(const QString& key);
    // The segment's rectangle in the widget, in reading order (mirrored right to left).
    QRect segmentRect(int index) const;
    // The label as drawn in the segment's present width.
    QString shownLabel(int index) const;
    int count() const { return static_cast<int>(m_items.size()); }
    const SegmentedChoiceItem& item(int index) const { return m_items.at(static_cast<std::size_t>(index)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int naturalWidth(int index) const;
    // The room an item's icon and count take beside its label.
    int iconWidth(int index) const;
    int countWidth(int index) const;
    void choose(int index);

    std::vector<SegmentedChoiceItem> m_items;
    QString m_selected;
    std::function<void(const QString&)> m_onSelect;
};

} // namespace tarlex::ui
