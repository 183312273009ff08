#pragma once

// The bar at the top of the till: the way back to the store, the store's name, the cashier
// shift, the rate chip, the sync state, the member and the till's switches. The screen
// decides every value and action; the header arranges them by size class and keeps no
// state beyond the shift indicator's minute timer.

#include "app_state/session/app_session.h"
#include "data/db/generated/shift_tables.g.h"
#include "services/sync/sync_status.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace tarlex::pos {

// The till's size classes: under 600 wide, 600 to 1023, 1024 and more.
enum class PosHeaderSize { compact, medium, wide };
PosHeaderSize posHeaderSizeFor(int width);

using PosNow = std::function<QDateTime()>;

// The whole minutes a shift opened at `openedAt` has run at `now`, cut towards zero and
// kept within 0 to 99999, written as hours, ":" and two-digit minutes ("2:05", "1666:39").
QString shiftDurationText(const QDateTime& openedAt, const QDateTime& now);

struct ShiftIndicatorOptions {
    std::optional<ShiftRow> openShift {};
    bool compact = false;
    std::function<void()> onTap {};
    PosNow now {};
};

// The shift chip: how long the open shift has run (advancing every minute), or the call to
// start one; icon-only with a coloured dot on a compact till.
// Without Q_OBJECT: moc cannot read the C++20 headers this file includes, and nothing here
// needs signals of its own or qobject_cast.
class ShiftIndicator final : public QAbstractButton {
    Q_DISABLE_COPY_MOVE(ShiftIndicator)

public:
    explicit ShiftIndicator(ShiftIndicatorOptions options, QWidget* parent = nullptr);

    QString label() const;
    QString tooltipText() const;
    bool compact() const { return m_options.compact; }
    const QTimer& timer() const { return *m_timer; }
    // What a tick of the minute timer does: redraws with the new duration while a shift is
    // open and the chip is on screen.
    void tick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTexts();

    ShiftIndicatorOptions m_options;
    QTimer* m_timer;
    QString m_label;
};

struct PosHeaderOptions {
    PosHeaderSize size = PosHeaderSize::wide;
    QString storeName {};
    std::optional<ShiftRow> openShift {};
    std::function<void()> onShiftTap {};
    bool showShift = false;
    app_state::SessionUser user {};
    std::function<void()> onLock {};
    std::function<void()> onBack {}; // none hides the back control
    QWidget* rateChip = nullptr; // already built; the header takes it over
    QWidget* demoBar = nullptr; // the demo-mode bar, shown above the header bar
    std::optional<SyncStatus> syncStatus {};
    PosNow now {};
    std::optional<bool> fullScreen {};
    std::function<void()> onToggleFullScreen {};
    std::optional<bool> soundOn {};
    std::function<void()> onToggleSound {};
    std::optional<bool> autoPrint {};
    std::function<void()> onToggleAutoPrint {};
    std::function<void()> onDesign {};
};

class PosHeader final : public QWidget {
    Q_DISABLE_COPY_MOVE(PosHeader)

public:
    explicit PosHeader(PosHeaderOptions options, QWidget* parent = nullptr);

    const PosHeaderOptions& options() const { return m_options; }
    QWidget* bar() const { return m_bar; }
    int barHeight() const;

private:
    PosHeaderOptions m_options;
    QWidget* m_bar = nullptr;
};

} // namespace tarlex::pos
