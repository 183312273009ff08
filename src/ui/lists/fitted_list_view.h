#pragma once

#include <QListView>

#include <vector>

namespace tarlex::ui {

// A list view as tall as its rows, for a page that scrolls as a whole: rows of different
// heights are measured at the viewport's width once per generation of the rows, their sum
// (with a margin above the first) is the view's height for a width, the wheel is left to the
// page around it, and Qt paints only the rows in view. A subclass says how many rows there
// are, how tall one is at a width and which generation of rows it shows; the model and the
// delegate stay its own.
class FittedListView : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittedListView)

public:
    // `topMargin`: room kept above the first row, inside the view.
    explicit FittedListView(QWidget* parent, int topMargin = 0);

    // The height of `row` at a viewport `width`; 0 for a row that is not there.
    int rowHeight(int row, int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual int measuredRowCount() const = 0;
    virtual int measureRow(int row, int width) const = 0;
    // Changes whenever the rows do, so that they are measured again.
    virtual int rowsGeneration() const = 0;

    void wheelEvent(QWheelEvent* event) override;

private:
    void measureAll(int width) const;

    int m_topMargin = 0;
    // Row heights at one width for one generation of the rows.
    mutable std::vector<int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable int m_heightsGeneration = -1;
};

} // namespace tarlex::ui
