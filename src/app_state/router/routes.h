#pragma once

// Every location a screen moves to, one function per entry of the location table
// (route_table.cpp), named after it. Screens of one family reach another family's pages only
// through these, never by writing a path: a path changes in one place, and every id and value
// goes through the location encoder.

#include "app_state/router/location.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::app_state::Routes {

// The program's start page ("/"): the redirect sends it on to where the session belongs.
Location splash();
// "/start": the bootstrap page a location waits on while the session is restored.
Location start();
Location welcome();
Location setupCloud();
Location setupStore();
Location lock();
Location demoStart();
Location demoContact();
Location startGuide();
Location pos();
// "/pos?table=<id>".
Location posForTable(const QString& tableId);
Location styleguide();

Location home();
Location orders();
Location order(const QString& orderId);

// "/products", with "?filter=<filter>" when one is given.
Location products(const std::optional<QString>& filter = std::nullopt);
Location product(const QString& productId);
// "/products/new" with the prefills of the product form, each item as given ("barcode",
// "name", "from", ...).
Location productNew(std::vector<QueryItem> prefill = {});
// "/products/new?wirkstoff=<ingredient>", the ingredient trimmed; a blank one prefills
// nothing ("/products/new").
Location productNewWithIngredient(const QString& ingredient);
// With a field: "?feld=<field>".
Location productEdit(const QString& productId, const std::optional<QString>& field = std::nullopt);
Location productHistory(const QString& productId);
Location quickList();
Location productOffers();
Location productOffer(const QString& offerId);
Location productOfferCodes(const QString& offerId);
// "/products/offers/new", with "?ids=<id>,<id>..." when the list is not empty.
Location productOfferNew(const std::vector<QString>& productIds);
Location categories();
Location labels();
Location expiry();

// "/customers", with "?filter=<filter>" when one is given.
Location customers(const std::optional<QString>& filter = std::nullopt);
Location customer(const QString& customerId);
Location expenses();

Location shifts();
Location shift(const QString& shiftId);
Location reports();
// "/reports/products" with the report's request as its query, in the order given.
Location reportProducts(std::vector<QueryItem> request = {});

Location staff();
Location payroll();
Location payrollEmployee(const QString& employeeId);
Location payrollPayout(const QString& payoutId);

Location tables();
Location tableReservations();

Location settings();
Location settingsStore();
Location settingsTax();
Location settingsPayments();
Location settingsKitchen();
Location settingsFeatures();
Location settingsUnits();
Location settingsBackup();
Location settingsCurrencies();
Location settingsPrinter();
Location settingsLabels();
Location settingsScanner();
Location settingsCustomerDisplay();
Location settingsSync();
Location settingsLanguage();
Location settingsAbout();
Location settingsAccount();
Location settingsBranches();

} // namespace tarlex::app_state::Routes
