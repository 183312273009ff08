// A backup file picked by the user, as the restore and the catalog import read it. Input: a
// flag byte (read the database too), then the file's bytes.

#include "fuzz_target.h"

#include "data/backup/tarlex_format.h"

using namespace tarlex;

TARLEX_FUZZ_TARGET(tarlex_backup)
{
    fuzz::Input in(data, size);
    const bool withSqlite = (in.byte() & 1) != 0;
    const std::string rest = in.rest();
    const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));
    backup::TarlexContent content;
    try {
        content = backup::readTarlex(bytes, withSqlite);
    } catch (const backup::TarlexFileException&) {
        return;
    }
    if (content.sqlite.has_value() && !withSqlite)
        fuzz::fail("tarlex_backup", QStringLiteral("the database came back without being asked for"));
    for (const auto& [path, image] : content.images) {
        if (!backup::isTarlexAllowedPath(path) || !path.startsWith(QStringLiteral("images/")))
            fuzz::fail("tarlex_backup", QStringLiteral("an image came back under a path outside images/"));
    }
    // A manifest that was accepted survives its own JSON form.
    if (backup::TarlexManifest::fromJson(content.manifest.toJson()).toJson() != content.manifest.toJson())
        fuzz::fail("tarlex_backup", QStringLiteral("the manifest does not survive its JSON form"));
}
