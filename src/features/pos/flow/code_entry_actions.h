#pragma once

// Codes and products entering the cart: the search field's text and its pause, a code from
// the field, a scanner or the camera (handleCode), a tapped product, and the scan-not-found
// card of a code nothing knows.

#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_product.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

class QTimer;

namespace tarlex::ui {
class TextController;
}

namespace tarlex::pos {

class DiscountActions;
class LineActions;
class NewLineGate;
class ScanResolver;

class CodeEntryActions final {
public:
    CodeEntryActions(TillContext& till, NewLineGate& gate, LineActions& lines, DiscountActions& discounts);

    // The search field's text; the screen binds its field to it.
    ui::TextController& searchController() const { return *m_search; }
    void onSearchChanged(const QString& text);
    void clearSearch();
    // Stops a filter change still waiting for the typing pause.
    void stopSearchPause();
    void onSearchSubmitted(const QString& text, Done done = {});
    // The screen's way to give the search field the focus (after searchUnknown).
    void setFocusSearchRequest(Done request) { m_focusSearchRequest = std::move(request); }

    void handleCode(
        const QString& code, bool fromField = false, bool silent = false, int64_t times = 1, Done done = {});
    void tapProduct(const PosProduct& product, Done done = {});

    const std::optional<QString>& unknownCode() const { return m_unknownCode; }
    void closeUnknown();
    void searchUnknown();

    // A resolver for one code (or one camera page) with the till's present context.
    ScanResolver resolver(const PosSetup& setup) const;

private:
    // Typed text that is no code: the catalog's matches for it, as till products.
    std::vector<PosProduct> typedMatches(const QString& code, const PosSetup& setup);
    // The scan-not-found card for a code that looks scanned.
    void showUnknown(const QString& shown, bool silent);
    void addDecimal(const PosProduct& product, const PosSetup& setup, Done done);

    TillContext& m_till;
    NewLineGate& m_gate;
    LineActions& m_lines;
    DiscountActions& m_discounts;
    ui::TextController* m_search = nullptr; // owned by the screen
    QPointer<QTimer> m_searchDebounce;
    Done m_focusSearchRequest;
    std::optional<QString> m_unknownCode;
};

} // namespace tarlex::pos
