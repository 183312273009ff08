#pragma once

// Small painted pieces of the expense screens: the category tiles of the expense sheet, a
// row that a tap anywhere toggles, and an icon-and-text label.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QLabel;

#include <functional>
#include <vector>

namespace tarlex::expenses {

struct CategoryTileContent {
    QString ref; // the tile's key is "cat-" and this
    QString name;
    char32_t icon = 0;
};

// One category: its icon over its name (two lines at most), tinted with an accent frame
// while selected.
class CategoryTile final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryTile)

public:
    CategoryTile(CategoryTileContent content, bool selected, QWidget* parent = nullptr);
    bool selected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CategoryTileContent m_content;
    bool m_selected;
};

// The tiles in four columns from 420 pixels of width, else three, 8 apart.
class CategoryGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryGrid)

public:
    CategoryGrid(std::vector<CategoryTileContent> tiles, const QString& selected,
        std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
    static int columnsFor(int width) { return width >= 420 ? 4 : 3; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<CategoryTile*> m_tiles;
};

// A row whose tap anywhere runs `onTap` (nothing without one).
class ExpenseTapRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseTapRow)

public:
    explicit ExpenseTapRow(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A circle with an icon in the middle, in a tint of the accent colour.
QWidget* categoryBadge(char32_t icon, int size, QWidget* parent);

// A label of data (a name, a note, a reason) begins at the screen's reading start whatever
// the script of its text: a plain-text label otherwise aligns by its own text's direction,
// so a Latin note would stand at the left of a right-to-left screen.
void alignToReadingStart(QLabel* label, const QWidget* context);

// `part` with `gap` of room under it, for stacking the parts of a page.
QWidget* withGapBelow(QWidget* part, int gap, QWidget& parent);

} // namespace tarlex::expenses
