/*
 * Checks that locations survive the way to text and back, and that the text built by Routes is
 * what the route table matches. Values are escaped when a location is written and unescaped when
 * it is parsed, so the tests compare the value read back with the one put in. A last test covers
 * text typed or stored by hand, which has to parse without an error.
 */
#include "app_state/router/location.h"
#include "app_state/router/route_table.h"
#include "app_state/router/routes.h"

#include <gtest/gtest.h>

namespace location_test {

using namespace tarlex::app_state;

namespace {

// Values that carry the location's own separators stay inside their part: the path matched,
// the parameter read back and the other query keys are those of a plain value.
TEST(Location, ValuesWithSeparatorsNeverChangeTheLocation)
{
    // Each value breaks a different careless step: the dots and slashes would climb to another
    // path, the %25 would turn into a bare percent sign if it were unescaped twice, and the plus
    // would become a space if it were read as form data.
    const QString values[] = {
        QStringLiteral("a&b=c"),
        QStringLiteral("x#frag"),
        QStringLiteral("what?now"),
        QStringLiteral("../../settings/store"),
        QStringLiteral("100%25 sure"),
        QStringLiteral("آسۆ"),
        QStringLiteral("plus+space here"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const Location order = Location::parse(Routes::order(value).toString());
        const std::optional<RouteMatch> match = matchLocation(order);
        // Stops the test here, because the next lines read through the match.
        ASSERT_TRUE(match);
        EXPECT_EQ(match->entry->screen, QStringLiteral("OrderDetailScreen"));
        EXPECT_EQ(match->param(QStringLiteral("id")), value);

        const Location pos = Location::parse(Routes::posForTable(value).toString());
        EXPECT_EQ(pos.path(), QStringLiteral("/pos"));
        // Exactly one key: unescaped, a&b=c would end the table value at a and add a second key b.
        ASSERT_EQ(pos.query().size(), 1u);
        EXPECT_EQ(pos.queryValue(QStringLiteral("table")), value);

        const Location edit = Location::parse(Routes::productEdit(QStringLiteral("p1"), value).toString());
        EXPECT_EQ(matchLocation(edit)->entry->pattern, QStringLiteral("/products/:id/edit"));
        EXPECT_EQ(edit.queryValue(QStringLiteral("feld")), value);

        // The same round trip for a value added to a location that already exists, not one made by
        // a builder.
        const Location from = Location(QStringLiteral("/lock")).withQueryValue(QStringLiteral("from"), value);
        EXPECT_EQ(Location::parse(from.toString()).queryValue(QStringLiteral("from")), value);
        EXPECT_EQ(Location::parse(from.toString()).query().size(), 1u);
    }
}

TEST(Location, BuildersGiveTheTableLocations)
{
    struct Case {
        const char* name;
        Location location;
        const char* text;
    };
    // The expected texts fix the escaping too: a space is written %20 and never a plus, and the
    // comma that joins the offer ids becomes %2C. An edit without a field and a new offer without
    // ids get no question mark at all.
    const Case cases[] = {
        { "order", Routes::order(QStringLiteral("o1")), "/orders/o1" },
        { "customer", Routes::customer(QStringLiteral("c1")), "/customers/c1" },
        { "shift", Routes::shift(QStringLiteral("s1")), "/shifts/s1" },
        { "product", Routes::product(QStringLiteral("p1")), "/products/p1" },
        { "edit", Routes::productEdit(QStringLiteral("p1")), "/products/p1/edit" },
        { "edit field", Routes::productEdit(QStringLiteral("p1"), QStringLiteral("price")),
            "/products/p1/edit?feld=price" },
        { "history", Routes::productHistory(QStringLiteral("p1")), "/products/p1/history" },
        { "ingredient", Routes::productNewWithIngredient(QStringLiteral("Ibu profen")),
            "/products/new?wirkstoff=Ibu%20profen" },
        { "offer", Routes::productOffer(QStringLiteral("f1")), "/products/offers/f1" },
        { "offer codes", Routes::productOfferCodes(QStringLiteral("f1")), "/products/offers/f1/codes" },
        { "new offer", Routes::productOfferNew({}), "/products/offers/new" },
        { "new offer ids", Routes::productOfferNew({ QStringLiteral("a"), QStringLiteral("b") }),
            "/products/offers/new?ids=a%2Cb" },
        { "table", Routes::posForTable(QStringLiteral("t 1")), "/pos?table=t%201" },
        { "employee", Routes::payrollEmployee(QStringLiteral("e1")), "/payroll/e1" },
        { "payout", Routes::payrollPayout(QStringLiteral("y1")), "/payroll/payout/y1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.location.toString(), QString::fromUtf8(c.text));
        // Matching the text alone would not show that a screen exists for it.
        EXPECT_TRUE(matchLocation(c.location)) << "every builder gives a location of the table";
    }
}

TEST(Location, ParsingIsLenient)
{
    // The key q comes twice and the first one wins; its broken escape is kept as typed. A key
    // without an equals sign reads as an empty value.
    const Location location = Location::parse(QStringLiteral("/customers?q=%zz&flag&q=2#top"));
    EXPECT_EQ(location.path(), QStringLiteral("/customers"));
    EXPECT_EQ(location.queryValue(QStringLiteral("q")), QStringLiteral("%zz")) << "a malformed escape stays";
    EXPECT_EQ(location.queryValue(QStringLiteral("flag")), QString());
    // An empty text becomes the root, and a missing leading slash is added.
    EXPECT_EQ(Location::parse(QString()).path(), QStringLiteral("/"));
    EXPECT_EQ(Location::parse(QStringLiteral("home")).path(), QStringLiteral("/home"));
}

} // namespace

} // namespace location_test
