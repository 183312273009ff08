#pragma once

// The catalog a sample shop is filled from: its shop name and address, categories, products,
// customers and employees, as read from a catalog file of the application's assets. Amounts
// are minor units of the Iraqi dinar.
//
// Files of format version 1 keep products as rows (arrays by position); version 2 and later
// keep them as objects. Customers and employees are rows in every version.

#include "core/i18n_field.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

struct DemoCategory {
    QString key;
    LocalizedText names;
    QString color;

    // Raises FormatException for a value that is not an object.
    static DemoCategory fromJson(const nlohmann::ordered_json& value);
};

struct DemoProduct {
    QString categoryKey;
    LocalizedText names;
    std::optional<QString> barcode;
    int64_t costMinor = 0;
    int64_t sellMinor = 0;
    QString unitKey;
    // Whole units in stock; none: stock is not tracked.
    std::optional<int64_t> stock;
    std::optional<int64_t> packQty;
    std::optional<QString> packNameKey;
    std::optional<int64_t> packSellMinor;
    std::optional<QString> packBarcode;
    std::optional<int64_t> midQty;
    std::optional<QString> midNameKey;
    std::optional<int64_t> midSellMinor;
    QString defaultSaleUnit;
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();

    // A version 1 row: category, "ar", "ckb" and "en" names, barcode, cost, price, unit,
    // stock and an optional map of names laid over the three.
    static DemoProduct fromRow(const nlohmann::ordered_json& row);
    static DemoProduct fromJson(const nlohmann::ordered_json& value);
};

struct DemoCustomer {
    QString name;
    QString phone;
    QString address;
    int64_t creditLimitMinor = 0;
    // 0 or less: no opening debt.
    int64_t openingDebtMinor = 0;
    LocalizedText names;
    LocalizedText addresses;

    static DemoCustomer fromRow(const nlohmann::ordered_json& row);
};

struct DemoEmployee {
    QString name;
    QString phone;
    QString jobTitle;
    int64_t baseSalaryMinor = 0;
    LocalizedText names;

    static DemoEmployee fromRow(const nlohmann::ordered_json& row);
};

struct DemoCatalog {
    std::optional<QString> businessTypeKey;
    LocalizedText storeNames;
    LocalizedText storeAddress;
    std::vector<DemoCategory> categories;
    std::vector<DemoProduct> products;
    std::vector<DemoCustomer> customers;
    std::vector<DemoEmployee> employees;

    // Raises FormatException for text that is not JSON, a top level that is not an object,
    // a key of the wrong type, an entry of the wrong shape or a required number that is
    // missing or not a number. Unknown keys are ignored.
    static DemoCatalog parse(const QString& jsonText);
};

// The text of a localized map for a language: the language, its neighbour ("kmr" and "ckb"
// stand in for each other, "de" falls back to "en"), then "ar", then "en"; else the first
// non-empty text of the map; else the empty text.
QString demoPick(const LocalizedText& names, const QString& languageCode);

} // namespace tarlex
