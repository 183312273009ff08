#pragma once

// The controls of the till's layout designer. The panel keeps nothing of its own: it shows
// what the providers give and every control writes through at once, so the till behind it
// is the live preview.

#include "features/pos/state/pos_design.h"
#include "l10n/gen/app_localizations.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
class StatusBadge;
}

namespace tarlex::pos {

namespace designer {
class PresetCard;
class Segments;
class SizeDots;
class StepButton;
class SwitchRow;
}

class PosDesignPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosDesignPanel)

public:
    // `sideBySide` is the till's two-column layout, the only one with a cart width to choose.
    // `openKeyHelp` runs for the keyboard shortcuts button.
    PosDesignPanel(state::ProviderContainer& container, bool sideBySide, std::function<void()> openKeyHelp,
        QWidget* parent = nullptr);
    ~PosDesignPanel() override;

    static QString presetHint(const AppLocalizations& texts, const std::optional<PosPreset>& preset);

private:
    void build();
    void refresh();
    // Stores the shown design with the change; a failed write leaves the stored design shown.
    void save(const PosDesignChange& change);
    void choosePreset(PosPreset preset);
    void reset();
    void chooseDisplayMode(int mode);

    state::ProviderContainer& m_container;
    bool m_sideBySide;
    std::function<void()> m_openKeyHelp;
    ui::StatusBadge* m_customBadge = nullptr;
    std::vector<designer::PresetCard*> m_presets;
    QLabel* m_hint = nullptr;
    designer::Segments* m_style = nullptr;
    designer::StepButton* m_smaller = nullptr;
    designer::StepButton* m_bigger = nullptr;
    designer::SizeDots* m_dots = nullptr;
    designer::SwitchRow* m_pictures = nullptr;
    designer::Segments* m_pictureSize = nullptr;
    designer::SwitchRow* m_price = nullptr;
    designer::SwitchRow* m_stock = nullptr;
    designer::SwitchRow* m_tint = nullptr;
    designer::Segments* m_placement = nullptr;
    designer::Segments* m_categoryBar = nullptr;
    designer::SwitchRow* m_cartMotion = nullptr;
    designer::SwitchRow* m_hideItems = nullptr;
    designer::Segments* m_cartWidth = nullptr;
    designer::SwitchRow* m_addSound = nullptr;
    QWidget* m_displayRow = nullptr;
    designer::Segments* m_displayMode = nullptr;
    ui::AppButton* m_reset = nullptr;
    std::unique_ptr<ui::ProviderSubscriber> m_subscriber;
};

} // namespace tarlex::pos
