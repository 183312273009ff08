#pragma once

#include <QString>

namespace tarlex::test {

// The text without the direction isolates that the catalogue puts around the values a
// sentence could reorder (the direction tests check those on their own): for checks that
// read the words and where the values land.
inline QString withoutIsolates(QString text)
{
    for (const char16_t mark : { u'\u2066', u'\u2067', u'\u2068', u'\u2069' })
        text.remove(QChar(mark));
    return text;
}

} // namespace tarlex::test
