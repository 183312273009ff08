#pragma once

// The two sheets that choose one category from the store's list: the picker of the product
// form, which can also create a category on the spot, and the filter sheet of the lists.
// Both show each category with its colour and product count, a search field when the list
// is long, and give the choice back; a dismissed sheet gives none and writes nothing.

namespace tarlex::state {
class ProviderContainer;
}
#include "data/db/generated/catalog_tables.g.h"
#include "features/catalog/face/names_editor.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tarlex::ui {
class SearchField;
class SheetSubmit;
} // namespace tarlex::ui

namespace tarlex::catalog {

// The picker's result: the chosen category id, empty for no category.
struct CategoryPick {
    QString id;
};
// The filter sheet's result: the chosen category id, empty for all categories.
struct CategoryChoice {
    QString id;
};
// Category id -> products; a missing id counts 0.
using CategoryCounts = QHash<QString, int64_t>;

void showCategoryPickerSheet(QWidget* context, bool mayCreate, std::vector<CategoryRow> categories,
    CategoryCounts counts, QString selectedId, bool startCreating,
    std::function<void(std::optional<CategoryPick>)> done);
void showCategoryFilterSheet(QWidget* context, std::vector<CategoryRow> categories, CategoryCounts counts,
    QString selectedId, std::function<void(std::optional<CategoryChoice>)> done);

// One choice of either sheet: a slot for the dot, the label on one line, the count written
// left to right, and a check mark when selected. Announced as a button with its state.
class CategoryOptionRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryOptionRow)

public:
    CategoryOptionRow(QString label, bool selected, std::optional<QString> colorCode, std::optional<int64_t> count,
        QWidget* parent = nullptr);
    bool selected() const { return isChecked(); }
    QString label() const { return text(); }
    std::optional<int64_t> count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    std::optional<QString> m_color;
    std::optional<int64_t> m_count;
};

// The search field (for long lists) and the rows of either sheet.
class CategoryChoiceList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryChoiceList)

public:
    struct Options {
        std::vector<CategoryRow> categories;
        CategoryCounts counts;
        QString selectedId;
        QString firstLabel;
        QString firstKey;
        std::function<void(const QString&)> onTap;
    };
    explicit CategoryChoiceList(Options options, QWidget* parent = nullptr);

    void setSearch(const QString& text);
    const QString& search() const { return m_search; }
    ui::SearchField* searchField() const { return m_field; }

private:
    void rebuildRows();

    Options m_options;
    QString m_search;
    ui::SearchField* m_field = nullptr;
    QWidget* m_rows = nullptr;
};

class CategoryPickerBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryPickerBody)

public:
    struct Options {
        std::vector<CategoryRow> categories;
        CategoryCounts counts;
        QString selectedId;
        bool mayCreate = false;
        bool startCreating = false;
        std::function<void(const CategoryPick&)> onPick;
    };
    CategoryPickerBody(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    bool creating() const { return m_creating; }
    bool nameMissing() const { return m_nameMissing; }
    const QString& color() const { return m_color; }
    CategoryChoiceList* list() const { return m_list; }
    ui::SheetSubmit& submit() const { return *m_submit; }
    void startCreating();
    void pickColor(const QString& code);
    // Runs through the body's submit object.
    void create();

private:
    void buildCreateBlock(bool createOnly);
    void buildColorPicker();
    void setNameMissing(bool missing);

    state::ProviderContainer& m_container;
    Options m_options;
    bool m_creating = false;
    bool m_nameMissing = false;
    QString m_color;
    ui::NameControllers m_names;
    ui::SheetSubmit* m_submit;
    QVBoxLayout* m_column = nullptr;
    CategoryChoiceList* m_list = nullptr;
    QWidget* m_newButton = nullptr;
    QWidget* m_createBlock = nullptr;
    QLabel* m_missing = nullptr;
    QWidget* m_colorHost = nullptr;
    QWidget* m_picker = nullptr;
};

} // namespace tarlex::catalog
