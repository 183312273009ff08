/*
 * Keeps one table, built on the first call and shared by later ones, whose text functions read the
 * resource anew each time.
 */
#include "host/licences.h"

#include <QFile>

namespace tarlex::host {

const std::vector<LicenceEntry>& licenceEntries()
{
    static const std::vector<LicenceEntry> entries {
        { { QStringLiteral("Noto Kufi Arabic") },
            [] {
                QFile file(QStringLiteral(":/fonts/noto_kufi_arabic/OFL.txt"));
                // A resource that cannot be opened gives an empty text.
                if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                    return QString();
                return QString::fromUtf8(file.readAll());
            } },
    };
    return entries;
}

} // namespace tarlex::host
