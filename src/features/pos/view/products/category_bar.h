#pragma once

// The category filter of the till's products, as a horizontal strip above them or a
// vertical column beside them: an "All" chip, then one chip per category, coloured by the
// category when the design tints.

#include "data/db/generated/catalog_tables.g.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::pos {

struct PosDesign;

// The sizes of one `cat` step (1 to 3).
struct CategoryBarSizes {
    int chipHeight;
    int topBarHeight;
    int sideBarWidth;
    int fontSize;
    int dotDiameter;
};
CategoryBarSizes categoryBarSizes(int catStep);

// One entry of the bar: the "all" entry has no id and no colour.
struct CategoryItem {
    std::optional<QString> id {};
    QString label {};
    std::optional<QColor> color {};
};
std::vector<CategoryItem> categoryItemsOf(const QString& allLabel, const std::vector<CategoryRow>& categories,
    const QHash<QString, QColor>& colors, const QString& language);

// What a tap on `tapped` selects when `selected` is selected now: none (all products) for
// the selected entry, else the entry's id.
std::optional<QString> categoryTapResult(const std::optional<QString>& tapped, const std::optional<QString>& selected);

// The fill, border and label of a chip, and whether it shows a colour dot (and rings it).
struct CategoryChipColors {
    QColor fill;
    QColor border;
    QColor label;
    bool dot = false;
    bool dotRing = false;
    std::optional<QColor> ripple {};
};
CategoryChipColors categoryChipColors(const QColor& surface, const QColor& primary, const QColor& onPrimary,
    const QColor& divider, const QColor& ink, bool selected, bool tint, const std::optional<QColor>& color);

using CategorySelect = std::function<void(const std::optional<QString>&)>;

struct CategoryBarOptions {
    std::vector<CategoryRow> categories {};
    std::optional<QString> selected {};
    CategorySelect onSelect {};
    int catStep = 2;
    bool tint = true;
    QHash<QString, QColor> colors {};
};
CategoryBarOptions categoryBarOptions(std::vector<CategoryRow> categories, std::optional<QString> selected,
    CategorySelect onSelect, const PosDesign& design, QHash<QString, QColor> colors);

class CategoryChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryChip)

public:
    CategoryChip(CategoryItem item, bool selected, const CategoryBarOptions& options, bool side, QWidget* parent);

    const CategoryItem& item() const { return m_item; }
    bool selected() const { return m_selected; }
    CategoryChipColors colors() const;
    // The chip's own box inside its slot (a top-bar slot is the bar's full height).
    QRect chipRect() const;
    // The lines the label is drawn on at the chip's present width.
    int lineCount() const;
    // The width the label takes on one line as shaped, rounded up.
    int oneLineWidth() const;
    QFont labelFont() const;
    // The label's font for a label box of that width: smaller when one word is wider than it.
    QFont labelFont(int labelWidth) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return m_side; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelWidthFor(int chipWidth) const;

    CategoryItem m_item;
    bool m_selected;
    bool m_tint;
    CategoryBarSizes m_sizes;
    bool m_side;
};

// The horizontal strip.
class CategoryBar final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryBar)

public:
    explicit CategoryBar(CategoryBarOptions options, QWidget* parent = nullptr);
    std::vector<CategoryChip*> chips() const { return m_chips; }

private:
    std::vector<CategoryChip*> m_chips;
};

// The vertical column beside the products.
class CategorySideBar final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategorySideBar)

public:
    explicit CategorySideBar(CategoryBarOptions options, QWidget* parent = nullptr);
    std::vector<CategoryChip*> chips() const { return m_chips; }

private:
    std::vector<CategoryChip*> m_chips;
};

} // namespace tarlex::pos
