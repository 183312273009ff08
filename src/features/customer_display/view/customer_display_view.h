#pragma once

// What the customer sees of one display state: the store's logo and name while nothing is
// sold, the growing list of items with the totals while selling and paying, and a thank-you
// with the paid total afterwards. It reads nothing but the state and the theme around it,
// so the display process shows it full screen and the settings page as a scaled preview.

#include "core/pos/customer_display.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarlex::customer_display {

// The item page's arrangement for the space it has: wide puts the total beside the list,
// tall below it; every size is scaled by `scale`.
struct SaleLayout {
    bool wide = true;
    double scale = 1.0;
    friend bool operator==(const SaleLayout&, const SaleLayout&) = default;
};
SaleLayout saleLayoutFor(const QSizeF& available);

// The page a state shows: "off" (nothing), "idle", "selling", "paying" or "thanks".
QString displayPageOf(const DisplayState& state);

// The letter of the letter tile: the first code point of the trimmed name, upper-cased.
QString storeInitial(const QString& storeName);

class CustomerDisplayView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayView)

public:
    explicit CustomerDisplayView(QWidget* parent = nullptr);

    void setState(const DisplayState& state);
    const DisplayState& state() const { return m_state; }
    // The page shown, as its key ("customer-display-idle", "customer-display-selling", …).
    QString pageKey() const;

    // One text as the last paint drew it, for tests and tools.
    struct DrawnText {
        QString key; // "customer-display-total", "customer-display-thanks-text" or empty
        QString text;
        QRectF rect;
    };
    const std::vector<DrawnText>& drawnTexts() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Painter;
    const QImage* logo();

    DisplayState m_state;
    std::optional<QString> m_logoPath;
    std::optional<QImage> m_logo;
    std::vector<DrawnText> m_drawn;
};

} // namespace tarlex::customer_display
