#pragma once

// "/products/offers/<id>/codes": a coupon's codes with their uses, adding a code for everyone
// or a batch of single-use codes, deleting a code, and printing the codes as coupon labels on
// the label printer or an A4 sheet. A write or print that fails says so and keeps what the
// user typed: the input sheet stays open with its text.

#include "features/offers/view/coupon_codes_list.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::labels {
class LabelPrintJob;
}

namespace tarlex::offers {

class CouponCodesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponCodesScreen)

public:
    CouponCodesScreen(
        state::ProviderContainer& container, app_state::Router* router, QString offerId, QWidget* parent = nullptr);
    ~CouponCodesScreen() override;

    const QString& offerId() const { return m_offerId; }
    bool printing() const { return m_printing; }
    CouponCodesModel& codesModel() { return *m_model; }
    ui::AdaptiveListView* codesView() const { return m_list; }

    // The writes behind the sheets; true when the write went through (the sheet then closes),
    // false after the failure was shown.
    bool addShared(const QString& text);
    bool addSingle(const QString& countText);
    bool deleteCode(const QString& codeId);
    void openAddSheet(bool shared);
    void askDelete(const QString& codeId);
    void openPrintChoice();
    void print(bool a4);

private:
    enum class Content { error, loading, empty, list };
    Content content() const;
    void refresh();
    void rebuild();
    void fillCards();
    QWidget* body(QWidget& parent);
    bool guarded(const std::function<void()>& action);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_offerId;
    std::unique_ptr<CouponCodesModel> m_model;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::KSliverPage* m_page = nullptr;
    QPointer<ui::AdaptiveListView> m_list;
    std::optional<int> m_shape;
    bool m_printing = false;
    std::shared_ptr<labels::LabelPrintJob> m_job;
};

} // namespace tarlex::offers
