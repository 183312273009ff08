#pragma once

// Substitutes of a pharmacy product: other products of the store with the same active
// ingredient (and a matching strength), found through the catalog search for the
// ingredient, with how many of them are in stock for the button on the product tile.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/catalog_models.h"
#include "features/pos/state/pos_product.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::pos {

// What the search for substitutes is keyed by: the product, its ingredient as stored and its
// strength.
struct SubstituteKey {
    QString id;
    QString ingredient;
    std::optional<QString> strength;
    friend bool operator==(const SubstituteKey&, const SubstituteKey&) = default;
};
size_t qHash(const SubstituteKey& key, size_t seed = 0) noexcept;

struct PosSubstitute {
    PosProduct product;
    // False when the product tracks stock and holds less than 1 thousandth.
    bool available = true;
    friend bool operator==(const PosSubstitute&, const PosSubstitute&) = default;
};

// Catalog products examined per key.
inline constexpr int64_t kSubstituteCandidateLimit = 200;

// None without pharmacy attributes or with an ingredient that is blank after trimming.
std::optional<SubstituteKey> substituteKeyOf(const PosProduct& product);

// The till product of a catalog item, or none when it cannot be sold.
using SubstituteConversion = std::function<std::optional<PosProduct>(const ProductListItem&)>;
// The substitutes of the key among the catalog items, in the matching rule's order (in stock,
// cheaper, by name in `locale`, by id), at most 20; never the key's product itself.
std::vector<PosSubstitute> substitutesOf(const SubstituteKey& key, const std::vector<ProductListItem>& items,
    const SubstituteConversion& convert, const QString& locale);

// The substitutes of a key; loading while the candidates or the setup load; empty without a
// store.
extern const state::ProviderFamily<state::AsyncValue<std::vector<PosSubstitute>>, SubstituteKey> posSubstitutesProvider;
// The number of available substitutes; 0 while loading.
extern const state::ProviderFamily<int64_t, SubstituteKey> posSubstituteCountProvider;

} // namespace tarlex::pos
