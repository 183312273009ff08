#pragma once

// Label printing at "/labels": every product of the catalog with search, filters and the
// category, picked by tap, by a keyboard-wedge scan, by the camera or by a submitted code,
// each with its copies and piece or pack; products without a barcode get one or print
// without; the chosen labels go to the label print service and the outcome shows as a notice.

#include "features/labels/flow/label_picks.h"
#include "features/labels/state/label_texts.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
class SearchField;
} // namespace tarlex::ui

namespace tarlex::scanner {
class BarcodeWedgeListener;
}

namespace tarlex::labels {

class LabelPreview;
class LabelPrintJob;
class LabelRowsView;

class LabelPrintScreen final : public QWidget {
    Q_DISABLE_COPY_MOVE(LabelPrintScreen)

public:
    // `productIds`: chosen once the product list first arrives (ids of no product are
    // ignored). Without a router nothing leads to the settings or the product form.
    LabelPrintScreen(state::ProviderContainer& container, app_state::Router* router,
        std::vector<QString> productIds = {}, QWidget* parent = nullptr);
    ~LabelPrintScreen() override;

    const LabelPicks& picks() const { return *m_picks; }
    LabelRowsView* rowsView() const { return m_rows; }
    ui::SearchField* searchField() const { return m_search; }
    scanner::BarcodeWedgeListener* wedge() const { return m_wedge; }
    bool printing() const { return m_printing; }
    LabelPreview* preview() const { return m_preview; }

    // A code as the scanner, the camera or the search field delivers it.
    void scan(const QString& text);

private:
    enum class Phase { loading, error, content };

    void refresh();
    void buildContent();
    void updateContent();
    void rebuildHeader(int pickCount, bool mayManage);
    void rebuildFilters();
    void rebuildBody(bool noPrinter, bool mayManage, bool mayCreate);
    void updateBottomBar(bool noPrinter, int unresolved);
    void updatePreview();
    void setPhase(Phase phase);
    void retry();
    void scanWithCamera();
    void pickCategory();
    void createBarcode(const QString& productId);
    void print();
    void openSettings();
    bool noPrinter() const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::unique_ptr<LabelPicks> m_picks;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    scanner::BarcodeWedgeListener* m_wedge = nullptr;

    std::optional<LabelSettings> m_settings;
    std::optional<LabelTexts> m_texts;
    QString m_language;
    QSet<QString> m_creating;
    bool m_printing = false;
    int m_printedCount = 0;
    int m_printTotal = 0;
    std::shared_ptr<LabelPrintJob> m_job;

    Phase m_phase = Phase::loading;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_stateHolder = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    QWidget* m_header = nullptr;
    ui::SearchField* m_search = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QVBoxLayout* m_bodySlot = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_previewCard = nullptr;
    LabelPreview* m_preview = nullptr;
    LabelRowsView* m_rows = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_total = nullptr;
    ui::AppButton* m_printButton = nullptr;
};

} // namespace tarlex::labels
