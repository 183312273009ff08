#pragma once

// Makes a picked picture a product's picture, or takes it away. On a device without the
// cloud service the bytes get a new local value in the image store; with it they are uploaded
// first and stored under the value the service answers. A product the service does not know
// yet (created here, not pushed) gets one sync cycle and one more try. Changes for one product
// run one after another, so the picture chosen last is the one that stays.

#include "data/images/product_image_store.h"
#include "data/images/product_image_uploader.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarlex {

class AppDatabase;

// With a picture: set it; without one: remove the product's picture.
struct ProductImageEdit {
    std::optional<PickedProductImage> picture {};
    static const ProductImageEdit& removal();
};

enum class ProductImageOutcome { saved, removed, needsInternet, tooBig, wrongType, failed };

struct ProductImageApplied {
    ProductImageOutcome outcome = ProductImageOutcome::failed;
    // A database failure; upload failures are outcomes, never errors.
    std::exception_ptr error {};
};

// One task after another per key; a task calls its `next` once when it has ended.
class ProductImageQueue final {
public:
    using Task = std::function<void(std::function<void()> next)>;
    void run(const QString& key, Task task);
    bool idle() const { return m_waiting.empty(); }

private:
    void startNext(const QString& key);
    std::map<QString, std::deque<Task>> m_waiting;
};

// "local/" + 32 lower-case hex digits of 16 secure random bytes + "." + the extension.
QString newLocalImagePath(const QString& extension, const std::function<QByteArray(int)>& randomBytes = {});

// Writes only the product's image_path (NULL for none): no updated_at, nothing for the outbox.
void setProductImagePath(AppDatabase& database, const QString& productId, const std::optional<QString>& value);

struct ProductImageActionsParts {
    std::shared_ptr<AppDatabase> database;
    bool cloudMode = false;
    std::shared_ptr<ProductImageUploader> uploader;
    std::shared_ptr<ProductImageStore> store;
    // Runs one sync cycle at once and calls back when it has ended.
    std::function<void(std::function<void()> done)> syncNow;
    // Secure random bytes; libsodium's when unset.
    std::function<QByteArray(int)> randomBytes;
    // Shared by every actions object of the container, so rebuilt ones keep the order.
    std::shared_ptr<ProductImageQueue> queue;
};

class ProductImageActions final {
public:
    using Done = std::function<void(const ProductImageApplied&)>;
    explicit ProductImageActions(ProductImageActionsParts parts);

    // Applies the edit to the product, after any change of it still under way.
    void apply(
        const std::optional<QString>& memberId, const ProductImageEdit& edit, const QString& productId, Done done);

private:
    // Kept alive by the calls under way, so that a rebuilt provider does not cut them off.
    std::shared_ptr<const ProductImageActionsParts> m_parts;
};

} // namespace tarlex
