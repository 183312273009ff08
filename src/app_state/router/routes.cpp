/*
 * Builds the Location for each page the program can move to, from fixed path words plus the ids
 * and query values the caller gives. Fixed pages of one or two words go through at(); pages with
 * an id, a query or a third word go straight to under(), which at() also ends in. under() hands
 * the segments and query items to Location::fromSegments, so no function here joins a path string
 * itself. Nothing is stored between calls, so the functions can be called in any order.
 */
#include "app_state/router/routes.h"

#include <QStringList>

namespace tarlex::app_state::Routes {

namespace {

// Segments come in path order, one element per path part and without slashes. An id is passed as
// its own element, so { "orders", id } stays two segments whatever the id contains.
Location under(std::vector<QString> segments, std::vector<QueryItem> query = {})
{
    return Location::fromSegments(segments, std::move(query));
}

// A null second word means a path of one segment: at("home") gives one, at("setup", "cloud") gives
// two.
Location at(const char* first, const char* second = nullptr)
{
    // fromLatin1 turns each byte into one character, so the words passed to at() must stay plain
    // ASCII; a UTF-8 umlaut would become two wrong characters.
    std::vector<QString> segments { QString::fromLatin1(first) };
    if (second)
        segments.push_back(QString::fromLatin1(second));
    return under(std::move(segments));
}

// Only a missing filter leaves the query empty. A filter that is present but an empty string still
// yields a "filter" item with an empty value.
std::vector<QueryItem> filterQuery(const std::optional<QString>& filter)
{
    if (!filter)
        return {};
    return { { QStringLiteral("filter"), *filter } };
}

} // namespace

Location splash()
{
    // The one location here not built from segments: a default-constructed Location stands for the
    // start page.
    return Location();
}

Location start()
{
    return at("start");
}

Location welcome()
{
    return at("welcome");
}

Location setupCloud()
{
    return at("setup", "cloud");
}

Location setupStore()
{
    return at("setup", "store");
}

Location lock()
{
    return at("lock");
}

Location demoStart()
{
    // One hyphenated segment, unlike demoContact(), where "demo" and "contact" are two.
    return at("demo-start");
}

Location demoContact()
{
    return at("demo", "contact");
}

Location startGuide()
{
    return at("start-guide");
}

Location pos()
{
    return at("pos");
}

Location posForTable(const QString& tableId)
{
    // The table id travels in the query, so the path is the same as that of pos() and only the
    // query tells the two apart.
    return under({ QStringLiteral("pos") }, { { QStringLiteral("table"), tableId } });
}

Location styleguide()
{
    return at("styleguide");
}

Location home()
{
    return at("home");
}

Location orders()
{
    return at("orders");
}

Location order(const QString& orderId)
{
    return under({ QStringLiteral("orders"), orderId });
}

Location products(const std::optional<QString>& filter)
{
    return under({ QStringLiteral("products") }, filterQuery(filter));
}

Location product(const QString& productId)
{
    // The id takes the same place as the fixed words "new", "quick" and "offers", so
    // product("new") would build the same path as productNew(). Ids must therefore differ from
    // those words.
    return under({ QStringLiteral("products"), productId });
}

Location productNew(std::vector<QueryItem> prefill)
{
    return under({ QStringLiteral("products"), QStringLiteral("new") }, std::move(prefill));
}

Location productNewWithIngredient(const QString& ingredient)
{
    // Trimming comes before the empty test, so a text of spaces counts as blank. Inner spaces are
    // kept: " Vitamin C " prefills "Vitamin C".
    const QString trimmed = ingredient.trimmed();
    if (trimmed.isEmpty())
        return productNew();
    return productNew({ { QStringLiteral("wirkstoff"), trimmed } });
}

Location productEdit(const QString& productId, const std::optional<QString>& field)
{
    std::vector<QueryItem> query;
    // As with filterQuery(), presence decides and not content: an empty field name still adds a
    // "feld" item.
    if (field)
        query.push_back({ QStringLiteral("feld"), *field });
    return under({ QStringLiteral("products"), productId, QStringLiteral("edit") }, std::move(query));
}

Location productHistory(const QString& productId)
{
    return under({ QStringLiteral("products"), productId, QStringLiteral("history") });
}

Location quickList()
{
    return at("products", "quick");
}

Location productOffers()
{
    return at("products", "offers");
}

Location productOffer(const QString& offerId)
{
    // The offer id is the third segment, the place productOfferNew() fills with "new".
    return under({ QStringLiteral("products"), QStringLiteral("offers"), offerId });
}

Location productOfferCodes(const QString& offerId)
{
    return under({ QStringLiteral("products"), QStringLiteral("offers"), offerId, QStringLiteral("codes") });
}

Location productOfferNew(const std::vector<QString>& productIds)
{
    std::vector<QueryItem> query;
    // An empty list leaves the "ids" item out altogether instead of adding one with an empty
    // value.
    if (!productIds.empty()) {
        QStringList ids;
        for (const QString& id : productIds)
            ids.append(id);
        // All ids share one query item, in the caller's order: "a" and "b" become "a,b". The join
        // does not escape commas, so an id must not contain one.
        query.push_back({ QStringLiteral("ids"), ids.join(QLatin1Char(',')) });
    }
    return under({ QStringLiteral("products"), QStringLiteral("offers"), QStringLiteral("new") }, std::move(query));
}

Location categories()
{
    return at("categories");
}

Location labels()
{
    return at("labels");
}

Location expiry()
{
    return at("expiry");
}

Location customers(const std::optional<QString>& filter)
{
    return under({ QStringLiteral("customers") }, filterQuery(filter));
}

Location customer(const QString& customerId)
{
    return under({ QStringLiteral("customers"), customerId });
}

Location expenses()
{
    return at("expenses");
}

Location shifts()
{
    return at("shifts");
}

Location shift(const QString& shiftId)
{
    return under({ QStringLiteral("shifts"), shiftId });
}

Location reports()
{
    return at("reports");
}

Location reportProducts(std::vector<QueryItem> request)
{
    return under({ QStringLiteral("reports"), QStringLiteral("products") }, std::move(request));
}

Location staff()
{
    return at("staff");
}

Location payroll()
{
    return at("payroll");
}

Location payrollEmployee(const QString& employeeId)
{
    // The employee id follows "payroll" directly, while payrollPayout() puts the word "payout"
    // before its id, which keeps the two kinds of id apart by the number of segments.
    return under({ QStringLiteral("payroll"), employeeId });
}

Location payrollPayout(const QString& payoutId)
{
    return under({ QStringLiteral("payroll"), QStringLiteral("payout"), payoutId });
}

Location tables()
{
    return at("tables");
}

Location tableReservations()
{
    return at("tables", "reservations");
}

Location settings()
{
    // Parent of the settings pages below, each of which adds exactly one fixed word to "settings"
    // and takes no argument.
    return at("settings");
}

Location settingsStore()
{
    return at("settings", "store");
}

Location settingsTax()
{
    return at("settings", "tax");
}

Location settingsPayments()
{
    return at("settings", "payments");
}

Location settingsKitchen()
{
    return at("settings", "kitchen");
}

Location settingsFeatures()
{
    return at("settings", "features");
}

Location settingsUnits()
{
    return at("settings", "units");
}

Location settingsBackup()
{
    return at("settings", "backup");
}

Location settingsCurrencies()
{
    return at("settings", "currencies");
}

Location settingsPrinter()
{
    return at("settings", "printer");
}

Location settingsLabels()
{
    // Separate from labels(), whose path is the single segment "labels".
    return at("settings", "labels");
}

Location settingsScanner()
{
    return at("settings", "scanner");
}

Location settingsCustomerDisplay()
{
    return at("settings", "customer-display");
}

Location settingsSync()
{
    return at("settings", "sync");
}

Location settingsLanguage()
{
    return at("settings", "language");
}

Location settingsAbout()
{
    return at("settings", "about");
}

Location settingsAccount()
{
    return at("settings", "account");
}

Location settingsBranches()
{
    return at("settings", "branches");
}

} // namespace tarlex::app_state::Routes
