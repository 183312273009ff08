#pragma once

// Pieces the product list page is built from: the search row (the search field, a camera
// button when the page can scan, and a reset button while the list is narrowed and the
// page's filter row is scrolled away) and the "more" menu (categories, label printing and,
// for members who may import, the catalog import).

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QMenu;

namespace tarlex::ui {
class BoolNotifier;
class SearchField;
} // namespace tarlex::ui

namespace tarlex::catalog {

struct ProductSearchRowOptions {
    QString initialText {};
    // A category is chosen or the status filter is not "all".
    bool narrowed = false;
    // Every change of the text (the filter's setQuery).
    std::function<void(const QString&)> onQuery {};
    std::function<void(const QString&)> onSubmit {};
    // None: no camera button.
    std::function<void()> onCamera {};
    // The filter's clearNarrowing.
    std::function<void()> onClearNarrowing {};
};

class ProductSearchRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductSearchRow)

public:
    explicit ProductSearchRow(ProductSearchRowOptions options, QWidget* parent = nullptr);

    ui::SearchField* field() const { return m_field; }
    QToolButton* cameraButton() const { return m_camera; }
    QToolButton* resetButton() const { return m_reset; }
    // Whether the reset button is shown now.
    bool resetShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    ProductSearchRowOptions m_options;
    ui::SearchField* m_field = nullptr;
    QToolButton* m_camera = nullptr;
    QToolButton* m_reset = nullptr;
    QPointer<const ui::BoolNotifier> m_hidden;
};

// The menu's entries carry 0 (categories), 1 (import) and 2 (print labels).
enum class ProductsMenuEntry { categories = 0, import = 1, printLabels = 2 };

class ProductsMoreMenu final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsMoreMenu)

public:
    ProductsMoreMenu(bool mayImport, std::function<void(ProductsMenuEntry)> onChoose, QWidget* parent = nullptr);
    QMenu* menu() const { return m_menu; }
    // The entries offered, in order.
    std::vector<ProductsMenuEntry> entries() const;
    void choose(ProductsMenuEntry entry);

private:
    QMenu* m_menu;
    std::function<void(ProductsMenuEntry)> m_onChoose;
};

} // namespace tarlex::catalog
