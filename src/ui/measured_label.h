#pragma once

#include <QLabel>

#include <optional>
#include <vector>

namespace tarlex::ui {

// A label that keeps the heights it measured for its text. A page's layouts ask a wrapped label
// for its height at many widths in one pass (its own size hint's width, a card's columns, the
// box's sizing and minimum passes, the final geometry), and QLabel lays the whole text out again
// for every answer: on a page of many wrapped rows that is most of its first frame. What the
// answers depend on is checked at every question, so a changed text, alignment, margin, size
// limit or font is measured anew.
class MeasuredLabel : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MeasuredLabel)

public:
    explicit MeasuredLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Measure {
        int width = 0;
        int height = 0;
    };
    // What QLabel's measure reads besides the width and the font.
    struct Inputs {
        QString text;
        int alignment = 0;
        int margin = 0;
        int indent = 0;
        QMargins contents;
        QSize minimum;
        QSize maximum;
        int format = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputs() const;
    void forget() const;
    std::optional<int> known(int width) const;
    int fewestLinesHeight() const;

    mutable Inputs m_measuredFor;
    // Ordered by width.
    mutable std::vector<Measure> m_measures;
    mutable std::optional<int> m_fewestLinesHeight;
};

} // namespace tarlex::ui
