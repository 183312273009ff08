/*
 * Answers each HTTP request that reaches the loopback peer from state held in memory. Each request
 * goes through answer(), which runs the hook, picks at most one pending fault and then hands the
 * request to the method for its path. The methods meet in one change log: push() appends to it
 * under rising sequence numbers, directly or after the books have folded the record, and pull()
 * reads it from a device's cursor onward. Registration hands out the secrets that pull() later
 * looks for in the authorization header to find a device's shop. Pictures live in a map of their
 * own and reach the log only to learn whether a product exists.
 */
#include "support/loopback_cloud.h"

#include <QStringList>
#include <QUrlQuery>

namespace tarlex::test {

namespace {

using Json = nlohmann::ordered_json;

// Bytes that are not valid UTF-8 are replaced in the output; with the library's default handler
// dump() would throw on them.
QByteArray dumped(const Json& body)
{
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The first key that holds a string wins, so the order of the list matters: a record with roundId
// "r1" and orderId "o1" is known as "r1". A record with none of them gets an empty id, which it
// shares with every other such record of its kind.
QString idOfRecord(const Json& record)
{
    for (const char* key : { "id", "currencyCode", "userId", "roundId", "orderId" }) {
        const auto found = record.find(key);
        if (found != record.end() && found->is_string())
            return QString::fromStdString(found->get<std::string>());
    }
    return {};
}

} // namespace

// The handler keeps a pointer to this object, so the object has to stay at its address while the
// peer can still call it.
LoopbackCloud::LoopbackCloud()
{
    m_peer.handle([this](const PeerRequest& request) { return answer(request); });
}

// Entries are tried in the order they were added. The count goes down after a match, so a count of
// zero still meets one request.
void LoopbackCloud::fault(Fault fault, const QByteArray& path, int times)
{
    m_faults.push_back({ fault, path, times });
}

// Counts entries in the change log, which include those the service added itself through folding
// or publish(). picture() relies on it to tell whether a product exists.
int LoopbackCloud::timesStored(const QString& kind, const QString& id) const
{
    int n = 0;
    for (const Change& change : m_changes)
        n += change.kind == kind && change.id == id ? 1 : 0;
    return n;
}

int LoopbackCloud::requestsTo(const QByteArray& path) const
{
    return static_cast<int>(m_peer.requestsTo(path).size());
}

// The body has to be an object, as its keys are copied in after "ok"; a body with an "ok" of its
// own would overwrite the true set here.
PeerAnswer LoopbackCloud::ok(Json body) const
{
    Json answer = Json::object();
    answer["ok"] = true;
    for (auto it = body.begin(); it != body.end(); ++it)
        answer[it.key()] = it.value();
    return PeerAnswer::json(200, dumped(answer));
}

std::optional<PeerAnswer> LoopbackCloud::answer(const PeerRequest& request)
{
    // The hook runs before any state is read, so a fault or record it adds already counts for this
    // request.
    if (m_hook)
        m_hook(request);
    const QByteArray path = request.path();
    // Health is answered ahead of the faults: it uses none up and succeeds even after revokeAll(),
    // unless a test serves that path itself.
    if (path == "/api/v1/health" && m_served.count(path) == 0)
        return ok(Json::object());
    // Only the first matching entry is used and counted down. With dropAck twice for the push path
    // and then one stall for any path, two pushes meet dropAck while a pull between them takes the
    // stall. The fault is copied out before the erase, and the loop ends there because the erase
    // invalidates the iterator.
    std::optional<Fault> met;
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->path.isEmpty() || it->path == path) {
            met = it->fault;
            if (--it->times <= 0)
                m_faults.erase(it);
            break;
        }
    }
    // This fault and the three after it return before any work is done, so nothing is stored and a
    // repeated push starts afresh.
    if (m_revokedAll || met == Fault::revoked)
        return PeerAnswer::json(401, R"({"ok":false,"error":"device_revoked"})");
    if (met == Fault::rateLimited)
        return PeerAnswer {
            .status = 429, .headers = { "retry-after: 90" }, .body = R"({"ok":false,"error":"rate_limited"})"
        };
    if (met == Fault::badGateway)
        return PeerAnswer::json(502, R"({"ok":false,"error":"bad_gateway"})");
    if (met == Fault::stall)
        return PeerAnswer { .kind = PeerAnswer::Kind::silent };
    // Picture requests are answered here, ahead of the handlers given to serve() and of the two
    // faults that lose a finished answer.
    if (std::optional<PeerAnswer> served = picture(request))
        return *served;
    // The built-in paths come first, so a handler given to serve() for one of them is not reached.
    // The account desk is asked last, which lets a served handler replace it.
    PeerAnswer made;
    if (path == "/api/v1/sync/push")
        made = push(request);
    else if (path == "/api/v1/sync/pull")
        made = pull(request);
    else if (path == "/api/v1/sync/head")
        made = head(request);
    else if (path == "/api/v1/license/heartbeat")
        made = heartbeat(request);
    else if (path == "/api/v1/device/profile")
        made = profile(request);
    else if (path == "/api/v1/device/register")
        made = registerDevice(request);
    else if (path == "/api/v1/account/register")
        made = registerAccount(request);
    else if (const auto served = m_served.find(path); served != m_served.end()) {
        // Parsing does not throw: an empty or malformed body is kept as a discarded value, so the
        // list still has one entry per request.
        m_servedBodies[path].push_back(Json::parse(request.body.toStdString(), nullptr, false));
        made = served->second(request);
    } else if (std::optional<PeerAnswer> desk = m_accountDesk.answer(request)) {
        m_servedBodies[path].push_back(Json::parse(request.body.toStdString(), nullptr, false));
        made = *desk;
    } else
        return PeerAnswer::json(404, R"({"ok":false,"error":"not_found"})");
    // The work is done, the answer lost on its way back: a gateway gives up on it, or the
    // connection closes before the answer left.
    if (met == Fault::dropAck)
        return PeerAnswer::json(502, R"({"ok":false,"error":"bad_gateway"})");
    // As with dropAck, a push has by now stored its records and its answer, so a retry under the
    // same key gets that answer and adds nothing.
    if (met == Fault::closeUnanswered)
        return PeerAnswer { .kind = PeerAnswer::Kind::close };
    return made;
}

// Runs in two passes: the first may refuse the whole package, the second stores record by record.
// Only a package that gets through both has its answer kept under its key, so one refused with 400
// can be sent again under the same key and be taken.
PeerAnswer LoopbackCloud::push(const PeerRequest& request)
{
    const QByteArray key
        = request.headers.count("idempotency-key") ? request.headers.at("idempotency-key") : QByteArray();
    // The key alone decides; the new body is not compared with the first. Without a key each
    // request is processed anew.
    if (const auto seen = m_answers.find(key); !key.isEmpty() && seen != m_answers.end())
        return PeerAnswer::json(200, seen->second);
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
        return PeerAnswer::json(400, R"({"ok":false,"error":"validation"})");
    // Checked over all arrays before anything is stored, so an invalid record in the last one
    // leaves no changes behind from the earlier ones. Members that are not arrays are passed over
    // in both passes.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!it.value().is_array())
            continue;
        for (const Json& record : it.value()) {
            if (m_invalid.count({ QString::fromStdString(it.key()), idOfRecord(record) }))
                return PeerAnswer::json(400, R"({"ok":false,"error":"validation","details":[{"path":"records"}]})");
        }
    }
    // Together with the number after the loop this shows how far the package moved the head: from
    // 7, two accepted records of which one also changes an order give "7" and "10".
    const uint64_t before = m_seq;
    // The whole header value stands for the device. pull() compares it for equality, so a device
    // has to send the same value on both calls.
    const QByteArray device
        = request.headers.count("authorization") ? request.headers.at("authorization") : QByteArray();
    Json results = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!it.value().is_array())
            continue;
        const QString kind = QString::fromStdString(it.key());
        Json accepted = Json::array();
        Json duplicates = Json::array();
        Json rejected = Json::array();
        Json merged = Json::array();
        for (const Json& record : it.value()) {
            const QString id = idOfRecord(record);
            // Refused before the books see it, so they do not know the id and can take the record
            // after acceptAgain().
            if (const auto refusal = m_refused.find({ kind, id }); refusal != m_refused.end()) {
                rejected.push_back(Json { { "id", id.toStdString() }, { "reason", refusal->second.toStdString() } });
                continue;
            }
            // Without folding there is no check by id: the same record under another key is stored
            // and accepted again.
            if (!m_fold) {
                m_changes.push_back({ ++m_seq, kind, id, record, device });
                accepted.push_back(id.toStdString());
                continue;
            }
            LoopbackBooks::Taken taken = m_books.take(kind, id, record);
            // A duplicate adds no change and leaves the head where it was.
            if (taken.outcome == LoopbackBooks::Taken::Outcome::duplicate) {
                duplicates.push_back(id.toStdString());
                continue;
            }
            if (taken.outcome == LoopbackBooks::Taken::Outcome::refused) {
                rejected.push_back(Json { { "id", id.toStdString() }, { "reason", taken.reason.toStdString() } });
                continue;
            }
            // The pushed record takes its number before the changes it caused. If a void becomes
            // 12 and its order 13, another device pulling with a limit of 1 gets the void first.
            m_changes.push_back({ ++m_seq, kind, id, std::move(taken.record), device });
            accepted.push_back(id.toStdString());
            if (taken.mergedInto)
                merged.push_back(
                    Json { { "id", id.toStdString() }, { "orderId", taken.mergedInto->first.toStdString() },
                        { "invoiceNumber", taken.mergedInto->second.toStdString() } });
            // What the service changed on the way goes back to every device.
            for (LoopbackBooks::Emitted& emitted : taken.emitted)
                m_changes.push_back({ ++m_seq, emitted.kind, emitted.id, std::move(emitted.record), QByteArray() });
        }
        // "accepted" is present even when empty, while the other three lists appear only when they
        // hold something.
        Json result = Json { { "accepted", accepted } };
        if (!duplicates.empty())
            result["duplicates"] = duplicates;
        if (!rejected.empty())
            result["rejected"] = rejected;
        if (!merged.empty())
            result["merged"] = merged;
        results[it.key()] = std::move(result);
    }
    Json answer = Json::object();
    answer["ok"] = true;
    answer["results"] = results;
    answer["headBefore"] = std::to_string(before);
    answer["headAfter"] = std::to_string(m_seq);
    if (m_presence)
        answer["presence"] = *m_presence;
    // The exact text is kept, so a replay repeats the old heads and presence even if both have
    // moved on since.
    const QByteArray text = dumped(answer);
    if (!key.isEmpty())
        m_answers[key] = text;
    return PeerAnswer::json(200, text);
}

// A missing or unreadable "since" reads as 0, the start of the log, and a missing or unreadable
// "limit" becomes 1.
PeerAnswer LoopbackCloud::pull(const PeerRequest& request)
{
    const QUrlQuery query(QString::fromUtf8(request.query()));
    const uint64_t since = query.queryItemValue(QStringLiteral("since")).toULongLong();
    const int limit = std::max(1, query.queryItemValue(QStringLiteral("limit")).toInt());
    const QByteArray device
        = request.headers.count("authorization") ? request.headers.at("authorization") : QByteArray();
    Json changes = Json::object();
    // Stays at the caller's own cursor when nothing is newer, so an empty page does not move the
    // device back.
    uint64_t next = since;
    int taken = 0;
    bool more = false;
    // The log is in ascending order because every entry is appended with the next number; stopping
    // at the limit depends on that.
    for (const Change& change : m_changes) {
        if (change.seq <= since)
            continue;
        // Tested only once a further change turns up, so "hasMore" is not set when the page ends
        // exactly at the head.
        if (taken >= limit) {
            more = true;
            break;
        }
        // The cursor and the limit also count the device's own changes, or it would meet them
        // again on each pull. With since 5 and limit 2, where 6 and 7 are its own and 8 is not,
        // the page is empty, "nextSince" is "7" and "hasMore" is true.
        next = change.seq;
        ++taken;
        if (change.device == device)
            continue; // a device's own changes do not come back to it
        // A copy, so that the sequence number does not get into the stored record.
        Json record = change.record;
        record["syncSeq"] = change.seq;
        changes[change.kind.toStdString()].push_back(std::move(record));
    }
    Json body = Json::object();
    body["changes"] = changes;
    body["nextSince"] = std::to_string(next);
    body["hasMore"] = more;
    // The same fixed text that head() sends as "ref", so the two agree at all times.
    body["refHash"] = "ab12";
    if (m_serverTime)
        body["serverTime"] = m_serverTime->toStdString();
    if (m_presence)
        body["presence"] = *m_presence;
    // Sent only when pulling from the start, and only if the header contains a secret handed out
    // by registered().
    if (m_sendReference && since == 0) {
        // The loop goes on after a match because one secret can be the beginning of another: a
        // header with "secret-10" also contains "secret-1". The map sorts the shorter one first,
        // so the longer, right one overwrites its reference.
        for (const auto& [secret, held] : m_devices) {
            if (!device.contains(secret))
                continue;
            const auto& [shop, account] = held;
            Json reference = Json::object();
            reference["store"] = Json { { "id", shop.id.toStdString() }, { "name", shop.name.toStdString() },
                { "primaryCurrencyCode", "IQD" } };
            // The currency catalogue as the service keeps it, with the shop's one currency.
            reference["currencies"] = Json::array(
                { Json { { "code", "IQD" }, { "symbol", "د.ع" }, { "minorUnits", 0 }, { "roundingStepMinor", 250 } } });
            reference["storeCurrencies"] = Json::array({ Json {
                { "currencyCode", "IQD" }, { "isPrimary", true }, { "displayOrder", 0 }, { "isActive", true } } });
            Json owner { { "userId", account.userId.toStdString() }, { "name", account.userName.toStdString() },
                { "roleKey", "OWNER" } };
            // The owner's PIN as a device last sent it, as the service keeps it for every device.
            for (const Change& change : m_changes) {
                // Both kinds are read in log order and a later hash replaces an earlier one.
                // Without any the owner has no "pinHash" at all. The contains() test has to stay,
                // as reading a missing key from a const record is undefined.
                if ((change.kind == QLatin1String("memberPins") || change.kind == QLatin1String("members"))
                    && change.id == account.userId && change.record.contains("pinHash"))
                    owner["pinHash"] = change.record["pinHash"];
            }
            reference["members"] = Json::array({ std::move(owner) });
            body["reference"] = std::move(reference);
        }
    }
    return ok(std::move(body));
}

PeerAnswer LoopbackCloud::head(const PeerRequest&)
{
    Json body = Json::object();
    body["head"] = std::to_string(m_seq);
    body["ref"] = "ab12";
    if (m_presence)
        body["presence"] = *m_presence;
    PeerAnswer answer = ok(std::move(body));
    // The quotes belong to the entity tag, so head 42 gives "h42" with its quotes. The tag follows
    // the sequence number alone: a change of presence does not alter it.
    answer.etag = "\"h" + QByteArray::number(static_cast<qulonglong>(m_seq)) + "\"";
    return answer;
}

// Acknowledges every activity item that has an id, in the order sent and without remembering it,
// so a repeated item is acknowledged again. A malformed body gets an empty list, not an error.
PeerAnswer LoopbackCloud::heartbeat(const PeerRequest& request)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    Json ack = Json::array();
    if (body.is_object() && body.contains("activity") && body["activity"].is_array()) {
        for (const Json& item : body["activity"]) {
            if (item.is_object() && item.contains("id"))
                ack.push_back(item["id"]);
        }
    }
    Json answer = Json::object();
    answer["activityAck"] = ack;
    if (m_presence)
        answer["presence"] = *m_presence;
    return ok(std::move(answer));
}

PeerAnswer LoopbackCloud::profile(const PeerRequest&)
{
    Json answer = Json::object();
    answer["profile"] = m_profile.toStdString();
    answer["repull"] = m_repull;
    return ok(std::move(answer));
}

// Holds bodies only for paths answered by a served handler or the account desk; for the built-in
// paths and pictures the list is empty.
std::vector<LoopbackCloud::Json> LoopbackCloud::bodiesTo(const QByteArray& path) const
{
    const auto found = m_servedBodies.find(path);
    return found == m_servedBodies.end() ? std::vector<Json> {} : found->second;
}

// Shared by sign-in and sign-up. It keeps copies of the shop and account, so later changes to the
// account list do not reach a registered device.
PeerAnswer LoopbackCloud::registered(const Account& account, const Shop& shop)
{
    const QByteArray secret = "secret-" + QByteArray::number(static_cast<qulonglong>(m_devices.size() + 1));
    // The order matters: the secret is numbered before this insertion and the code and till after
    // it. The first device gets "secret-1", "K7" and "till-1", the second "secret-2", "K8" and
    // "till-2".
    m_devices[secret] = { shop, account };
    Json body = Json::object();
    // Every device of a shop gets a code of its own, the first "K7", which its invoice numbers
    // carry, and a till of its own, on which its drawer's shifts run.
    body["device"] = Json { { "id", "dev-" + secret.toStdString() }, { "secret", secret.toStdString() },
        { "code", "K" + std::to_string(m_devices.size() + 6) },
        { "terminalId", "till-" + std::to_string(m_devices.size()) }, { "profile", "owner" } };
    body["store"] = Json { { "id", shop.id.toStdString() }, { "name", shop.name.toStdString() } };
    body["user"] = Json { { "id", account.userId.toStdString() }, { "name", account.userName.toStdString() },
        { "roleKey", "OWNER" } };
    return ok(std::move(body));
}

PeerAnswer LoopbackCloud::registerDevice(const PeerRequest& request)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const auto text = [&body](const char* key) {
        return body.is_object() && body.contains(key) && body[key].is_string()
            ? QString::fromStdString(body[key].get<std::string>())
            : QString();
    };
    for (const Account& account : m_accounts) {
        if (account.email != text("email") || account.password != text("password"))
            continue;
        const QString storeId = text("storeId");
        // Nothing is registered yet at this step; the client repeats the request with the
        // "storeId" it chose.
        if (storeId.isEmpty() && account.shops.size() > 1) {
            Json stores = Json::array();
            for (const Shop& shop : account.shops)
                stores.push_back(Json { { "id", shop.id.toStdString() }, { "name", shop.name.toStdString() } });
            return ok(Json { { "step", "choose_store" }, { "stores", stores } });
        }
        // Without a "storeId" the account's only shop is taken. An unknown one, or an account
        // without shops, falls through to the same 401 as a wrong password.
        for (const Shop& shop : account.shops) {
            if (storeId.isEmpty() || shop.id == storeId)
                return registered(account, shop);
        }
    }
    return PeerAnswer::json(401, R"({"ok":false,"error":"invalid_credentials"})");
}

PeerAnswer LoopbackCloud::registerAccount(const PeerRequest& request)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
        return PeerAnswer::json(400, R"({"ok":false,"error":"validation"})");
    // Kept before the email is checked, so a sign-up refused with 409 is seen here too.
    m_lastSignUp = body;
    const auto text = [&body](const char* key) {
        return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>())
                                                           : QString();
    };
    for (const Account& account : m_accounts) {
        if (account.email == text("email"))
            return PeerAnswer::json(409, R"({"ok":false,"error":"email_taken"})");
    }
    // Accounts added by a test count as well: with two present, the sign-up becomes "user-3" with
    // "shop-3".
    const QString number = QString::number(m_accounts.size() + 1);
    Account account { text("email"), text("password"), QStringLiteral("user-") + number, text("name"),
        { Shop { QStringLiteral("shop-") + number, text("shopName") } } };
    m_accounts.push_back(account);
    // A sign-up registers its device in the same step, so the client gets its secret without
    // signing in afterwards.
    return registered(account, account.shops.front());
}

std::optional<QByteArray> LoopbackCloud::media(const QString& path) const
{
    const auto found = m_media.find(path);
    return found == m_media.end() ? std::nullopt : std::optional<QByteArray>(found->second);
}

// No value means the path is not a picture's and answer() goes on looking; errors for picture
// paths are returned as answers.
std::optional<PeerAnswer> LoopbackCloud::picture(const PeerRequest& request)
{
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path()));
    if (path.startsWith(QLatin1String("/api/media/")) && request.method == "GET") {
        // Eleven is the length of "/api/media/"; the rest is the stored path, as an upload
        // returned it.
        const std::optional<QByteArray> bytes = media(path.mid(11));
        if (!bytes)
            return PeerAnswer::json(404, R"({"ok":false,"error":"not_found"})");
        PeerAnswer served = PeerAnswer::json(200, *bytes);
        served.contentType = "application/octet-stream";
        return served;
    }
    // The leading slash yields an empty first part, so "/api/v1/products/p1/image" has six parts
    // with the id at index 4.
    const QStringList parts = path.split(QLatin1Char('/'));
    const bool productImage = parts.size() == 6 && path.startsWith(QLatin1String("/api/v1/products/"))
        && parts[5] == QLatin1String("image");
    const bool logo = path == QLatin1String("/api/v1/store/logo");
    if (!productImage && !logo)
        return std::nullopt;
    // Only the presence of the header is checked, not whether its value belongs to a registered
    // device.
    if (!request.headers.count("authorization"))
        return PeerAnswer::json(401, R"({"ok":false,"error":"unauthorized"})");
    const QString productId = productImage ? parts[4] : QString();
    if (productImage && !m_knownProducts.count(productId) && timesStored(QStringLiteral("products"), productId) == 0)
        return PeerAnswer::json(404, R"({"ok":false,"error":"not_found"})");
    const QString key = productImage ? QStringLiteral("imagePath") : QStringLiteral("logoPath");
    const QString prefix
        = productImage ? QStringLiteral("shops/s1/products/") + productId : QStringLiteral("shops/s1/logo");
    if (request.method == "DELETE") {
        // The dash ends the id, so deleting the picture of "p1" leaves "p10-3.png" alone. Deleting
        // when nothing is stored also succeeds.
        for (auto it = m_media.begin(); it != m_media.end();)
            it = it->first.startsWith(prefix + QLatin1Char('-')) ? m_media.erase(it) : std::next(it);
        return ok(Json::object());
    }
    if (request.method != "POST")
        return PeerAnswer::json(405, R"({"ok":false,"error":"method"})");
    const QByteArray& bytes = request.body;
    if (bytes.isEmpty())
        return PeerAnswer::json(400, R"({"ok":false,"error":"validation","reason":"empty"})");
    // Exactly 4 MiB is still accepted.
    if (bytes.size() > 4 * 1024 * 1024)
        return PeerAnswer::json(400, R"({"ok":false,"error":"validation","reason":"too_large"})");
    const QByteArray type = request.headers.count("content-type") ? request.headers.at("content-type") : QByteArray();
    QString extension;
    // The leading bytes and the content type must agree: PNG bytes sent as "image/jpeg" are
    // refused. The type is compared as a whole, so one with parameters after it does not match.
    if (bytes.startsWith(QByteArray::fromHex("ffd8ff")) && type == "image/jpeg")
        extension = QStringLiteral("jpg");
    else if (bytes.startsWith(QByteArray::fromHex("89504e47")) && type == "image/png")
        extension = QStringLiteral("png");
    else if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP" && type == "image/webp")
        extension = QStringLiteral("webp");
    else
        return PeerAnswer::json(400, R"({"ok":false,"error":"validation","reason":"wrong_type"})");
    // One counter serves all pictures and moves only for accepted uploads. If the third is a PNG
    // for "p1", it is stored as "shops/s1/products/p1-3.png". A new upload therefore gets a new
    // path, and the earlier picture stays readable until a DELETE.
    const QString stored = prefix + QLatin1Char('-') + QString::number(++m_uploads) + QLatin1Char('.') + extension;
    m_media[stored] = bytes;
    return ok(Json { { key.toStdString(), stored.toStdString() } });
}

} // namespace tarlex::test
