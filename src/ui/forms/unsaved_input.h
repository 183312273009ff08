#pragma once

// Input the user typed into a page or a sheet and has not saved. Every holder of typed input
// declares it with the one call below: the lock looks it up when another member signs in over
// it (and says that it was dropped) and when the program ends over it (and the next start says
// that it was not kept), naming it by the name declared.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tarlex::ui {

// The names of the input that the lock's words name. They are noted in the store over an end
// of the program, so a name, once given, stays.
namespace unsaved_input {
inline constexpr char productForm[] = "productForm";
inline constexpr char expense[] = "expense";
inline constexpr char customer[] = "customer";
inline constexpr char reservation[] = "reservation";
inline constexpr char stock[] = "stock";
inline constexpr char payment[] = "payment";
inline constexpr char debtGiven[] = "debtGiven";
inline constexpr char debtCorrection[] = "debtCorrection";
inline constexpr char employee[] = "employee";
inline constexpr char payrollEntry[] = "payrollEntry";
inline constexpr char staffMember[] = "staffMember";
inline constexpr char table[] = "table";
inline constexpr char area[] = "area";
inline constexpr char category[] = "category";
inline constexpr char brand[] = "brand";
inline constexpr char storeSettings[] = "storeSettings";
inline constexpr char taxSettings[] = "taxSettings";
inline constexpr char kitchenSettings[] = "kitchenSettings";
inline constexpr char exchangeRate[] = "exchangeRate";
inline constexpr char printer[] = "printer";
inline constexpr char discountRule[] = "discountRule";
inline constexpr char unit[] = "unit";
inline constexpr char accountEmail[] = "accountEmail";
inline constexpr char accountPassword[] = "accountPassword";
inline constexpr char partnerCode[] = "partnerCode";
inline constexpr char pin[] = "pin";
} // namespace unsaved_input

// `holder` holds input named `name` whenever `holds` says so; asked at the moment the lock or
// the end of the program looks. The declaration goes with the holder.
void declareUnsavedInput(QWidget& holder, const char* name, std::function<bool()> holds);

// Adds the names of the input held now by `root` or anything inside it, each name once.
void collectUnsavedInput(const QWidget& root, std::vector<QString>& names);

} // namespace tarlex::ui
