/*
 * Feeds the kitchen screen's two row lists from repository watches. Both providers work alike: the
 * repository comes from `ref.watch`, and `followWatch` ties its watch to the stream's sink. With
 * `autoDispose` on, neither list is meant to outlive its listeners.
 */
#include "features/settings/state/kitchen/kitchen_providers.h"

#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/category_repository.h"

namespace tarlex::store_settings {

const state::StreamProvider<std::vector<CategoryRow>> kitchenCategoriesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<CategoryRow>> sink) {
        // The lambda must return what `watchCategories` gives, because `followWatch` has no other
        // hold on the running watch. The listener is moved along, not called here.
        followWatch<std::vector<CategoryRow>>(
            ref, ref.watch(categoryRepositoryProvider), sink, [](CategoryRepository& categories, auto listener) {
                return categories.watchCategories(std::move(listener));
            });
    },
    { .name = "kitchenCategoriesProvider", .autoDispose = true });

const state::StreamProvider<std::vector<ProductRow>> kitchenExceptionsProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<ProductRow>> sink) {
        followWatch<std::vector<ProductRow>>(
            ref, ref.watch(catalogQueryRepositoryProvider), sink, [](CatalogQueryRepository& catalog, auto listener) {
                return catalog.watchPrintStationProducts(std::move(listener));
            });
    },
    { .name = "kitchenExceptionsProvider", .autoDispose = true });

} // namespace tarlex::store_settings
