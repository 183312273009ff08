/*
 * Trims names by moving two indexes inward; an all-blank name comes out empty.
 */
#include "l10n/labels.h"

namespace tarlex::labels_detail {

QString trimmedName(const QString& name)
{
    // isSpace() is false for U+FEFF, hence the separate test.
    auto isBlank = [](QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; };
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlank(name[begin]))
        ++begin;
    while (end > begin && isBlank(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

} // namespace tarlex::labels_detail
