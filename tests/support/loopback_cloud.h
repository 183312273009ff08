#pragma once

// A small cloud service in memory on the loopback peer, for the sync tests: it takes push
// packages by their idempotency key (a key seen before gets its first answer again and
// stores nothing twice), keeps every accepted record as a numbered change, serves pull pages
// and the head with an entity tag, answers heartbeats and profile changes, and can be told to
// drop an acknowledgement (the records are kept, a gateway error comes back), to close the
// connection without an answer after the work is done, to answer 401 device_revoked, 429 or
// 502, or to stall.

#include "support/http_peer.h"
#include "support/loopback_account_desk.h"
#include "support/loopback_books.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tarlex::test {

class LoopbackCloud final {
public:
    using Json = nlohmann::ordered_json;

    struct Change {
        uint64_t seq = 0;
        QString kind;
        QString id;
        Json record;
        // The device secret of the device that pushed it.
        QByteArray device;
    };

    enum class Fault { dropAck, closeUnanswered, revoked, rateLimited, badGateway, stall };

    LoopbackCloud();

    QUrl url() const { return m_peer.url(); }
    HttpPeer& peer() { return m_peer; }

    // The next `times` requests to `path` ("/api/v1/sync/push", or empty for any) meet the fault.
    void fault(Fault fault, const QByteArray& path = {}, int times = 1);
    // The faults still to come are forgotten: the service answers again.
    void clearFaults() { m_faults.clear(); }
    // Every request from then on is refused as a revoked device.
    void revokeAll(bool revoked = true) { m_revokedAll = revoked; }
    void setPresence(std::optional<Json> presence) { m_presence = std::move(presence); }
    // A record refused as invalid for the whole package (400 validation), by kind and id.
    void refuseAsInvalid(const QString& kind, const QString& id) { m_invalid.insert({ kind, id }); }
    void acceptAgain(const QString& kind, const QString& id)
    {
        m_invalid.erase({ kind, id });
        m_refused.erase({ kind, id });
    }
    // One record refused in the service's answer with this reason; the rest of its package is taken.
    void refuse(const QString& kind, const QString& id, const QString& reason) { m_refused[{ kind, id }] = reason; }
    // The service keeps books (LoopbackBooks): records are taken once by id, voids and table
    // events are folded into their orders and stock movements into their products, and what
    // the service changed so goes back to every device, the one that pushed it included.
    void foldRecords(bool fold = true) { m_fold = fold; }
    LoopbackBooks& books() { return m_books; }
    // Answers to "/api/v1/device/profile": the profile the server decides and "repull".
    void setProfileAnswer(QString profile, bool repull)
    {
        m_profile = std::move(profile);
        m_repull = repull;
    }
    // An account the set-up can sign in to, with its shops; a sign-up adds one with its first shop.
    struct Shop {
        QString id;
        QString name;
    };
    struct Account {
        QString email;
        QString password;
        QString userId;
        QString userName;
        std::vector<Shop> shops;
    };
    void addAccount(Account account) { m_accounts.push_back(std::move(account)); }
    const std::vector<Account>& accounts() const { return m_accounts; }
    // The last sign-up body as it arrived.
    const std::optional<Json>& lastSignUp() const { return m_lastSignUp; }
    // The first pull of a newly registered device brings the shop with its currency and its owner
    // as a member.
    void sendReference(bool send = true) { m_sendReference = send; }

    // Pictures: POST and DELETE "/api/v1/products/{id}/image" for a product pushed as
    // "products" (or made known here), "/api/v1/store/logo", and GET "/api/media/{path}" for
    // what was uploaded. An upload is refused as the service does: empty, over 4 MiB, or not a
    // JPEG, PNG or WebP by its bytes and its content type.
    void knowProduct(const QString& id) { m_knownProducts.insert(id); }
    // The stored picture of a media path, none when there is none.
    std::optional<QByteArray> media(const QString& path) const;

    // Answers a path the service above does not serve (the branch and account endpoints),
    // after the faults; the last handler given for a path wins.
    using Handler = std::function<PeerAnswer(const PeerRequest&)>;
    void serve(const QByteArray& path, Handler handler) { m_served[path] = std::move(handler); }
    // The bodies that reached a served path, in order.
    std::vector<Json> bodiesTo(const QByteArray& path) const;

    // The partner and deletion endpoints of the members made known to it; a handler given to
    // serve for one of their paths answers instead.
    LoopbackAccountDesk& accountDesk() { return m_accountDesk; }

    // Runs before each request is answered (a test may write to a database meanwhile).
    void onRequest(std::function<void(const PeerRequest&)> hook) { m_hook = std::move(hook); }

    // A record the service made itself (a bill it split, say), for every device's next pull.
    void publish(const QString& kind, const QString& id, Json record)
    {
        m_changes.push_back({ ++m_seq, kind, id, std::move(record), QByteArray() });
    }

    // Pull pages from then on carry the service's clock as "serverTime".
    void sendServerTime(std::optional<QString> serverTime) { m_serverTime = std::move(serverTime); }

    uint64_t head() const { return m_seq; }
    const std::vector<Change>& changes() const { return m_changes; }
    // Changes of one kind and id (a record stored twice would show twice).
    int timesStored(const QString& kind, const QString& id) const;
    int requestsTo(const QByteArray& path) const;
    // Distinct idempotency keys seen and packages taken.
    int packagesTaken() const { return static_cast<int>(m_answers.size()); }

private:
    std::optional<PeerAnswer> answer(const PeerRequest& request);
    PeerAnswer push(const PeerRequest& request);
    PeerAnswer pull(const PeerRequest& request);
    PeerAnswer head(const PeerRequest& request);
    PeerAnswer heartbeat(const PeerRequest& request);
    PeerAnswer profile(const PeerRequest& request);
    PeerAnswer ok(Json body) const;
    PeerAnswer registerDevice(const PeerRequest& request);
    std::optional<PeerAnswer> picture(const PeerRequest& request);
    PeerAnswer registerAccount(const PeerRequest& request);
    PeerAnswer registered(const Account& account, const Shop& shop);

    HttpPeer m_peer;
    struct PendingFault {
        Fault fault;
        QByteArray path;
        int times;
    };
    std::vector<PendingFault> m_faults;
    bool m_revokedAll = false;
    std::optional<Json> m_presence;
    std::set<std::pair<QString, QString>> m_invalid;
    std::map<std::pair<QString, QString>, QString> m_refused;
    bool m_fold = false;
    LoopbackBooks m_books;
    QString m_profile = QStringLiteral("owner");
    bool m_repull = false;
    std::function<void(const PeerRequest&)> m_hook;
    std::map<QByteArray, Handler> m_served;
    std::map<QByteArray, std::vector<Json>> m_servedBodies;
    uint64_t m_seq = 0;
    std::vector<Change> m_changes;
    std::map<QByteArray, QByteArray> m_answers; // idempotency key -> answer body
    std::vector<Account> m_accounts;
    std::optional<Json> m_lastSignUp;
    bool m_sendReference = false;
    std::optional<QString> m_serverTime;
    std::set<QString> m_knownProducts;
    std::map<QString, QByteArray> m_media; // media path -> bytes
    int m_uploads = 0;
    // Device secret -> the shop and account it registered for.
    std::map<QByteArray, std::pair<Shop, Account>> m_devices;
    LoopbackAccountDesk m_accountDesk;
};

} // namespace tarlex::test
