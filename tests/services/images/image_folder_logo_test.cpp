/*
 * Checks that the loader for printed logos and the product image store agree on folder and file
 * name, by saving a picture under its cache name and loading it by its stored value.
 */
#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"
#include "services/print_service/print_service_providers.h"

#include "core/state/provider_container.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace image_folder_logo_test {

using namespace tarlex;

// The printed logo is found where the image store keeps it: under its value's cache name in
// the one image folder.
TEST(ImageFolderLogo, AStoreLogoValueReadsItsCacheFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("product_images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The unusual 30 by 10 size shows that the loaded image is this one.
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString value = QStringLiteral("shops/s1/logo.png");
    ASSERT_TRUE(picture.save(QDir(folder).filePath(cacheFileName(value)), "png"));
    const LoadLogo load = imageFolderLogo(folder);
    const std::optional<QImage> image = load(value);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(30, 10));
    // A value without a file gives an empty result.
    EXPECT_FALSE(load(QStringLiteral("shops/s1/other.png")));

    state::ProviderContainer container;
    // Different folders would make printing miss the logos the store has saved.
    EXPECT_EQ(container.read(printImageFolderProvider), container.read(productImageFolderProvider));
}

} // namespace image_folder_logo_test
