/*
 * Turns a picture or a removal into an authenticated HTTP request and its answer into a callback.
 * The public calls build an address and hand it to sendPicture or sendRemoval; both go through
 * request, which gets the secret, sends, has the body parsed and classifies the outcome with
 * productImageAnswerError. Failures travel as values inside a variant or an optional and are not
 * thrown. The callbacks capture neither `this` nor a member, so an answer does not need the
 * uploader to be alive still.
 */
#include "data/images/product_image_uploader.h"

#include "data/cloud/cloud_json.h"
#include "data/cloud/http_exchange.h"

#include <QNetworkAccessManager>
#include <QStringList>

namespace tarlex {

QString productImageUploadErrorName(ProductImageUploadError error)
{
    // `failed` leaves the switch for the last return, which also gives a name to a value outside
    // the enumerators.
    switch (error) {
    case ProductImageUploadError::network:
        return QStringLiteral("network");
    case ProductImageUploadError::notRegistered:
        return QStringLiteral("notRegistered");
    case ProductImageUploadError::notFound:
        return QStringLiteral("notFound");
    case ProductImageUploadError::forbidden:
        return QStringLiteral("forbidden");
    case ProductImageUploadError::tooBig:
        return QStringLiteral("tooBig");
    case ProductImageUploadError::wrongType:
        return QStringLiteral("wrongType");
    case ProductImageUploadError::failed:
        break;
    }
    return QStringLiteral("failed");
}

// text() reads m_error and m_status, so both must be declared before m_what in the class: members
// are initialised in the order of their declaration, not of this list.
ProductImageUploadException::ProductImageUploadException(ProductImageUploadError error, std::optional<int> status)
    : m_error(error)
    , m_status(status)
    , m_what(text().toStdString())
{
}

QString ProductImageUploadException::text() const
{
    // A refused 400 reads "ProductImageUploadException(tooBig, status 400)"; a failure without an
    // answer ends in "status null".
    return QStringLiteral("ProductImageUploadException(%1, status %2)")
        .arg(productImageUploadErrorName(m_error), m_status ? QString::number(*m_status) : QStringLiteral("null"));
}

std::optional<ProductImageUploadError> productImageAnswerError(
    int status, const std::optional<nlohmann::ordered_json>& object)
{
    // A missing or non-object answer is read as an empty object, so the lookups below find
    // nothing: a 403 is still `forbidden`, and a 200 becomes `failed`. `empty` is a named local
    // because `body` may refer to it.
    const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    const nlohmann::ordered_json& body = object && object->is_object() ? *object : empty;
    const auto ok = body.find("ok");
    // The type is checked before get<bool>(), which throws on another type. An "ok" of 1 or "true"
    // is therefore no success, and neither is a true "ok" under status 201.
    if (status == 200 && ok != body.end() && ok->is_boolean() && ok->get<bool>())
        return std::nullopt;
    const std::optional<QString> error = jsonText(body, "error");
    const std::optional<QString> reason = jsonText(body, "reason");
    if (status == 404 && error == QLatin1String("not_found"))
        return ProductImageUploadError::notFound;
    // Decided by the status alone, whatever the body says. A 404 needs its "not_found" text as
    // well, and without it ends as `failed`.
    if (status == 403)
        return ProductImageUploadError::forbidden;
    if (status == 400 && error == QLatin1String("validation")) {
        if (reason == QLatin1String("too_large"))
            return ProductImageUploadError::tooBig;
        // An empty picture is reported as a wrong type too; a validation answer with another
        // reason falls through to `failed`.
        if (reason == QLatin1String("wrong_type") || reason == QLatin1String("empty"))
            return ProductImageUploadError::wrongType;
    }
    return ProductImageUploadError::failed;
}

QByteArray productImageContentType(const QString& extension)
{
    // The one extension that differs from its image subtype; "png" simply becomes "image/png".
    if (extension == QLatin1String("jpg"))
        return QByteArrayLiteral("image/jpeg");
    return QByteArrayLiteral("image/") + extension.toLatin1();
}

ProductImageUploader::ProductImageUploader(
    QUrl baseUrl, std::shared_ptr<QNetworkAccessManager> network, std::function<std::optional<QString>()> deviceSecret)
    : m_baseUrl(std::move(baseUrl))
    , m_network(std::move(network))
    , m_deviceSecret(std::move(deviceSecret))
{
}

QUrl ProductImageUploader::uri(const QStringList& segments, const QString& memberId) const
{
    QString path = QStringLiteral("/api/v1");
    // Each segment is encoded on its own, so a slash inside an id cannot split the path: "a/b"
    // becomes "a%2Fb". The encoded text is plain ASCII, so fromLatin1 loses nothing.
    for (const QString& segment : segments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QUrl url = endpointUrl(m_baseUrl, path);
    // The member id is encoded before it is joined, so that an "&" in it cannot start another
    // parameter: "a&b" is sent as "a%26b".
    url.setQuery(
        QStringLiteral("actorUserId=") + QString::fromLatin1(QUrl::toPercentEncoding(memberId)), QUrl::StrictMode);
    return url;
}

QUrl ProductImageUploader::uriFor(const QString& productId, const QString& memberId) const
{
    return uri({ QStringLiteral("products"), productId, QStringLiteral("image") }, memberId);
}

QUrl ProductImageUploader::uriForStoreLogo(const QString& memberId) const
{
    return uri({ QStringLiteral("store"), QStringLiteral("logo") }, memberId);
}

// `picture` is read only before this returns, so the caller need not keep it until the answer. It
// is null for a request without a body.
void ProductImageUploader::request(const QByteArray& method, const QUrl& url, const PickedProductImage* picture,
    std::function<void(const Answer&)> done) const
{
    const std::optional<QString> secret = m_deviceSecret ? m_deviceSecret() : std::nullopt;
    // Here `done` runs before request returns, so a caller must be ready for its callback during
    // the call itself.
    if (!secret || secret->isEmpty()) {
        done(ProductImageUploadException(ProductImageUploadError::notRegistered, std::nullopt));
        return;
    }
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = { { "accept", "application/json" }, { "authorization", "Bearer " + secret->toUtf8() } };
    if (picture) {
        request.headers.emplace_back("content-type", productImageContentType(picture->extension));
        request.body = picture->bytes;
    }
    request.headerTimeout = m_timeout;
    request.bodyTimeout = m_timeout;
    // sendHttp refuses plain http to any host but loopback, so the secret never goes out in clear.
    sendHttp(m_network, std::move(request), [done = std::move(done)](const HttpAnswer& answer) {
        if (!answer.answered()) {
            done(ProductImageUploadException(ProductImageUploadError::network, std::nullopt));
            return;
        }
        // An answer may hold megabytes: it is read on a worker, not on the screens' thread.
        readJsonObjectOffThread(
            answer, [done, status = answer.status](const std::optional<nlohmann::ordered_json>& object) {
                if (const std::optional<ProductImageUploadError> error = productImageAnswerError(status, object)) {
                    done(ProductImageUploadException(*error, status));
                    return;
                }
                // `object` holds a value here, because productImageAnswerError gives none only
                // after it found "ok" in it.
                done(*object);
            });
    });
}

void ProductImageUploader::sendPicture(
    const QUrl& url, const PickedProductImage& picture, const char* key, PathDone done) const
{
    // `key` is kept as a bare pointer until the answer comes, so it must outlive the request; the
    // callers pass string literals.
    request("POST", url, &picture, [done = std::move(done), key](const Answer& answer) {
        if (const auto* failure = std::get_if<ProductImageUploadException>(&answer)) {
            done(*failure);
            return;
        }
        const std::optional<QString> path = jsonFilledText(std::get<nlohmann::ordered_json>(answer), key);
        // request hands on an object only after a 200, hence the fixed status of a success that
        // lacks its path.
        if (!path) {
            done(ProductImageUploadException(ProductImageUploadError::failed, 200));
            return;
        }
        done(*path);
    });
}

// Success is an absent failure; the content of the answer is not passed on.
void ProductImageUploader::sendRemoval(const QUrl& url, Done done) const
{
    request("DELETE", url, nullptr, [done = std::move(done)](const Answer& answer) {
        if (const auto* failure = std::get_if<ProductImageUploadException>(&answer))
            done(*failure);
        else
            done(std::nullopt);
    });
}

void ProductImageUploader::upload(
    const QString& productId, const PickedProductImage& picture, const QString& memberId, PathDone done)
{
    sendPicture(uriFor(productId, memberId), picture, "imagePath", std::move(done));
}

void ProductImageUploader::remove(const QString& productId, const QString& memberId, Done done)
{
    sendRemoval(uriFor(productId, memberId), std::move(done));
}

void ProductImageUploader::uploadStoreLogo(const PickedProductImage& picture, const QString& memberId, PathDone done)
{
    sendPicture(uriForStoreLogo(memberId), picture, "logoPath", std::move(done));
}

void ProductImageUploader::removeStoreLogo(const QString& memberId, Done done)
{
    sendRemoval(uriForStoreLogo(memberId), std::move(done));
}

} // namespace tarlex
