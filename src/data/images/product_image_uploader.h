#pragma once

// Sends a product's picture (or the store's logo) to the cloud service and takes it away
// again. Every request carries the device secret as a bearer token, read afresh each time
// (none: nothing is sent), and the raw picture bytes as the body; the answer decides by its
// status and its "error" and "reason" texts.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QNetworkAccessManager;

namespace tarlex {

// A picture ready to keep: its bytes and their type, "jpg", "png" or "webp" (by content).
struct PickedProductImage {
    QByteArray bytes;
    QString extension;
    bool operator==(const PickedProductImage&) const = default;
};

enum class ProductImageUploadError { network, notRegistered, notFound, forbidden, tooBig, wrongType, failed };
QString productImageUploadErrorName(ProductImageUploadError error);

class ProductImageUploadException final : public std::exception {
public:
    ProductImageUploadException(ProductImageUploadError error, std::optional<int> status);
    ProductImageUploadError error() const { return m_error; }
    // Absent when no answer came.
    std::optional<int> status() const { return m_status; }
    // "ProductImageUploadException(<error>, status <status>)".
    QString text() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ProductImageUploadError m_error;
    std::optional<int> m_status;
    std::string m_what;
};

// The failure an answer stands for, or none for a success (200 with "ok" true).
std::optional<ProductImageUploadError> productImageAnswerError(
    int status, const std::optional<nlohmann::ordered_json>& object);

// The "content-type" a picture is sent with.
QByteArray productImageContentType(const QString& extension);

class ProductImageUploader {
public:
    using Failure = std::optional<ProductImageUploadException>;
    using Done = std::function<void(const Failure&)>;
    using PathDone = std::function<void(const std::variant<QString, ProductImageUploadException>&)>;

    ProductImageUploader(QUrl baseUrl, std::shared_ptr<QNetworkAccessManager> network,
        std::function<std::optional<QString>()> deviceSecret);
    virtual ~ProductImageUploader() = default;

    // POST the picture; the answer's "imagePath" (a missing or empty one fails as `failed`).
    virtual void upload(
        const QString& productId, const PickedProductImage& picture, const QString& memberId, PathDone done);
    virtual void remove(const QString& productId, const QString& memberId, Done done);
    // The same for the store's logo; the answer's "logoPath".
    void uploadStoreLogo(const PickedProductImage& picture, const QString& memberId, PathDone done);
    void removeStoreLogo(const QString& memberId, Done done);

    // api/v1/products/{productId}/image and api/v1/store/logo under the base address, each
    // with the query "actorUserId".
    QUrl uriFor(const QString& productId, const QString& memberId) const;
    QUrl uriForStoreLogo(const QString& memberId) const;

    // For the answer to begin, then again for its body.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    using Answer = std::variant<nlohmann::ordered_json, ProductImageUploadException>;
    QUrl uri(const QStringList& segments, const QString& memberId) const;
    void request(const QByteArray& method, const QUrl& url, const PickedProductImage* picture,
        std::function<void(const Answer&)> done) const;
    void sendPicture(const QUrl& url, const PickedProductImage& picture, const char* key, PathDone done) const;
    void sendRemoval(const QUrl& url, Done done) const;

    QUrl m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::function<std::optional<QString>()> m_deviceSecret;
    std::chrono::milliseconds m_timeout { 60000 };
};

} // namespace tarlex
