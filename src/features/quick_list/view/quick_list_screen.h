#pragma once

// The quick list at "/products/quick": the bulk editor of the catalog. A manager adds new
// products and changes many existing ones at once, typing into a grid like a spreadsheet or
// scanning barcodes, and saves everything with one button; in stock-count mode the same grid
// is a count sheet whose differences are booked as stock corrections. Below a width of 600 the
// rows are cards.

#include "features/quick_list/state/quick_env.h"
#include "features/quick_list/state/quick_state.h"
#include "features/quick_list/view/quick_hub.h"
#include "l10n/gen/app_localizations.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QComboBox;
class QHBoxLayout;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace tarlex::app_state {
class Router;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::scanner {
class BarcodeWedgeListener;
}

namespace tarlex::ui {
class AppButton;
class EmptyState;
class KChoicePill;
class ProviderSubscriber;
class SearchField;
class SegmentedChoice;
}

namespace tarlex::quick_list {

class QuickListController;
struct QuickListUi;

class QuickGridHeader;
class QuickRowList;
struct QuickRowView;
struct QuickRowsEnv;

// The sentence of a summary: "1 new product, 2 changed" or "No changes yet".
QString quickSummaryText(const AppLocalizations& l, const QuickSummary& summary, bool rightToLeft);

// The route's exit check: true when no quick list is open, else what the open list answers
// (it asks first when there are unsaved changes, and then leaves by itself).
bool quickListOnExit();

class QuickListScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickListScreen)

public:
    QuickListScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~QuickListScreen() override;

    QuickHub* hub() const { return m_hub; }
    QuickRowList* list() const { return m_list; }
    bool cardLayout() const { return m_cards; }
    const std::optional<QString>& blinking() const { return m_blink; }
    bool guardExit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Variant { none, noRight, failed, loading, main };

    QuickListController& ctrl() const;
    void refresh();
    void showVariant(Variant variant);
    void buildMain();
    void releaseSearchLine();
    void updateTop(const QuickListUi& ui);
    void updateBody(const QuickListUi& ui);
    void updateSaveBar(const QuickListUi& ui);
    void updateEmpty(const QuickListUi& ui);
    void applyCompact();
    void placeOverlays();
    void scheduleConfigure(const QuickEnv& env);
    QuickRowsEnv rowsEnv(const QuickListUi& ui) const;
    QuickRowView viewOf(const QuickListUi& ui, const QString& key) const;
    void save();
    void focusFirstIssue();
    void addRow(const FieldTexts& texts = {});
    void discard();
    void leave();
    void confirmDiscard(const QString& title, std::function<void(bool)> done);
    void onSearchChanged(const QString& text);
    void toggleCard(const QString& key);

    // Scanning and moving between cells (quick_list_nav.cpp).
    void onBurstStart();
    void onBurstScan(const QString& code);
    void onScan(const QString& code, const std::optional<FocusedCell>& focused);
    void scanWithCamera();
    void onSearchSubmitted(const QString& text);
    void blink(const QString& key);
    void onNav(const QString& key, QuickField field, NavKey nav);
    std::vector<QuickField> navFields(const QuickListUi& ui) const;
    bool focusable(const QuickListUi& ui, const QString& key, QuickField field) const;
    void gotoCell(const QString& key, QuickField field);
    void reveal(const QString& key);

    state::ProviderContainer& m_container;
    app_state::Router* m_router;
    QuickHub* m_hub;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    scanner::BarcodeWedgeListener* m_listener = nullptr;
    Variant m_variant = Variant::none;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_outer = nullptr;

    // The main page's parts.
    QWidget* m_top = nullptr;
    QLabel* m_title = nullptr;
    ui::AppButton* m_discard = nullptr;
    ui::AppButton* m_undo = nullptr;
    QLabel* m_subtitle = nullptr;
    ui::SegmentedChoice* m_mode = nullptr;
    QLabel* m_modeHint = nullptr;
    ui::SearchField* m_search = nullptr;
    // The search field's line, which the event filter watches; the filter lets go of it before
    // its page goes (releaseSearchLine()).
    QPointer<QLineEdit> m_searchLine;
    QWidget* m_camera = nullptr;
    QComboBox* m_category = nullptr;
    ui::KChoicePill* m_onlyChanged = nullptr;
    ui::AppButton* m_addTop = nullptr;
    QLabel* m_keysHint = nullptr;
    QHBoxLayout* m_searchRow = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QWidget* m_body = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_emptyHolder = nullptr;
    QString m_emptySignature;
    QWidget* m_listHolder = nullptr;
    QuickGridHeader* m_header = nullptr;
    QuickRowList* m_list = nullptr;
    QWidget* m_blocker = nullptr;
    ui::AppButton* m_addFloating = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_needsFix = nullptr;
    ui::AppButton* m_save = nullptr;

    QTimer* m_debounce;
    QTimer* m_blinkTimer;
    std::optional<QString> m_blink;
    std::optional<QString> m_burstSearch;
    QSet<QString> m_expanded;
    std::optional<QuickEnv> m_pendingEnv;
    bool m_configureQueued = false;
    bool m_leaving = false;
    bool m_cards = false;
    bool m_compact = false;
    bool m_asking = false;
};

} // namespace tarlex::quick_list
