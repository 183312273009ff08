#include "features/shell/store_logo.h"

#include "app_state/session/store_context.h"
#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace tarlex::shell {

QString imageFolderFor(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("images"));
}

std::optional<QString> storeLogoFile(const std::optional<QString>& logoPath, const QString& imageFolder)
{
    if (!logoPath || logoPath->isEmpty() || imageFolder.isEmpty()) {
        return std::nullopt;
    }
    const QString& name = *logoPath;
    // A logo value from the image store: its bytes are kept under the value's cache name.
    if (const std::optional<QString> cached = imageFileIn(imageFolder, name); cached && QFileInfo(*cached).isFile()) {
        return cached;
    }
    if (name == u"." || name == u"..") {
        return std::nullopt;
    }
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    return QDir(imageFolder).filePath(name);
}

std::optional<QImage> loadStoreLogo(const QString& file)
{
    QImageReader reader(file);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0) {
        reader.setScaledSize(QSize(96, std::max(1, size.height() * 96 / size.width())));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

const state::Provider<std::optional<QImage>> storeLogoImageProvider(
    [](state::Ref& ref) -> std::optional<QImage> {
        const auto store = ref.watch(app_state::currentStoreProvider);
        if (!store.hasValue() || !store.value()) {
            return std::nullopt;
        }
        const std::optional<QString> file
            = storeLogoFile(store.value()->logoPath, ref.watch(productImageFolderProvider));
        return file ? loadStoreLogo(*file) : std::nullopt;
    },
    { .name = "storeLogoImageProvider", .autoDispose = true });

} // namespace tarlex::shell
