/*
 * Carries one change of a product's picture from the request to the products row and reports its
 * outcome. apply puts the change in the queue under the product's id; on its turn it goes the
 * local or the cloud way, and a change that succeeds ends in finishWithPath, which writes the row.
 * The bytes or the service's answer come first and the row last, so a change that fails earlier
 * leaves the old value in place. The queue moves on only through the finishing callback, so a new
 * path added here must call it too.
 */
#include "data/images/product_image_actions.h"

#include "core/ids.h"
#include "data/db/app_database.h"
#include "data/db/database.h"

namespace tarlex {

namespace {

using ActionsParts = std::shared_ptr<const ProductImageActionsParts>;
using ActionsDone = ProductImageActions::Done;

// notFound has no case of its own: it arrives here only after the retry in attemptWithSync, or
// when no syncNow is set, and then counts as failed.
ProductImageOutcome outcomeOfUploadError(ProductImageUploadError error)
{
    switch (error) {
    case ProductImageUploadError::network:
        return ProductImageOutcome::needsInternet;
    case ProductImageUploadError::tooBig:
        return ProductImageOutcome::tooBig;
    case ProductImageUploadError::wrongType:
        return ProductImageOutcome::wrongType;
    default:
        return ProductImageOutcome::failed;
    }
}

void finishWithPath(const ActionsParts& parts, const QString& productId, const std::optional<QString>& value,
    ProductImageOutcome outcome, const ActionsDone& done)
{
    // Only the write is inside the try: an exception thrown by done is not taken for a database
    // failure and cannot make done run twice.
    try {
        setProductImagePath(*parts->database, productId, value);
    } catch (...) {
        done({ ProductImageOutcome::failed, std::current_exception() });
        return;
    }
    done({ outcome, {} });
}

// Runs `attempt`; after a not-found answer one sync cycle runs and the attempt is made once more.
template <class Result>
void attemptWithSync(const ActionsParts& parts, std::function<void(std::function<void(const Result&)>)> attempt,
    std::function<void(const Result&)> done)
{
    // The second attempt hands its result straight to done, not to this check, so a second
    // not-found answer ends the change instead of starting another sync.
    attempt([parts, attempt, done](const Result& result) {
        const ProductImageUploadException* failure = nullptr;
        // A removal gives an optional failure, an upload a variant of path or failure. Both become
        // one pointer here, null on success.
        if constexpr (std::is_same_v<Result, ProductImageUploader::Failure>) {
            failure = result ? &*result : nullptr;
        } else {
            failure = std::get_if<ProductImageUploadException>(&result);
        }
        if (!failure || failure->error() != ProductImageUploadError::notFound || !parts->syncNow) {
            done(result);
            return;
        }
        parts->syncNow([attempt, done] { attempt(done); });
    });
}

void applyLocal(const ActionsParts& parts, const ProductImageEdit& edit, const QString& productId, ActionsDone done)
{
    // Removal only clears the row; the old file stays in the image folder, since this path does
    // not touch the store.
    if (!edit.picture) {
        finishWithPath(parts, productId, std::nullopt, ProductImageOutcome::removed, done);
        return;
    }
    const QString value = newLocalImagePath(edit.picture->extension, parts->randomBytes);
    // The row is written only after the file, so it does not name a local value whose bytes failed
    // to be stored; no download could bring those back.
    parts->store->put(value, edit.picture->bytes, [parts, productId, value, done](const std::optional<QString>& error) {
        if (error) {
            done({ ProductImageOutcome::failed, {} });
            return;
        }
        finishWithPath(parts, productId, value, ProductImageOutcome::saved, done);
    });
}

void applyCloud(const ActionsParts& parts, const QString& memberId, const ProductImageEdit& edit,
    const QString& productId, ActionsDone done)
{
    const std::shared_ptr<ProductImageUploader> uploader = parts->uploader;
    if (!edit.picture) {
        using Result = ProductImageUploader::Failure;
        attemptWithSync<Result>(
            parts,
            [uploader, productId, memberId](
                std::function<void(const Result&)> next) { uploader->remove(productId, memberId, std::move(next)); },
            [parts, productId, done](const Result& failure) {
                if (failure) {
                    done({ outcomeOfUploadError(failure->error()), {} });
                    return;
                }
                finishWithPath(parts, productId, std::nullopt, ProductImageOutcome::removed, done);
            });
        return;
    }
    using Result = std::variant<QString, ProductImageUploadException>;
    // The callbacks below run later and may send the picture twice, so they hold a copy instead of
    // the caller's reference.
    const PickedProductImage picture = *edit.picture;
    attemptWithSync<Result>(
        parts,
        [uploader, productId, memberId, picture](std::function<void(const Result&)> next) {
            uploader->upload(productId, picture, memberId, std::move(next));
        },
        [parts, productId, picture, done](const Result& result) {
            if (const auto* failure = std::get_if<ProductImageUploadException>(&result)) {
                done({ outcomeOfUploadError(failure->error()), {} });
                return;
            }
            const QString value = std::get<QString>(result);
            // The picture shows at once without a download; a failed write only costs a fetch later.
            parts->store->put(value, picture.bytes, [parts, productId, value, done](const std::optional<QString>&) {
                finishWithPath(parts, productId, value, ProductImageOutcome::saved, done);
            });
        });
}

} // namespace

const ProductImageEdit& ProductImageEdit::removal()
{
    static const ProductImageEdit edit;
    return edit;
}

void ProductImageQueue::run(const QString& key, Task task)
{
    std::deque<Task>& waiting = m_waiting[key];
    // The running task stays at the front until it ends, so a size of one after the push means
    // nothing else was under way. With A and B queued for one product, A starts at size 1 and B
    // waits at size 2; A's end removes A and starts B, and B's end erases the key.
    waiting.push_back(std::move(task));
    if (waiting.size() == 1)
        startNext(key);
}

void ProductImageQueue::startNext(const QString& key)
{
    const auto found = m_waiting.find(key);
    if (found == m_waiting.end() || found->second.empty())
        return;
    // Copied, not referenced: the callback pops the stored task, and may do so while the task is
    // still running.
    Task task = found->second.front();
    auto called = std::make_shared<bool>(false);
    task([this, key, called] {
        // Without this check a second call would remove the following task while it runs and let
        // the one after it start too early.
        if (*called)
            return;
        *called = true;
        const auto current = m_waiting.find(key);
        if (current == m_waiting.end())
            return;
        current->second.pop_front();
        if (current->second.empty())
            m_waiting.erase(current);
        else
            startNext(key);
    });
}

QString newLocalImagePath(const QString& extension, const std::function<QByteArray(int)>& randomBytes)
{
    // A new value for each picture also means a new file name and cache key, so a result kept for
    // the old picture is not given for the new one.
    QByteArray bytes;
    if (randomBytes) {
        bytes = randomBytes(16);
    } else {
        bytes.resize(16);
        secureRandomBytes(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    return QStringLiteral("local/") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('.') + extension;
}

void setProductImagePath(AppDatabase& database, const QString& productId, const std::optional<QString>& value)
{
    Database& db = database.db();
    db.transaction([&] {
        db.execute(QStringLiteral("UPDATE products SET image_path = ? WHERE id = ?"),
            { value ? SqlValue(*value) : SqlValue(), SqlValue(productId) });
        db.markWritten(QStringLiteral("products"));
    });
}

ProductImageActions::ProductImageActions(ProductImageActionsParts parts)
{
    // A queue made here orders only the changes sent through this object.
    if (!parts.queue)
        parts.queue = std::make_shared<ProductImageQueue>();
    m_parts = std::make_shared<const ProductImageActionsParts>(std::move(parts));
}

void ProductImageActions::apply(
    const std::optional<QString>& memberId, const ProductImageEdit& edit, const QString& productId, Done done)
{
    ActionsParts parts = m_parts;
    parts->queue->run(productId, [parts, memberId, edit, productId, done](std::function<void()> next) {
        const ActionsDone finish = [done, next](const ProductImageApplied& applied) {
            // The next change of this product starts only once this one has written its value.
            if (done)
                done(applied);
            next();
        };
        if (!parts->cloudMode) {
            applyLocal(parts, edit, productId, finish);
        } else if (!memberId || memberId->isEmpty()) {
            // Ends through finish as well, so that the product's next change can start.
            finish({ ProductImageOutcome::failed, {} });
        } else {
            applyCloud(parts, *memberId, edit, productId, finish);
        }
    });
}

} // namespace tarlex
