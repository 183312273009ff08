#pragma once

// The page of "/products/offers/new" and "/products/offers/<id>": the offer form over the
// catalog context, the offer to edit and the products paged from the database. The page is
// built again when a choice changes what it shows; typing only updates the preview and the
// counts, so a field keeps its focus while the user types.

#include "features/offers/flow/offer_form.h"
#include "features/offers/view/offer_pick_list.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
class TextController;
} // namespace tarlex::ui

namespace tarlex::offers {

class OfferProductsBlock;

class OfferFormScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfferFormScreen)

public:
    OfferFormScreen(state::ProviderContainer& container, app_state::Router* router, std::optional<QString> offerId,
        std::vector<QString> productIds, QWidget* parent = nullptr);
    ~OfferFormScreen() override;

    OfferForm& form() { return m_form; }
    OfferPickRows& pickModel() { return *m_pick; }
    ui::AdaptiveListView* pickView() const { return m_pickView; }
    bool ready() const;
    bool missing() const { return m_missing; }

    // What the controls do; public so that tests reach them without pickers.
    void toggle(const QString& productId);
    void scan(const QString& code);
    // One code from the camera, handed to `scan` while the page is shown.
    void scanWithCamera();
    void setSearch(const QString& text);
    void pickDay(bool end, const QString& dayKey);
    void pickTime(bool end, int hour, int minute);
    void save();

    // Called once the page closed after a save.
    std::function<void(const QString& offerId)> onClosed;

private:
    OfferStore store() const;
    int64_t nowMs() const;
    QString todayKey() const;
    void refresh();
    void rebuild();
    void refreshLight();
    QWidget* body(QWidget& parent);
    QWidget* productsBlock(QWidget& parent);
    QWidget* saveBar(QWidget& parent);
    std::vector<ProductListItem> readPage(const QString& query, const std::optional<QString>& categoryId,
        const std::optional<ProductPageKey>& after, int64_t limit);
    void openDayPicker(bool end);
    void openTimePicker(bool end);
    void pickCategory();
    void addWholeCategory();
    void afterSelection();
    void rebuildLater();
    void close(const QString& offerId);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    OfferForm m_form;
    std::optional<PromotionView> m_view;
    bool m_missing = false;
    std::optional<QString> m_categoryFilter;
    std::unique_ptr<OfferPickRows> m_pick;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::KSliverPage* m_page = nullptr;
    QPointer<ui::AdaptiveListView> m_pickView;
    QPointer<OfferProductsBlock> m_products;
    std::vector<ui::TextController*> m_controllers;
    bool m_rebuildQueued = false;
    // The search had the keys when the page was made again: the new one takes them.
    bool m_searchHadKeys = false;
    // Where this form's scroll position is kept across its own rebuilds.
    QString m_scrollKey;
};

} // namespace tarlex::offers
