/*
 * Builds a table of functions that connects the form to the container's providers. The functions
 * look up a repository or notifier at call time and convert its answer into the form's own types.
 * Catalog and lot lookups return their answer directly, while picture work and suggestions answer
 * through a callback. No provider is read while the table is being built.
 */
#include "features/products/editor/state/product_form_ports.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/store_day.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_page_providers.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/catalog_usage.h"
#include "data/repositories/stock_lots.h"
#include "features/products/editor/state/product_suggestions.h"
#include "services/images/product_image_actions_provider.h"

#include <QCoreApplication>

namespace tarlex::product_editor {

ProductFormPorts productFormPorts(state::ProviderContainer& container, const QString& locale)
{
    // The lambdas copy this raw pointer, so the container must outlive the returned table.
    state::ProviderContainer* c = &container;
    const auto catalog = [c] { return c->read(catalogRepositoryProvider); };
    ProductFormPorts s;
    s.ownerName = [catalog, locale](const QString& code, const std::optional<QString>& exceptId) {
        // exceptId is passed on so that the edited product itself can be left out. The name is
        // picked for the locale copied into the lambda when the table was made.
        const std::optional<LocalizedText> owner = barcodeOwner(*catalog(), code, exceptId);
        return owner ? std::optional(pickI18n(*owner, locale)) : std::nullopt;
    };
    s.productFound = [catalog](const QString& code) { return catalog()->productByBarcode(code).has_value(); };
    s.barcodeInUse = [catalog](const QString& code) { return catalog()->barcodeInUse(code); };
    // One lot that is not deleted and has a non-empty expiry day is enough. The lot's quantity
    // plays no part, and a product without stored lots gives false.
    s.hasDatedLots = [c](const QString& productId) {
        const std::optional<ProductLots> lots = c->read(stockRepositoryProvider)->lotsOf(productId);
        if (!lots)
            return false;
        for (const auto& [id, row] : lots->lotRows) {
            if (!row.deletedAt && row.expiryDate && !row.expiryDate->isEmpty())
                return true;
        }
        return false;
    };
    s.saveProduct
        = [catalog](const ProductDraft& draft, const ProductSave& save) { return catalog()->saveProduct(draft, save); };
    s.changeUnitWithConversion = [catalog](const ProductDraft& draft, const ProductSave& save) {
        return catalog()->changeUnitWithConversion(draft, save);
    };
    // done is called without a check, so the caller must pass a callable function. With nobody
    // signed in, the picture action gets no user id.
    s.applyImage
        = [c](const ProductImageEdit& edit, const QString& productId, std::function<void(ProductImageOutcome)> done) {
              const std::optional<app_state::SessionUser> user = c->read(app_state::currentUserProvider);
              c->read(productImageActionsProvider)
                  ->apply(user ? std::optional(user->userId) : std::nullopt, edit, productId,
                      [done = std::move(done)](const ProductImageApplied& applied) { done(applied.outcome); });
          };
    s.storeToday = [c] { return app_state::storeToday(*c); };
    s.userId = [c]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = c->read(app_state::currentUserProvider);
        return user ? std::optional(user->userId) : std::nullopt;
    };
    s.remember = [c](const std::optional<QString>& categoryId, const QString& unit) {
        // Without a store there is no key to remember the choice under, so the call does nothing.
        const auto store = c->read(app_state::sessionProvider).storeId;
        if (store)
            c->notifier(productFormMemoryProvider).remember(*store, categoryId, unit);
    };
    // The catalogue is the program's, loaded once; the form's own guard drops an answer that
    // comes after it closed.
    s.findSuggestion = [c](const QString& businessType, const QString& code,
                           std::function<void(std::optional<EditorSuggestion>)> done) {
        c->read(suggestCatalogProvider)
            ->find(businessType, code, QCoreApplication::instance(),
                [done = std::move(done)](std::optional<ProductSuggestion> found) {
                    // A miss is answered too, with nullopt, so the caller learns that the lookup
                    // has ended.
                    if (!found) {
                        done(std::nullopt);
                        return;
                    }
                    // The values are matched by position, so this order has to follow the field
                    // order of EditorSuggestion.
                    done(EditorSuggestion {
                        found->nameAr, found->nameEn, found->categoryAr, found->categoryEn, found->unit });
                });
    };
    s.offeredUnits = [c](const QString& startUnit) { return c->read(offeredUnitsProvider(std::optional(startUnit))); };
    // random stays unset here, which leaves the choice of byte source to the code that makes
    // internal codes.
    return s;
}

} // namespace tarlex::product_editor
