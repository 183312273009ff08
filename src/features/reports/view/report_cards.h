#pragma once

// The small cards of a report: how the revenue was paid, the best sellers with the way to
// the whole list, and the coupon codes used. Each is built from its figures and keeps no
// state; ShareBar is the thin proportion bar of their rows.

#include "core/back_office/reports.h"
#include "features/reports/state/report_snapshot.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {
class WidgetItemView;
template <class T> class ListModel;
}

namespace tarlex::reports {

using CouponRowsModel = ui::ListModel<CouponUsageRow>;

// The general payments icon, also that of the payment split card's title.
char32_t paymentsIcon();

// A rounded track with a fill of `fraction` (0 … 1) of its width from the start edge.
class ShareBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareBar)

public:
    explicit ShareBar(std::optional<double> fraction, QWidget* parent = nullptr);
    // The fill, clamped; 0 without a fraction.
    double fill() const { return m_fill; }
    QSize sizeHint() const override { return { 120, 8 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fill;
};

// One row per payment method and currency with its amount, its share of the converted
// total and a bar; a hint that cash is counted after change when cash is among them.
class PaymentSplitCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentSplitCard)

public:
    struct Options {
        std::vector<PaymentShare> payments {};
        QString currencyCode {};
    };
    explicit PaymentSplitCard(Options options, QWidget* parent = nullptr);
};

// The best sellers, ranked, in two columns on wider screens from four rows; the see-all
// button only with an action.
class TopProductsCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopProductsCard)

public:
    struct Options {
        std::vector<TopRow> rows {};
        QString currencyCode {};
        QString locale {};
        int totalCount = 0;
        std::function<void()> onSeeAll {};
        bool compact = false; // one column whatever the count
    };
    explicit TopProductsCard(Options options, QWidget* parent = nullptr);

    // The number of rows in each column as laid out.
    std::vector<int> columnSizes() const { return m_columns; }

private:
    std::vector<int> m_columns;
};

// The name of a product row: "Custom amount" without a product, else its name in the
// language.
QString topRowName(const TopRow& row, const QString& locale, const QString& customAmount);

// The coupon codes used in the range, with their uses, their discount and a warning where
// a code was used more often than allowed; a list whose rows have their widgets built while
// they are in sight of the page.
class CouponUsageCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponUsageCard)

public:
    struct Options {
        std::vector<CouponUsageRow> rows {};
        QString currencyCode {};
    };
    explicit CouponUsageCard(Options options, QWidget* parent = nullptr);

    const CouponRowsModel& rows() const { return *m_model; }
    ui::WidgetItemView* rowsView() const { return m_view; }

private:
    CouponRowsModel* m_model = nullptr;
    ui::WidgetItemView* m_view = nullptr;
};

} // namespace tarlex::reports
