#pragma once

// The product editor's workflows over its form state: every change that marks the form
// dirty, the unit and pack level changes with their price suggestions and barcode move,
// the tax link, the barcode checks (other owners, internal codes, the camera, suggestions),
// the picture choice, the leave guard and the save with its checks, its question about a
// past expiry, the write and the reset for the next product. The screen builds widgets from
// `state()` and forwards input here; everything the flow needs from the program (the
// catalog, pictures, the store's day, questions and notices) comes in through two sets of
// functions, so tests run it without widgets.

#include "core/catalog/barcode_generator.h"
#include "data/images/product_image_actions.h"
#include "features/products/editor/state/product_form_ports.h"
#include "features/products/editor/state/product_form_state.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::product_editor {

enum class FormNotice {
    saved,
    genericError,
    imageNeedsInternet,
    imageTooBig,
    imageWrongType,
    imageFailed,
    cameraDenied,
    cameraUnavailable
};
enum class NoticeTone { success, warning, error };

// How the editor is left.
struct LeaveRequest {
    // Pops with this result (the till puts the new product into the basket).
    std::optional<QString> result;
    // Where to go when there is nothing to pop back to; none for the product list.
    std::optional<QString> fallback;
    friend bool operator==(const LeaveRequest&, const LeaveRequest&) = default;
};

// The screen's side. Every function may be left empty.
struct ProductFormHooks {
    // The state changed: show it now (the save relies on fields of opened sections existing
    // when this returns).
    std::function<void()> changed;
    // Runs the validator of every shown field; true when all pass.
    std::function<bool()> validateFields;
    std::function<void(const QString& field)> revealField;
    std::function<void(FormNotice, NoticeTone)> notice;
    std::function<void(std::function<void(bool)>)> confirmPastExpiry;
    std::function<void(std::function<void(bool)>)> confirmRemovePack;
    std::function<void(std::function<void(bool)>)> confirmDiscard;
    std::function<void(const LeaveRequest&)> leave;
    // After the reset for the next product: back to the top, focus on the name.
    std::function<void()> focusFirst;
};

enum class ScanTarget { main, pack, extra };

// The figures of the stock conversion line: the stock in the old unit and in the new one,
// and the level the old unit becomes.
struct ConvertFigures {
    int64_t fromMilli = 0;
    int64_t toMilli = 0;
    QString level; // "mid" or "pack"
    friend bool operator==(const ConvertFigures&, const ConvertFigures&) = default;
};

class ProductFormFlow final {
public:
    ProductFormFlow(ProductFormSetup setup, ProductFormPorts ports);
    ~ProductFormFlow();
    ProductFormFlow(const ProductFormFlow&) = delete;
    ProductFormFlow& operator=(const ProductFormFlow&) = delete;

    ProductFormHooks& hooks() { return m_hooks; }
    const ProductFormState& state() const { return m_state; }
    const ProductFormSetup& setup() const { return m_setup; }

    // The first show: the name prefill, the dated lot lookup and a suggestion for a
    // prefilled code.
    void start();

    // ---- Changes ---------------------------------------------------------------------------
    // Applies the change and marks the form dirty.
    void update(const std::function<void(ProductFormState&)>& change);
    // View state only (open sections, all units): no dirty mark.
    void updateView(const std::function<void(ProductFormState&)>& change);
    void markDirty();

    // Texts typed into the fields.
    void setName(const QString& language, const QString& text);
    void mainBarcodeTyped(const QString& text);
    void sellTyped(const QString& text);
    void costTyped(const QString& text);
    void packQtyTyped(const QString& text);
    void packQuickChosen(int qty);
    void packPriceTyped(const QString& text);
    void midPriceTyped(const QString& text);
    void midQtyTyped(const QString& text);
    void midPerPackTyped(const QString& text);
    void packBarcodeTyped(const QString& text);
    void taxTyped(const QString& text);
    void minStockTyped(const QString& text);
    void extraBarcodeTyped(int key, const QString& text);
    void addExtraRow();
    void removeExtraRow(int key);

    // ---- Levels ------------------------------------------------------------------------------
    void changeLevels(const std::function<LevelsForm(LevelsForm)>& change, bool suggest = false, bool userEdit = false);
    void pickUnit(const QString& unitKey);
    void pickTemplate(LevelTemplate level);
    void undoMove();
    void moveBarcodeToPack();
    void addMidLevel();
    void removeMidLevel();
    // Asks first when a pack barcode is typed.
    void removePack();
    std::optional<ConvertFigures> convertFigures() const;

    // ---- Tax ---------------------------------------------------------------------------------
    void onTaxChanged(const QString& text);
    void taxBackToStandard();

    // ---- Barcodes ----------------------------------------------------------------------------
    std::optional<QString> ownerName(const QString& code) const;
    void checkMainBarcode();
    void generateBarcode();
    // A code from the camera for the main, pack or an extra row's field (by its key).
    void scanned(ScanTarget target, const QString& code, int extraKey = -1);
    void refreshSuggestion();
    void applySuggestion();
    void dismissSuggestion();

    // ---- Picture -----------------------------------------------------------------------------
    void imagePicked(const PickedProductImage& image);
    void clearImage();
    std::optional<QString> shownImagePath() const;
    bool hasImage() const;

    // ---- Leaving and saving ------------------------------------------------------------------
    void requestLeave();
    void leaveClean(const std::optional<QString>& result = std::nullopt);
    void save();
    // A save is under way (from the first check to the end of the picture step).
    bool busy() const { return m_busy; }

private:
    void notify();
    void writeAndFinish(const ProductDrafts& drafts, const std::optional<QString>& expiryDay);
    void finishSave(const ProductDrafts& drafts, const QString& productId, const std::optional<FormNotice>& message);
    void afterCreate(const QString& productId, const QString& name);
    void notice(FormNotice notice, NoticeTone tone);
    std::weak_ptr<int> aliveToken() const { return m_alive; }

    ProductFormSetup m_setup;
    ProductFormPorts m_ports;
    ProductFormHooks m_hooks;
    ProductFormState m_state;
    bool m_busy = false;
    // Expires with the flow, so that answers arriving later do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tarlex::product_editor
