#pragma once

// The row of the store's quick products (sold most and most recently) above the till's
// results while the filter is empty: one chip per product with its name and price.

#include "features/pos/state/pos_product.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace tarlex::pos {

// The language code of the nearest localization scope ("en" without one), which picks
// product and category names.
QString tillLanguageOf(const QObject* context);

using PosProductTap = std::function<void(const PosProduct&)>;

class QuickChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickChip)

public:
    // `now` dates the offers: the chip shows what a tap on it costs, as the tile does.
    QuickChip(const PosProduct& product, const QString& currency, PosProductTap onTap,
        const std::function<int64_t()>& now = {}, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    const QString& priceText() const { return m_price; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_name;
    QString m_price;
};

class QuickStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickStrip)

public:
    static constexpr int kHeight = 80;

    QuickStrip(const std::vector<PosProduct>& products, const QString& currency, PosProductTap onTap,
        QWidget* parent = nullptr, const std::function<int64_t()>& now = {});

    QScrollArea* row() const { return m_row; }

private:
    QScrollArea* m_row;
};

} // namespace tarlex::pos
