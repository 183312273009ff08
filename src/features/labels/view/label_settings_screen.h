#pragma once

// The label settings of this device at "/settings/labels": the label printer and its
// language, the roll size or an A4 sheet, density and direction, the design, the barcode type
// and the content, with a live preview of a sample label, a test print, and barcodes for the
// products that have none. Every change is stored at once.

#include "features/labels/view/label_design_cards.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::labels {

class LabelPreview;
class LabelPrintJob;
class LabelSizeFields;
class LabelTexts;

class LabelSettingsScreen final : public QWidget {
    Q_DISABLE_COPY_MOVE(LabelSettingsScreen)

public:
    LabelSettingsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~LabelSettingsScreen() override;

    LabelPreview* preview() const { return m_preview; }
    bool testing() const { return m_testing; }
    bool generating() const { return m_generating; }
    const std::vector<QString>& generatedIds() const { return m_generatedIds; }

private:
    enum class Phase { none, loading, error, content };
    static constexpr size_t kSlots = 7;

    void refresh();
    void showState(Phase phase);
    void buildPage();
    // The cards of the slots from `first` to before `end`, from the stored state; a fill of
    // every card (the default) ends the open's one card an event.
    void fillCards(size_t first = 0, size_t end = kSlots);
    // The page's first fill makes one card an event: all seven at once held the window past a
    // frame, their texts laid out as each card was shown.
    void queueNextCard();
    void fillMissingCard();
    // The size card alone, made again after the focus left its fields.
    void refillSizeCard();
    void fillSizeCard(const LabelSettings& settings);
    // The controls of the card in `slot` after those of the cards above it in the keys' order.
    void placeInKeysOrder(size_t slot);
    void save(std::function<LabelSettings(LabelSettings)> change);
    QWidget* previewCard(const LabelSettings& settings, const std::optional<LabelTexts>& texts, QWidget* parent);
    QWidget* printerCard(const LabelSettings& settings, QWidget* parent);
    QWidget* sizeCard(const LabelSettings& settings, QWidget* parent);
    QWidget* contentCard(const LabelSettings& settings, QWidget* parent);
    QWidget* missingCard(int64_t missing, QWidget* parent);
    void choosePrinter();
    void testPrint(const LabelSettings& settings, const LabelTexts& texts);
    void generate();
    void reconcile();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::ProviderSubscriber* m_countSubscriber = nullptr;
    Phase m_phase = Phase::none;
    QPointer<QWidget> m_page;
    std::vector<QPointer<QWidget>> m_slots;
    QPointer<LabelPreview> m_preview;
    QPointer<LabelSizeFields> m_sizeFields;
    bool m_testing = false;
    bool m_generating = false;
    std::vector<QString> m_generatedIds;
    std::optional<double> m_draggedDensity;
    std::shared_ptr<LabelPrintJob> m_job;
    bool m_fillQueued = false;
    // The slots that hold their card since the page was made.
    size_t m_cardsFilled = 0;
};

} // namespace tarlex::labels
