#pragma once

// The exchange rate dialog of the till: how many units of the store's currency one unit of
// the second currency costs. It shows the present rate and who set it when, takes the new
// rate on the keypad and stores it as a new rate of the store.

#include "data/db/generated/store_tables.g.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class NumberEntry;

// A rate in millionths as the entry text: 1480000000 gives "1480", 1310500000 "1310.5".
QString rateInputOf(int64_t rateMicros);
// The typed rate in millionths; 0 for anything that is not a finite number.
int64_t rateMicrosOf(const QString& text);

class RateBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateBody)

public:
    RateBody(state::ProviderContainer& container, std::optional<ExchangeRateRow> currentRate, QString baseCurrency,
        QString foreignCurrency, std::optional<QString> timeZone, std::function<void()> saved,
        QWidget* parent = nullptr);

    NumberEntry* entry() const { return m_entry; }
    bool saving() const { return m_saving; }
    // The error under the pad, empty without one.
    QString error() const { return m_error.value_or(QString()); }
    // The "set by" line, empty when it is not shown.
    QString setByText() const;

private:
    void save(const QString& text);
    void setError(std::optional<QString> error);

    state::ProviderContainer& m_container;
    QString m_base;
    QString m_foreign;
    std::function<void()> m_saved;
    bool m_saving = false;
    std::optional<QString> m_error;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_setBy = nullptr;
    NumberEntry* m_entry = nullptr;
};

// Opens the dialog over the window of `context`, reading `container`; `done` gets true once a
// rate was saved, false when the sheet was dismissed.
void showRateDialogIn(QWidget* context, state::ProviderContainer& container, std::optional<ExchangeRateRow> currentRate,
    QString baseCurrency, QString foreignCurrency, QString timeZone, std::function<void(std::optional<bool>)> done);
// As above with the container of the till that `context` belongs to (false at once without
// one).
void showRateDialog(QWidget* context, std::optional<ExchangeRateRow> currentRate, QString baseCurrency,
    QString foreignCurrency, QString timeZone, std::function<void(std::optional<bool>)> done);

} // namespace tarlex::pos
