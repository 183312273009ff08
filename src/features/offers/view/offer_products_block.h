#pragma once

// The offer form's block of products: the count of those chosen, the search with the camera,
// the category filter with "add the whole category", the clear button and the paged pick list.
// The block is made anew with the page; while the user types it only follows the count.

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace tarlex::ui {
class AdaptiveListView;
}

namespace tarlex::offers {

class OfferPickRows;

struct OfferProductsShown {
    int selected = 0;
    // The category button's text; none when the store has no categories.
    std::optional<QString> categoryLabel;
    bool categoryFiltered = false;
    // The search takes the keys at once (it had them before the page was made again).
    bool searchTakesKeys = false;
};

class OfferProductsBlock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfferProductsBlock)

public:
    OfferProductsBlock(OfferPickRows& pick, const OfferProductsShown& shown, QWidget* parent);

    ui::AdaptiveListView* list() const { return m_list; }
    void setSelectedCount(int count);

Q_SIGNALS:
    void searchChanged(const QString& text);
    // Submitted text that reads as a barcode.
    void codeSubmitted(const QString& text);
    void cameraPressed();
    void categoryPressed();
    void wholeCategoryPressed();
    void clearPressed();
    void toggled(const QString& productId);

private:
    QLabel* m_badge = nullptr;
    ui::AdaptiveListView* m_list = nullptr;
};

} // namespace tarlex::offers
