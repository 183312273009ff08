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

#include <QSet>
#include <QWidget>

#include <optional>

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
class ProviderSubscriber;
}

namespace tarlex::quick_list {

class QuickListController;
struct QuickListUi;

class QuickListBody;
class QuickListTop;
class QuickRowList;
class QuickSaveBar;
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
    QuickRowList* list() const;
    bool cardLayout() const { return m_cards; }
    const std::optional<QString>& blinking() const { return m_blink; }
    bool guardExit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Variant { none, noRight, failed, loading, main };

    QuickListController& ctrl() const;
    void refresh();
    void showVariant(Variant variant);
    void buildMain();
    void updateBody(const QuickListUi& ui);
    void applyCompact();
    void scheduleConfigure(const QuickEnv& env);
    QuickRowsEnv rowsEnv(const QuickListUi& ui) const;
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
    QuickListTop* m_top = nullptr;
    QuickListBody* m_body = nullptr;
    QuickSaveBar* m_bar = nullptr;

    QTimer* m_debounce;
    QTimer* m_blinkTimer;
    std::optional<QString> m_blink;
    std::optional<QString> m_burstSearch;
    QSet<QString> m_expanded;
    std::optional<QuickEnv> m_pendingEnv;
    bool m_configureQueued = false;
    bool m_leaving = false;
    bool m_cards = false;
    bool m_asking = false;
};

} // namespace tarlex::quick_list
