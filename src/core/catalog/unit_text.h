#pragma once

// The display texts and definitions of unit keys, the store's own units included: a small
// value built from the rows of store_units (none while they load) and rebuilt when they
// change. The texts come from the catalogue: `shortName` and `label` call the labels'
// unitText (l10n/labels.h), which the caller includes, so core stays free of the catalogue.

#include "core/catalog/units.h"

#include <QString>

#include <utility>
#include <vector>

namespace tarlex {

class UnitText {
public:
    UnitText() = default;
    explicit UnitText(std::vector<StoreUnitRef> refs)
        : m_refs(std::move(refs))
    {
    }

    // The short text: a built-in key's short label, a custom unit's trimmed name, else the
    // piece's short label.
    template <class L> QString shortName(const L& l, const QString& key) const
    {
        return unitText(l, key, m_refs, true);
    }
    // The full text, by the same rules.
    template <class L> QString label(const L& l, const QString& key) const { return unitText(l, key, m_refs, false); }
    UnitDef def(const QString& key) const { return unitDef(key, m_refs); }
    const std::vector<StoreUnitRef>& refs() const { return m_refs; }

private:
    std::vector<StoreUnitRef> m_refs;
};

} // namespace tarlex
