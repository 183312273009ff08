#pragma once

// A store for the shift tests on the seeded store: primary IQD with USD (priced) and EUR
// (not priced), an owner, a manager and two cashiers, this device as till "t1", and helpers
// that book sales, refunds, debt payments and drawer expenses the way the program does.

#include "core/state/provider_container.h"
#include "data/repositories/order_models.h"
#include "support/seeded_store.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class AppDatabase;
class CurrencyRepository;
class ShiftRepository;
class StoreRepository;
}

namespace tarlex::shifts_test {

struct ShiftStore {
    // `extra` overrides providers beyond the database path (a print backend, say).
    explicit ShiftStore(bool withTerminal = true, std::vector<state::Override> extra = {});

    void signIn(const QString& userId);
    AppDatabase& app();
    ShiftRepository& shifts();
    StoreRepository& stores();
    CurrencyRepository& currencies();
    QDateTime now();

    // Opens a shift for the signed-in member on this till with the floats.
    QString openShift(const std::vector<std::pair<QString, int64_t>>& floats);
    // A paid sale booked to the shift: each payment as given.
    QString sell(const std::optional<QString>& shiftId, int64_t totalMinor, std::vector<SalePaymentDraft> payments,
        const QString& status = QStringLiteral("paid"));
    // Voids the order on this device (as the till does).
    void voidOrder(const QString& orderId);
    void debtPayment(const QString& shiftId, int64_t amountMinor, const std::optional<QString>& method);
    void drawerExpense(const QString& shiftId, const QString& currency, int64_t amountMinor);
    void setShiftsEnabled(bool enabled);

    // `amount` paid of the sale, handed over with `change` on top.
    static SalePaymentDraft cash(int64_t amount, int64_t change = 0, const QString& currency = QStringLiteral("IQD"),
        const std::optional<QString>& changeCurrency = std::nullopt);
    static SalePaymentDraft other(
        const QString& method, int64_t amount, const QString& currency = QStringLiteral("IQD"));

    testing::SeededStore seeded;
    state::ProviderContainer& container;
    int sales = 0;
};

// A themed, localized window for a screen under test.
struct ShiftWindow {
    explicit ShiftWindow(const char* tag = "en", QSize size = QSize(1100, 860), bool dark = false);
    QWidget window;
};

} // namespace tarlex::shifts_test
