#pragma once

// A window for the products screen: the offer pages' store "s1" in IQD with its print
// service fake, a shelf of five products (tea and salt with EAN-13 codes, rice with a shelf
// code and low stock, coffee priced in US dollars only, a hidden soap) and a lot of salt that
// expires within the week; the scanner burst and the screen's wait. The list is the router's
// page "/products" over the program's screen table.

#include "../../offers/offers_window.h"
#include "../../routed_screens.h"

#include "features/products/list/view/product_list_body.h"
#include "features/products/list/view/products_screen.h"
#include "ui/controls/text_field.h"

#include <QKeyEvent>

namespace tarlex::product_list::products_window {

using offers::offers_window::addProduct;
using offers::offers_window::seededAt;

inline const QString kTeaCode = QStringLiteral("5901234123457");
inline const QString kSaltCode = QStringLiteral("4006381333931");
inline const QString kRiceCode = QStringLiteral("RICE-5KG");

inline void seedProducts(AppDatabase& app)
{
    addProduct(app, QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("شاي"), kTeaCode,
        QStringLiteral("IQD"), 10000);
    addProduct(app, QStringLiteral("p-rice"), QStringLiteral("Rice"), QStringLiteral("رز"), kRiceCode,
        QStringLiteral("IQD"), 25000);
    addProduct(app, QStringLiteral("p-salt"), QStringLiteral("Salt"), QStringLiteral("ملح"), kSaltCode,
        QStringLiteral("IQD"), 500);
    addProduct(app, QStringLiteral("p-coffee"), QStringLiteral("Coffee"), QStringLiteral("قهوة"), std::nullopt,
        QStringLiteral("USD"), 900);
    addProduct(app, QStringLiteral("p-soap"), QStringLiteral("Soap"), QStringLiteral("صابون"), std::nullopt,
        QStringLiteral("IQD"), 1500);
    Database& db = app.db();
    db.execute(QStringLiteral(
        "UPDATE products SET stock_tracked = 1, stock_qty_milli = 20000, unit_key = 'pc' WHERE id IN ('p-tea', "
        "'p-salt')"));
    db.execute(QStringLiteral(
        "UPDATE products SET stock_tracked = 1, stock_qty_milli = 2000, min_stock_milli = 5000 WHERE id = 'p-rice'"));
    db.execute(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = 'p-soap'"));
    StockLotsCompanion lot
        = StockLotsCompanion::insert(QStringLiteral("lot-salt"), QStringLiteral("p-salt"), seededAt());
    lot.expiryDate = std::optional<QString>(QStringLiteral("2026-03-10"));
    lot.qtyRemainingMilli = 20000;
    insert(db, app.stockLots(), lot);
}

class ProductsWindow : public offers::offers_window::OffersWindow {
public:
    explicit ProductsWindow(const char* locale = "en", const char* role = "OWNER",
        const std::function<void(AppDatabase&)>& seed = seedProducts, std::vector<state::Override> extra = {})
        : OffersWindow(locale, role, seed, std::move(extra))
    {
    }

    // The list as the program opens it: "/products" of its router, so that the pages it opens
    // (a product, the editor, labels, an offer) are the router's pages above it.
    ProductsScreen* open()
    {
        show(routed.makeView(*container, window));
        screen = routed.top<ProductsScreen>();
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        EXPECT_TRUE(test::processEventsUntil([this] { return screen->view().ready; }));
        settle();
        return screen;
    }
    // Closes the page on top, as its back button does.
    void back()
    {
        EXPECT_TRUE(routed.router.pop());
        settle();
    }
    // The rows of the page shown now, by product id.
    std::vector<QString> shownIds() const
    {
        std::vector<QString> ids;
        if (screen && screen->body())
            for (const ProductRowFacts& row : screen->body()->state().rows)
                ids.push_back(row.item.product.id);
        return ids;
    }
    bool waitFor(const std::function<bool()>& done)
    {
        const bool ok = test::processEventsUntil(done, 3000);
        settle();
        return ok;
    }
    QLineEdit* searchEdit() const
    {
        auto* field = newestNamed<ui::SearchField>(QStringLiteral("products-search"));
        return field ? field->lineEdit() : nullptr;
    }
    // A scanner typing the code at 10 ms a key and closing it with Enter, into whatever has
    // the focus.
    void burst(const QString& code)
    {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        const auto send = [&](QEvent::Type type, int key, const QString& text) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(m_keyTime);
            QCoreApplication::sendEvent(target, &event);
        };
        m_keyTime += 5000;
        for (const QChar c : code) {
            m_keyTime += 10;
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
            send(QEvent::KeyPress, key, QString(c));
            send(QEvent::KeyRelease, key, QString(c));
        }
        m_keyTime += 10;
        send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        send(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
        settle();
    }

    test::RoutedScreens routed { QStringLiteral("/products") };
    ProductsScreen* screen = nullptr;
    quint64 m_keyTime = 5'000'000;
};

} // namespace tarlex::product_list::products_window
