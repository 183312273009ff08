#pragma once

#include "ui/controls/state_views.h"

#include <QAbstractButton>

#include <functional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::ui {

// Where the device stands with the cloud service, as the sync service reports it.
enum class SyncIndicator { synced, syncing, pending, offline, attention };

// What the chip shows for a state: tone, icon, the short text in the pill and the long
// text for the tooltip and assistive technologies.
struct SyncChipLook {
    StatusTone tone;
    char32_t icon;
    QString shortLabel;
    QString longLabel;
};
SyncChipLook syncChipLook(const AppLocalizations& texts, SyncIndicator indicator, int pending, int rejected);

struct SyncStatusChipOptions {
    SyncIndicator indicator = SyncIndicator::synced;
    int pending = 0;
    int rejected = 0;
    // Icon only.
    bool compact = false;
    std::function<void()> onTap {};
};

// The small pill that tells in one glance where the device stands with the cloud: a tinted
// stadium of at least 32 × 32 inside a tap area of at least 44 × 44.
class SyncStatusChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncStatusChip)

public:
    explicit SyncStatusChip(SyncStatusChipOptions options, QWidget* parent = nullptr);

    const SyncChipLook& look() const { return m_look; }
    // Where the pill stands inside the tap area.
    QRect pillRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pillSize() const;

    SyncStatusChipOptions m_options;
    SyncChipLook m_look;
};

} // namespace tarlex::ui
