// The product form as a shop owner moves through it: a field opened halfway down stays where
// it was opened, and leaving with unsaved changes goes where the user was going.

#include "journey.h"
#include "statements_seen.h"

#include "features/products/editor/view/product_form.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "ui/controls/text_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace product_form_journey_test {

using namespace tarlex;

AppLocalizations en()
{
    return lookupAppLocalizations(AppLocale(QStringLiteral("en")));
}

class ProductFormJourney : public journey::Journey {
protected:
    // A corner shop with one product, Tea, at its products list; `id` is the tea's.
    void teaAtTheProductsList(QString& id)
    {
        start();
        setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
        addProduct(
            QStringLiteral("Tea"), QStringLiteral("1500"), QStringLiteral("4006381333931"), journey::kScannerGapMs);
        id = productByBarcode(QStringLiteral("4006381333931"), "id").toString();
        ASSERT_FALSE(id.isEmpty());
        go(QStringLiteral("/products"));
        ASSERT_TRUE(reach(QStringLiteral("/products")));
    }
};

// Opened from the products list, the form builds its sections once, at the width it shows at
// (wide: the picture beside the basics), and the keys are on the name field.
TEST_F(ProductFormJourney, TheFormIsBuiltOnceAtTheWidthItShowsAt)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    auto* form = find<product_editor::ProductForm>(QStringLiteral("product-form"));
    ASSERT_NE(form, nullptr);
    test::drainEvents();
    EXPECT_EQ(form->builds(), 1);
    EXPECT_EQ(form->formFactor(), ui::formFactorOf(form->width()));
    EXPECT_NE(find(QStringLiteral("image-row")), nullptr) << "the wide layout, the picture beside the basics";
    QWidget* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(names->isAncestorOf(focused())) << "focus is on " << focused()->objectName().toStdString();
    type(QStringLiteral("Tea"));
    EXPECT_EQ(names->findChild<ui::KTextField*>()->text(), QStringLiteral("Tea"));
}

// An existing product opened for editing is read on a worker's connection, never on the
// interface thread's own; its form comes with the product's values in the fields and the keys
// typed at once land at the end of its name.
TEST_F(ProductFormJourney, AnEditedProductIsReadAsideAndTheKeysLandInItsName)
{
    QString id;
    teaAtTheProductsList(id);
    ASSERT_FALSE(HasFatalFailure());
    test::drainEvents();

    // Every read the interface thread's connection makes from here on.
    Database& db = container().read(appDatabaseProvider)->db();
    auto seen = std::make_unique<journey::StatementsSeen>(db.handle());
    db.select(QStringLiteral("SELECT 1 AS \"seen\""));
    ASSERT_EQ(seen->statements().size(), 1u) << "the interface thread's reads are seen";
    go(QStringLiteral("/products/%1/edit").arg(id));
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    type(QStringLiteral("s"));
    auto* sell = find<ui::KTextField>(QStringLiteral("sell"));
    const std::vector<std::string> statements = seen->statements();
    seen.reset();

    EXPECT_EQ(names->findChild<ui::KTextField*>()->text(), QStringLiteral("Teas"))
        << "focus is on " << (focused() ? focused()->objectName().toStdString() : std::string("nothing"));
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->text(), QStringLiteral("1500"));
    for (const std::string& sql : statements) {
        const bool detail = sql.find("\"product_prices\"") != std::string::npos
            && sql.find("\"product_id\" = ?") != std::string::npos;
        EXPECT_FALSE(detail) << "the product's prices read on the interface thread: " << sql;
    }
}

// Keys typed while an edited product is still being read (its loading page stands) are held
// for its name, where they land once the form comes; none of them works the loading page's
// back button (a space would have left the editor).
TEST_F(ProductFormJourney, KeysTypedWhileTheEditedProductLoadsLandInItsName)
{
    QString id;
    teaAtTheProductsList(id);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(find(QStringLiteral("products-list")), nullptr);
    const QString path = QStringLiteral("/products/%1/edit").arg(id);
    typeAsTheNextPageShows(QStringLiteral(" green"));
    go(path);
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr) << "at " << location().toStdString();
    test::drainEvents();
    EXPECT_EQ(location(), path) << "the editor stays open";
    EXPECT_EQ(names->findChild<ui::KTextField*>()->text(), QStringLiteral("Tea green"))
        << "focus is on " << (focused() ? focused()->objectName().toStdString() : std::string("nothing"));
}

// "+ Expiry date" opens its field in place: the page does not jump to the top and the date
// field, not the name, takes the keys.
TEST_F(ProductFormJourney, TheExpiryDateOpensWhereItIsAndTakesTheKeys)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    auto* scroll = find<QScrollArea>(QStringLiteral("form-scroll"));
    ASSERT_NE(scroll, nullptr);
    click(QStringLiteral("expiry-add"));
    test::drainEvents();
    QWidget* expiry = find(QStringLiteral("expiry"));
    ASSERT_NE(expiry, nullptr);
    QWidget* focus = focused();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(expiry->isAncestorOf(focus)) << "focus is on " << focus->objectName().toStdString();
    // The date field is on screen, where the button was: the page did not jump to the top.
    EXPECT_FALSE(focus->visibleRegion().isEmpty()) << "scrolled to " << scroll->verticalScrollBar()->value();
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the page kept its place";
    type(QStringLiteral("2027-05-31"));
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->findChild<ui::KTextField*>()->text().isEmpty()) << "no key landed in the name";
}

// Discarding the changes of the form goes on to the page the user asked for.
TEST_F(ProductFormJourney, DiscardingChangesGoesWhereTheUserWasGoing)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    clickAt(*names->findChild<ui::KTextField*>()->lineEdit());
    type(QStringLiteral("Tea"));
    clickText(en().shellNavReports());
    ASSERT_NE(find(QStringLiteral("confirm-dialog")), nullptr) << "unsaved changes are asked about";
    EXPECT_TRUE(location().startsWith(QStringLiteral("/products/new")));
    click(QStringLiteral("confirm-ok"));
    EXPECT_TRUE(reach(QStringLiteral("/reports"))) << "at " << location().toStdString();
}

} // namespace product_form_journey_test
