#pragma once

// The licence texts the about screen lists beside Qt's own: the open font licence of the
// Arabic typeface the theme uses. A text is read only when the page asks for it.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarlex::host {

struct LicenceEntry {
    QStringList packages;
    std::function<QString()> text;
};

const std::vector<LicenceEntry>& licenceEntries();

} // namespace tarlex::host
