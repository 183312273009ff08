/*
 * Recognizes merge voids; a "merged" reason with a nonzero total does not count.
 */
#include "core/sale/merged_void.h"

namespace tarlex {

bool isMergedVoid(const std::optional<QString>& voidReason, int64_t totalMinor)
{
    return voidReason && *voidReason == QLatin1String("merged") && totalMinor == 0;
}

} // namespace tarlex
