/*
 * Finds coupon codes by their text, counts their uses, and makes, stores or soft-deletes them. The
 * reads go straight to the database, while the public writes first pass require() and then do
 * their checks and changes in one transaction. Both ways of making codes let coupon() check the
 * promotion, settle the texts with codeTaken(), directly or through freshAutoCode(), and hand them
 * to insertCodes(), which stores the rows and marks them for sync.
 */
#include "data/repositories/coupon_repository.h"

#include "core/ids.h"
#include "data/db/promotion_store.h"
#include "data/db/table_access.h"

#include <algorithm>

namespace tarlex {

namespace {

constexpr SyncKind kCodeKind = SyncKind::promotionCodes;
// Tries for one code, not for a batch: freshAutoCode() starts again at 0 for each code.
constexpr int kAutoCodeAttempts = 50;
constexpr int64_t kMaxBatch = 500;

// A uniform digit from secure random bytes: bytes from 250 up are drawn again, so that
// every digit is equally likely.
int secureDigit()
{
    // Below 250 each digit has 25 bytes that lead to it; keeping 250 to 255 would give the digits
    // 0 to 5 a 26th.
    for (;;) {
        unsigned char byte = 0;
        secureRandomBytes(&byte, 1);
        if (byte < 250)
            return byte % 10;
    }
}

} // namespace

CouponRepository::CouponRepository(
    AppDatabase& database, AppClock* clock, const SessionActor* session, std::function<int()> nextDigit)
    : m_ctx(database, clock, session)
    , m_app(database)
    , m_nextDigit(nextDigit ? std::move(nextDigit) : std::function<int()>(secureDigit))
{
}

void CouponRepository::require() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("promotion.write")) != Access::allowed)
        throw PromotionException(kForbidden);
}

std::optional<CouponHit> CouponRepository::lookup(const QString& text)
{
    // The stored texts of typed codes are normalised too, so the query can compare exactly. An
    // invalid text returns before any query.
    const QString normalized = couponCodeNormalize(text);
    if (!couponCodeValid(normalized))
        return std::nullopt;
    Database& db = m_app.db();
    // The order matters if several live rows carry the text: the earliest created wins, then the
    // smallest id.
    const std::vector<PromotionCodeRow> codes = selectRows(db, m_app.promotionCodes(),
        QStringLiteral("WHERE \"code\" = ? AND \"deleted_at\" IS NULL ORDER BY \"created_at\", \"id\" LIMIT 1"),
        { normalized });
    if (codes.empty())
        return std::nullopt;
    const std::vector<PromotionRow> promotions
        = selectRows(db, m_app.promotions(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { codes.front().promotionId });
    if (promotions.empty() || !promotions.front().requiresCode)
        return std::nullopt;
    const PromotionRow& promotion = promotions.front();
    return CouponHit { codes.front(), promotion, couponRuleOf(promotion, promotionProductIds(m_app, promotion.id)),
        usedCount(codes.front()) };
}

// For a shared code the promotion's rows are read without a filter on deletion, so uses of deleted
// codes still count. The totals are compared after summing, not code by code: stored counts 3 and
// 1 with orders 2 and 3 give max(4, 5) = 5, not 3 + 3 = 6.
int64_t CouponRepository::usedCount(const PromotionCodeRow& code)
{
    Database& db = m_app.db();
    // A single-use code is taken from the row passed in and not read again, so its stored count is
    // as old as that row.
    const std::vector<PromotionCodeRow> counted = code.singleUse
        ? std::vector<PromotionCodeRow> { code }
        : selectRows(db, m_app.promotionCodes(), QStringLiteral("WHERE \"promotion_id\" = ?"), { code.promotionId });
    int64_t stored = 0;
    std::vector<QString> ids;
    for (const PromotionCodeRow& row : counted) {
        stored += row.usedCount;
        ids.push_back(row.id);
    }
    int64_t ordered = 0;
    for (const std::vector<QString>& slice : chunked(ids)) {
        const std::vector<ResultRow> rows = db.select(
            QStringLiteral(
                "SELECT COUNT(\"id\") FROM \"orders\" WHERE \"voided_at\" IS NULL AND \"promotion_code_id\" IN ")
                + sqlPlaceholders(slice.size()),
            std::vector<SqlValue>(slice.begin(), slice.end()));
        ordered += std::get<int64_t>(rows.at(0).values().at(0));
    }
    return std::max(stored, ordered);
}

// Expects a text that is already normalised, because codes are compared exactly; only the barcodes
// are upper-cased on both sides. The product queries do not filter on deletion, so the barcode of
// a deleted product that still has its row blocks a code as well.
bool CouponRepository::codeTaken(const QString& normalized)
{
    Database& db = m_app.db();
    if (!db.select(QStringLiteral(
                       "SELECT 1 FROM \"promotion_codes\" WHERE \"code\" = ? AND \"deleted_at\" IS NULL LIMIT 1"),
               { normalized })
             .empty())
        return true;
    const QString upper = normalized.toUpper();
    if (!db.select(QStringLiteral("SELECT 1 FROM \"products\" WHERE UPPER(\"barcode\") = ? LIMIT 1"), { upper })
             .empty())
        return true;
    return !db.select(
                  QStringLiteral("SELECT 1 FROM \"product_barcodes\" WHERE UPPER(\"barcode\") = ? LIMIT 1"), { upper })
                .empty();
}

// The writes call this for its exceptions and ignore the row. Unlike lookup(), it refuses a
// deleted promotion, so no new codes are added to one.
PromotionRow CouponRepository::coupon(const QString& promotionId)
{
    std::vector<PromotionRow> rows
        = selectRows(m_app.db(), m_app.promotions(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { promotionId });
    if (rows.empty() || rows.front().deletedAt)
        throw PromotionException(QStringLiteral("promoMissing"));
    if (!rows.front().requiresCode)
        throw PromotionException(QStringLiteral("couponNotCoupon"));
    return std::move(rows.front());
}

// `chosen` holds the codes of the same batch that are not stored yet and that codeTaken()
// therefore cannot see. When every try hits a used text, it throws instead of looping on.
QString CouponRepository::freshAutoCode(const std::vector<QString>& chosen)
{
    for (int attempt = 0; attempt < kAutoCodeAttempts; ++attempt) {
        const QString code = generateCouponCode(m_nextDigit);
        if (std::find(chosen.begin(), chosen.end(), code) == chosen.end() && !codeTaken(code))
            return code;
    }
    throw PromotionException(QStringLiteral("couponCodeTaken"));
}

// Checks no text itself: the caller must have done so in the same transaction. One time serves the
// whole batch, so its rows tie on created_at and watchCodes() lists them by id.
void CouponRepository::insertCodes(const QString& promotionId, const std::vector<QString>& codes, bool singleUse)
{
    const StoreRow store = requireStore(m_app);
    const QDateTime now = m_ctx.now();
    for (const QString& code : codes) {
        const QString id = newId(m_ctx.clock());
        PromotionCodesCompanion row = PromotionCodesCompanion::insert(id, store.id, promotionId, code, now, now);
        row.singleUse = singleUse;
        insert(m_app.db(), m_app.promotionCodes(), row);
        m_ctx.mark(kCodeKind, id, now);
    }
}

std::vector<QString> CouponRepository::generateSingleUse(const QString& promotionId, int64_t count)
{
    require();
    return m_app.db().transaction([&] {
        coupon(promotionId);
        // Has to come before reserve(): a negative count cast to size_t would ask for an enormous
        // buffer.
        if (count < 1 || count > kMaxBatch)
            throw PromotionException(QStringLiteral("couponCountInvalid"));
        // Chosen against the stored codes in the transaction that stores them, so that no
        // other write can take a code between the check and the insert.
        std::vector<QString> codes;
        codes.reserve(static_cast<std::size_t>(count));
        while (static_cast<int64_t>(codes.size()) < count)
            codes.push_back(freshAutoCode(codes));
        insertCodes(promotionId, codes, true);
        return codes;
    });
}

QString CouponRepository::addSharedCode(const QString& promotionId, const std::optional<QString>& code)
{
    require();
    return m_app.db().transaction([&] {
        coupon(promotionId);
        QString chosen;
        // Only a missing or blank text asks for an automatic code. Any other text that is invalid
        // or taken throws and is not quietly replaced.
        if (code && !code->trimmed().isEmpty()) {
            chosen = couponCodeNormalize(*code);
            if (!couponCodeValid(chosen))
                throw PromotionException(QStringLiteral("couponCodeInvalid"));
            if (codeTaken(chosen))
                throw PromotionException(QStringLiteral("couponCodeTaken"));
        } else {
            chosen = freshAutoCode({});
        }
        insertCodes(promotionId, { chosen }, false);
        return chosen;
    });
}

// The row stays and only gets a deletion time, so codeTaken() no longer finds it among the codes
// while the shared count of its promotion still includes its uses. A second delete matches no live
// row and throws, which keeps the first deletion time.
void CouponRepository::deleteCode(const QString& codeId)
{
    require();
    m_app.db().transaction([&] {
        const QDateTime now = m_ctx.now();
        PromotionCodesCompanion change;
        change.deletedAt = std::optional<QDateTime>(now);
        change.updatedAt = now;
        if (update(m_app.db(), m_app.promotionCodes(), change, QStringLiteral("\"id\" = ? AND \"deleted_at\" IS NULL"),
                { codeId })
            == 0)
            throw PromotionException(QStringLiteral("promoMissing"));
        m_ctx.mark(kCodeKind, codeId, now);
    });
}

Watch<std::vector<PromotionCodeRow>> CouponRepository::watchCodes(
    const QString& promotionId, WatchListener<std::vector<PromotionCodeRow>> listener)
{
    return watchRows(m_app.db(), m_app.promotionCodes(),
        QStringLiteral("WHERE \"promotion_id\" = ? AND \"deleted_at\" IS NULL ORDER BY \"created_at\", \"id\""),
        { promotionId }, std::move(listener));
}

} // namespace tarlex
