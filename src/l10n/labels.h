#pragma once

// Display texts for the keys that the database, the sync records and the domain rules store
// ("cash", "PURCHASE", "kg"): every label is a catalogue message, so it exists in all five
// languages. Each operation takes the catalogue first; keys are compared exactly.
//
// The operations are templates over the catalogue type so that test catalogues with the same
// members can stand in for AppLocalizations; a caller instantiates only what it uses.

#include "core/catalog/units.h"
#include "core/customers/ledger_kinds.h"
#include "core/sale/payment_methods.h"
#include "core/stock/movement_types.h"
#include "l10n/app_locale.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tarlex {

namespace labels_detail {
// Trims white space at both ends, the byte order mark included.
QString trimmedName(const QString& name);
inline std::optional<QString> nameOf(const std::optional<QString>& name)
{
    return name;
}
inline std::optional<QString> nameOf(const QString& name)
{
    return name;
}
} // namespace labels_detail

// The name of a record of a table of kinds (a payment method, a ledger entry kind, a stock
// movement type): the catalogue message its record names; the stored key itself for a key no
// record holds.
template <typename L, typename Record> QString kindLabel(const L& l, const Record* record, const QString& key)
{
    if (!record)
        return key;
    return l.fixedMessage(QStringView(record->labelKey)).value_or(key);
}

// The label of a built-in unit key, full or short; no value for a key that is not a built-in
// unit.
template <typename L> std::optional<QString> builtinUnitLabel(const L& l, const QString& key, bool shortForm)
{
    const std::optional<BuiltinUnitId> unit = builtinUnitId(key);
    if (!unit)
        return std::nullopt;
    const bool s = shortForm;
    switch (*unit) {
    case BuiltinUnitId::piece:
        return s ? l.commonUnitPieceShort() : l.commonUnitPiece();
    case BuiltinUnitId::kg:
        return s ? l.commonUnitKgShort() : l.commonUnitKg();
    case BuiltinUnitId::g:
        return s ? l.commonUnitGShort() : l.commonUnitG();
    case BuiltinUnitId::liter:
        return s ? l.commonUnitLiterShort() : l.commonUnitLiter();
    case BuiltinUnitId::ml:
        return s ? l.commonUnitMlShort() : l.commonUnitMl();
    case BuiltinUnitId::box:
        return s ? l.commonUnitBoxShort() : l.commonUnitBox();
    case BuiltinUnitId::pack:
        return s ? l.commonUnitPackShort() : l.commonUnitPack();
    case BuiltinUnitId::meter:
        return s ? l.commonUnitMeterShort() : l.commonUnitMeter();
    case BuiltinUnitId::tablet:
        return s ? l.unitsTabletShort() : l.unitsTablet();
    case BuiltinUnitId::capsule:
        return s ? l.unitsCapsuleShort() : l.unitsCapsule();
    case BuiltinUnitId::strip:
        return s ? l.unitsStripShort() : l.unitsStrip();
    case BuiltinUnitId::smallbox:
        return s ? l.unitsSmallboxShort() : l.unitsSmallbox();
    case BuiltinUnitId::bottle:
        return s ? l.unitsBottleShort() : l.unitsBottle();
    case BuiltinUnitId::tube:
        return s ? l.unitsTubeShort() : l.unitsTube();
    case BuiltinUnitId::ampoule:
        return s ? l.unitsAmpouleShort() : l.unitsAmpoule();
    case BuiltinUnitId::vial:
        return s ? l.unitsVialShort() : l.unitsVial();
    case BuiltinUnitId::sachet:
        return s ? l.unitsSachetShort() : l.unitsSachet();
    case BuiltinUnitId::suppository:
        return s ? l.unitsSuppositoryShort() : l.unitsSuppository();
    case BuiltinUnitId::syringe:
        return s ? l.unitsSyringeShort() : l.unitsSyringe();
    case BuiltinUnitId::spray:
        return s ? l.unitsSprayShort() : l.unitsSpray();
    case BuiltinUnitId::pen:
        return s ? l.unitsPenShort() : l.unitsPen();
    case BuiltinUnitId::patch:
        return s ? l.unitsPatchShort() : l.unitsPatch();
    case BuiltinUnitId::dozen:
        return s ? l.unitsDozenShort() : l.unitsDozen();
    case BuiltinUnitId::pair:
        return s ? l.unitsPairShort() : l.unitsPair();
    case BuiltinUnitId::set:
        return s ? l.unitsSetShort() : l.unitsSet();
    case BuiltinUnitId::bag:
        return s ? l.unitsBagShort() : l.unitsBag();
    case BuiltinUnitId::tray:
        return s ? l.unitsTrayShort() : l.unitsTray();
    case BuiltinUnitId::bundle:
        return s ? l.unitsBundleShort() : l.unitsBundle();
    case BuiltinUnitId::roll:
        return s ? l.unitsRollShort() : l.unitsRoll();
    case BuiltinUnitId::portion:
        return s ? l.unitsPortionShort() : l.unitsPortion();
    case BuiltinUnitId::plate:
        return s ? l.unitsPlateShort() : l.unitsPlate();
    case BuiltinUnitId::meal:
        return s ? l.unitsMealShort() : l.unitsMeal();
    case BuiltinUnitId::skewer:
        return s ? l.unitsSkewerShort() : l.unitsSkewer();
    case BuiltinUnitId::cup:
        return s ? l.unitsCupShort() : l.unitsCup();
    case BuiltinUnitId::glass:
        return s ? l.unitsGlassShort() : l.unitsGlass();
    case BuiltinUnitId::pot:
        return s ? l.unitsPotShort() : l.unitsPot();
    case BuiltinUnitId::hookah:
        return s ? l.unitsHookahShort() : l.unitsHookah();
    case BuiltinUnitId::hour:
        return s ? l.unitsHourShort() : l.unitsHour();
    case BuiltinUnitId::sheet:
        return s ? l.unitsSheetShort() : l.unitsSheet();
    }
    return std::nullopt;
}

// The short form of a built-in unit after a whole count ("2 plates"), in the form the language
// takes for that count; no value for a key that is not a built-in unit.
template <typename L> std::optional<QString> builtinUnitCountLabel(const L& l, const QString& key, int64_t count)
{
    const std::optional<BuiltinUnitId> unit = builtinUnitId(key);
    if (!unit)
        return std::nullopt;
    switch (*unit) {
    case BuiltinUnitId::piece:
        return l.commonUnitPieceCount(count);
    case BuiltinUnitId::kg:
        return l.commonUnitKgCount(count);
    case BuiltinUnitId::g:
        return l.commonUnitGCount(count);
    case BuiltinUnitId::liter:
        return l.commonUnitLiterCount(count);
    case BuiltinUnitId::ml:
        return l.commonUnitMlCount(count);
    case BuiltinUnitId::box:
        return l.commonUnitBoxCount(count);
    case BuiltinUnitId::pack:
        return l.commonUnitPackCount(count);
    case BuiltinUnitId::meter:
        return l.commonUnitMeterCount(count);
    case BuiltinUnitId::tablet:
        return l.unitsTabletCount(count);
    case BuiltinUnitId::capsule:
        return l.unitsCapsuleCount(count);
    case BuiltinUnitId::strip:
        return l.unitsStripCount(count);
    case BuiltinUnitId::smallbox:
        return l.unitsSmallboxCount(count);
    case BuiltinUnitId::bottle:
        return l.unitsBottleCount(count);
    case BuiltinUnitId::tube:
        return l.unitsTubeCount(count);
    case BuiltinUnitId::ampoule:
        return l.unitsAmpouleCount(count);
    case BuiltinUnitId::vial:
        return l.unitsVialCount(count);
    case BuiltinUnitId::sachet:
        return l.unitsSachetCount(count);
    case BuiltinUnitId::suppository:
        return l.unitsSuppositoryCount(count);
    case BuiltinUnitId::syringe:
        return l.unitsSyringeCount(count);
    case BuiltinUnitId::spray:
        return l.unitsSprayCount(count);
    case BuiltinUnitId::pen:
        return l.unitsPenCount(count);
    case BuiltinUnitId::patch:
        return l.unitsPatchCount(count);
    case BuiltinUnitId::dozen:
        return l.unitsDozenCount(count);
    case BuiltinUnitId::pair:
        return l.unitsPairCount(count);
    case BuiltinUnitId::set:
        return l.unitsSetCount(count);
    case BuiltinUnitId::bag:
        return l.unitsBagCount(count);
    case BuiltinUnitId::tray:
        return l.unitsTrayCount(count);
    case BuiltinUnitId::bundle:
        return l.unitsBundleCount(count);
    case BuiltinUnitId::roll:
        return l.unitsRollCount(count);
    case BuiltinUnitId::portion:
        return l.unitsPortionCount(count);
    case BuiltinUnitId::plate:
        return l.unitsPlateCount(count);
    case BuiltinUnitId::meal:
        return l.unitsMealCount(count);
    case BuiltinUnitId::skewer:
        return l.unitsSkewerCount(count);
    case BuiltinUnitId::cup:
        return l.unitsCupCount(count);
    case BuiltinUnitId::glass:
        return l.unitsGlassCount(count);
    case BuiltinUnitId::pot:
        return l.unitsPotCount(count);
    case BuiltinUnitId::hookah:
        return l.unitsHookahCount(count);
    case BuiltinUnitId::hour:
        return l.unitsHourCount(count);
    case BuiltinUnitId::sheet:
        return l.unitsSheetCount(count);
    }
    return std::nullopt;
}

// Full name of a built-in unit; the piece for any other key.
template <typename L> QString unitLabel(const L& l, const QString& key)
{
    return builtinUnitLabel(l, key, false).value_or(l.commonUnitPiece());
}

// Short form of a built-in unit for quantities; the piece's for any other key.
template <typename L> QString unitShortLabel(const L& l, const QString& key)
{
    return builtinUnitLabel(l, key, true).value_or(l.commonUnitPieceShort());
}

// The unit text of a product or cart line, the store's own units included. `unitDef(key,
// storeUnits)` of the domain rules is found by argument lookup; its result has `kind`
// (builtin, custom, unknown) and `name` (the store's name of a custom unit).
template <typename L, typename StoreUnits>
QString unitText(const L& l, const QString& key, const StoreUnits& storeUnits, bool shortForm = false)
{
    const auto def = unitDef(key, storeUnits);
    using Kind = decltype(def.kind);
    if (def.kind == Kind::builtin)
        return shortForm ? unitShortLabel(l, key) : unitLabel(l, key);
    if (def.kind == Kind::custom) {
        const QString name = labels_detail::trimmedName(labels_detail::nameOf(def.name).value_or(QString()));
        if (!name.isEmpty())
            return name;
    }
    return shortForm ? l.commonUnitPieceShort() : l.commonUnitPiece();
}

// The short unit text after a whole count of a product or cart line: a built-in unit in the
// count's form, the store's own unit by its name.
template <typename L, typename StoreUnits>
QString unitCountText(const L& l, const QString& key, const StoreUnits& storeUnits, int64_t count)
{
    const auto def = unitDef(key, storeUnits);
    using Kind = decltype(def.kind);
    if (def.kind == Kind::builtin)
        if (const std::optional<QString> counted = builtinUnitCountLabel(l, key, count))
            return *counted;
    return unitText(l, key, storeUnits, true);
}

// The unit printed next to a receipt line, or no value when the line needs none.
template <typename L>
std::optional<QString> receiptUnitLabel(
    const L& l, const std::optional<QString>& key, const std::optional<QString>& ownName)
{
    if (!key || key->isEmpty() || *key == u"piece")
        return std::nullopt;
    if (ownName) {
        const QString name = labels_detail::trimmedName(*ownName);
        if (!name.isEmpty())
            return name;
    }
    return builtinUnitLabel(l, *key, false);
}

// The name of a packaging level; "custom" with a name shows that name, anything unknown the carton.
template <typename L> QString packName(const L& l, const QString& key, const std::optional<QString>& ownName)
{
    if (key == u"custom" && ownName) {
        const QString name = labels_detail::trimmedName(*ownName);
        if (!name.isEmpty())
            return name;
    }
    if (key == u"box")
        return l.packNameBox();
    if (key == u"packet")
        return l.packNamePacket();
    if (key == u"dozen")
        return l.packNameDozen();
    if (key == u"bundle")
        return l.packNameBundle();
    if (key == u"bag")
        return l.packNameBag();
    if (key == u"strip")
        return l.unitsPackNameStrip();
    return l.packNameCarton();
}

// The pack's name with its quantity in brackets ("Carton (12)").
template <typename L>
QString packWithQtyLabel(const L& l, int64_t packQuantity, const QString& key, const std::optional<QString>& ownName)
{
    return l.packWithQty(packName(l, key, ownName), QString::number(static_cast<qlonglong>(packQuantity)));
}

template <typename L> QString dosageFormLabel(const L& l, const std::optional<QString>& key)
{
    if (!key)
        return QString();
    const QString& k = *key;
    if (k == u"tablet")
        return l.dosageFormTablet();
    if (k == u"capsule")
        return l.dosageFormCapsule();
    if (k == u"syrup")
        return l.dosageFormSyrup();
    if (k == u"drops")
        return l.dosageFormDrops();
    if (k == u"cream")
        return l.dosageFormCream();
    if (k == u"injection")
        return l.dosageFormInjection();
    if (k == u"suppository")
        return l.dosageFormSuppository();
    if (k == u"spray")
        return l.dosageFormSpray();
    if (k == u"sachet")
        return l.dosageFormSachet();
    if (k == u"other")
        return l.dosageFormOther();
    return QString();
}

template <typename L> QString stockMovementLabel(const L& l, const QString& type)
{
    return kindLabel(l, movementTypeOf(type), type);
}

template <typename L> QString paymentMethodLabel(const L& l, const QString& method)
{
    return kindLabel(l, paymentMethodOf(method), method);
}

// paymentMethodLabel bound to a catalogue, for lists of tenders and payment rows. The
// catalogue must outlive the function.
template <typename L> auto paymentMethodLabeler(const L& l)
{
    return [&l](const QString& method) { return paymentMethodLabel(l, method); };
}

template <typename L> QString paymentStatusLabel(const L& l, const QString& status)
{
    if (status == u"open")
        return l.commonPaymentStatusOpen();
    if (status == u"paid")
        return l.commonPaymentStatusPaid();
    if (status == u"partial")
        return l.commonPaymentStatusPartial();
    if (status == u"debt")
        return l.commonPaymentStatusDebt();
    if (status == u"refunded")
        return l.commonPaymentStatusRefunded();
    if (status == u"void")
        return l.commonPaymentStatusVoid();
    return status;
}

template <typename L> QString ledgerEntryLabel(const L& l, const QString& kind)
{
    return kindLabel(l, ledgerKindOf(kind), kind);
}

// The name of a business type, or its one-line hint.
template <typename L> std::optional<QString> businessTypeText(const L& l, const QString& t, bool hint)
{
    const bool h = hint;
    if (t == u"SUPERMARKET")
        return h ? l.commonBusinessSupermarketHint() : l.commonBusinessSupermarket();
    if (t == u"PHARMACY")
        return h ? l.commonBusinessPharmacyHint() : l.commonBusinessPharmacy();
    if (t == u"RETAIL")
        return h ? l.commonBusinessRetailHint() : l.commonBusinessRetail();
    if (t == u"RESTAURANT")
        return h ? l.commonBusinessRestaurantHint() : l.commonBusinessRestaurant();
    if (t == u"CAFE")
        return h ? l.commonBusinessCafeHint() : l.commonBusinessCafe();
    if (t == u"BAKERY")
        return h ? l.commonBusinessBakeryHint() : l.commonBusinessBakery();
    if (t == u"ELECTRONICS")
        return h ? l.commonBusinessElectronicsHint() : l.commonBusinessElectronics();
    if (t == u"SERVICE")
        return h ? l.commonBusinessServiceHint() : l.commonBusinessService();
    if (t == u"PRINTING")
        return h ? l.commonBusinessPrintingHint() : l.commonBusinessPrinting();
    if (t == u"BUTCHER")
        return h ? l.commonBusinessButcherHint() : l.commonBusinessButcher();
    if (t == u"HARDWARE")
        return h ? l.commonBusinessHardwareHint() : l.commonBusinessHardware();
    if (t == u"FABRIC")
        return h ? l.commonBusinessFabricHint() : l.commonBusinessFabric();
    if (t == u"PERFUME")
        return h ? l.commonBusinessPerfumeHint() : l.commonBusinessPerfume();
    if (t == u"STATIONERY")
        return h ? l.commonBusinessStationeryHint() : l.commonBusinessStationery();
    if (t == u"MOBILE")
        return h ? l.commonBusinessMobileHint() : l.commonBusinessMobile();
    return std::nullopt;
}

template <typename L> QString businessTypeLabel(const L& l, const QString& type)
{
    return businessTypeText(l, type, false).value_or(type);
}

template <typename L> QString businessTypeHint(const L& l, const QString& type)
{
    return businessTypeText(l, type, true).value_or(QString());
}

template <typename L> QString storeRoleLabel(const L& l, const QString& role)
{
    if (role == u"OWNER")
        return l.commonRoleOwner();
    if (role == u"MANAGER")
        return l.commonRoleManager();
    if (role == u"CASHIER")
        return l.commonRoleCashier();
    return role;
}

// The name of one of the application's languages in the catalogue's language; the language
// tag for any other locale.
template <typename L> QString languageName(const L& l, const AppLocale& locale)
{
    const QString code = locale.languageCode().toLower();
    if (code == u"ar")
        return l.commonLanguageAr();
    if (code == u"ckb" || code == u"ku")
        return l.commonLanguageCkb();
    if (code == u"kmr")
        return l.commonLanguageKmr();
    if (code == u"en")
        return l.commonLanguageEn();
    if (code == u"de")
        return l.commonLanguageDe();
    return locale.toLanguageTag();
}

template <typename L> QString expenseCategoryLabel(const L& l, const QString& key)
{
    if (key == u"rent")
        return l.commonExpenseCategoryRent();
    if (key == u"power")
        return l.commonExpenseCategoryPower();
    if (key == u"water")
        return l.commonExpenseCategoryWater();
    if (key == u"internet")
        return l.commonExpenseCategoryInternet();
    if (key == u"transport")
        return l.commonExpenseCategoryTransport();
    if (key == u"repair")
        return l.commonExpenseCategoryRepair();
    if (key == u"hospitality")
        return l.commonExpenseCategoryHospitality();
    if (key == u"other")
        return l.commonExpenseCategoryOther();
    return key;
}

template <typename L> QString expenseVoidReasonLabel(const L& l, const QString& reason)
{
    if (reason == u"wrong_amount")
        return l.commonExpenseVoidWrongAmount();
    if (reason == u"duplicate")
        return l.commonExpenseVoidDuplicate();
    if (reason == u"other")
        return l.commonExpenseVoidOther();
    return reason;
}

template <typename L> QString payrollTypeLabel(const L& l, const QString& type)
{
    if (type == u"advance")
        return l.payrollTypeAdvance();
    if (type == u"bonus")
        return l.payrollTypeBonus();
    if (type == u"penalty")
        return l.payrollTypePenalty();
    return type;
}

template <typename L> QString payrollSalaryLabel(const L& l, const QString& type)
{
    if (type == u"monthly")
        return l.payrollSalaryMonthly();
    if (type == u"daily")
        return l.payrollSalaryDaily();
    if (type == u"hourly")
        return l.payrollSalaryHourly();
    return type;
}

template <typename L> QString payrollJobLabel(const L& l, const QString& title)
{
    if (title == u"cashier")
        return l.payrollJobCashier();
    if (title == u"manager")
        return l.payrollJobManager();
    if (title == u"stock_keeper")
        return l.payrollJobStockKeeper();
    if (title == u"cleaner")
        return l.payrollJobCleaner();
    return title;
}

// The message for the code of a payroll failure; `month` is the title of the month concerned
// (empty when there is none). Any other code gives the generic error.
template <typename L> QString payrollErrorText(const L& l, const QString& code, const QString& month)
{
    if (code == u"employeeMissing")
        return l.payrollErrEmployeeMissing();
    if (code == u"employeeNameRequired")
        return l.payrollErrNameRequired();
    if (code == u"amountPositive")
        return l.payrollErrAmountPositive();
    if (code == u"amountInvalid")
        return l.payrollErrAmountInvalid();
    if (code == u"payoutExists")
        return l.payrollErrPayoutExists(month);
    if (code == u"jobTitleUnknown")
        return l.payrollErrJobTitleUnknown();
    if (code == u"salaryTypeUnknown")
        return l.payrollErrSalaryTypeUnknown();
    if (code == u"currencyUnknown")
        return l.payrollErrCurrencyUnknown();
    if (code == u"advanceTypeUnknown")
        return l.payrollErrAdvanceTypeUnknown();
    if (code == u"monthInvalid")
        return l.payrollErrMonthInvalid();
    return l.commonErrorGeneric();
}

// Parts of one spoken name (an accessible name) joined the way the language lists them: with
// a comma in English and German, with the Arabic comma in the right-to-left languages.
template <typename L> QString spokenList(const L& l, const QStringList& parts)
{
    QString out;
    for (const QString& part : parts)
        out = out.isEmpty() ? part : l.commonSpokenPair(out, part);
    return out;
}

} // namespace tarlex
