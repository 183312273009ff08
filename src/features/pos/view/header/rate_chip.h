#pragma once

// The till's reminder of the exchange rate: the rate of the second currency in the sale
// currency, in a warning or danger look when it is missing or getting old; a tap edits it.

#include "features/pos/state/pos_setup.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/state_views.h"

#include <QAbstractButton>
#include <QDateTime>

#include <functional>
#include <optional>

namespace tarlex::pos {

struct RateChipState {
    std::optional<ui::StatusTone> tone {};
    QString message {};
    QString text {}; // always left to right
    friend bool operator==(const RateChipState&, const RateChipState&) = default;
};

// None without a second currency.
std::optional<RateChipState> rateChipState(
    const AppLocalizations& l, const PosSetup& setup, const QDateTime& now, bool compact, const QString& localeTag);

class RateChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateChip)

public:
    RateChip(const PosSetup& setup, const QDateTime& now, std::function<void()> onTap, bool compact,
        QWidget* parent = nullptr);

    const std::optional<RateChipState>& state() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<RateChipState> m_state;
};

} // namespace tarlex::pos
