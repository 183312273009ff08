#pragma once

// The till's paged product list for the current search and category: pages of 120 catalog
// products, loaded as the list is scrolled and turned into till products with the setup's
// currency and rate, the promotion rules and the store's units.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "data/repositories/catalog_models.h"
#include "features/pos/state/pos_product.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

// What the product list is filtered by: the search text without surrounding white space,
// and the category.
struct PosFilterKey {
    QString text;
    std::optional<QString> categoryId;
    friend bool operator==(const PosFilterKey&, const PosFilterKey&) = default;
};

// One page of catalog products: the category (none: all), the page index from 0 and the
// trimmed search text.
struct PosPageKey {
    std::optional<QString> categoryId;
    int64_t page = 0;
    QString text;
    friend bool operator==(const PosPageKey&, const PosPageKey&) = default;
};
size_t qHash(const PosPageKey& key, size_t seed = 0) noexcept;

// The filter's trimmed text and category; a change of surrounding spaces alone is none.
extern const state::Provider<PosFilterKey> posFilterKeyProvider;

// How many pages of products the till has asked for; back to 1 whenever the trimmed search
// text or the category changes.
class PosPagesController final : public state::Notifier<int64_t> {
public:
    int64_t build(state::Ref& ref) override;
    // One page more; the new count. Call it through posLoadMore.
    int64_t more();
};
extern const state::NotifierProvider<PosPagesController> posPagesProvider;

// The page the list shows at its top, so that only the pages around it are held: those from
// kPosPagesBefore pages before it to kPosPagesAfter pages after it, and the last page asked
// for (which tells whether more stand behind it). Back to 0 whenever the filter changes.
inline constexpr int64_t kPosPagesBefore = 2;
inline constexpr int64_t kPosPagesAfter = 4;
class PosPageWindowController final : public state::Notifier<int64_t> {
public:
    int64_t build(state::Ref& ref) override;
    void show(int64_t page);
};
extern const state::NotifierProvider<PosPageWindowController> posPageWindowProvider;
// Whether page `page` of `pageCount` asked for is held while the list shows `shownPage`.
bool posPageHeld(int64_t page, int64_t pageCount, int64_t shownPage);

// From this page on a page is read on a worker from the start: SQLite walks its offset row by
// row, which far down a long list takes longer than a frame (the pages before it read at once
// when first asked for, so the first screens of a list never wait for a worker). Every page
// reads again on a worker after a write.
inline constexpr int64_t kPosWorkerPageFrom = 16;

// One page of at most 120 catalog products: active, not deleted, matching the text by
// search name or exact barcode, by search name and id.
extern const state::StreamProviderFamily<std::vector<ProductListItem>, PosPageKey> posRawPageProvider;
// One page as till products with the setup's currency and rate, the offers and the units;
// made again only when its rows or those inputs change.
extern const state::ProviderFamily<state::AsyncValue<PosProductPage>, PosPageKey> posPageProductsProvider;
// The pages asked for as till products, those far from the shown page parked (their
// queries stopped, their products let go; they load again when the list comes back to
// them). An error of the setup, or of a held page that has no value, is the list's error;
// loading while the setup or the first held page has no value.
extern const state::Provider<state::AsyncValue<PosProductPages>> posProductPagesProvider;
// The products of all held pages, each once.
extern const state::Provider<state::AsyncValue<std::vector<PosProduct>>> posProductsProvider;

// The results in display order: each page sorted by the product's name in `languageCode`
// (lower-cased, by code units), the pages one after the other, each product id once. A
// product of a later page always follows those of the pages before it, so the order stays
// put while pages load; the keys and the product panel both take it from here.
std::vector<PosProduct> tillSortedPages(const PosProductPages& pages, const QString& languageCode);

// Asks for one more page when the list has more and is not loading one already; repeated
// calls while a page loads ask for nothing.
void posLoadMore(state::ProviderContainer& container);

} // namespace tarlex::pos
