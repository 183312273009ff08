#include "data/repositories/product_search_plan.h"

#include "data/repositories/product_search_index.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

bool hasSurrogateInToken(const QString& token)
{
    return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isSurrogate(); });
}

QString quotedTrigram(const QString& trigram)
{
    QString quoted = trigram;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

std::vector<std::vector<QString>> productSearchTokenTrigrams(const std::vector<QString>& tokens)
{
    // A long word (a code typed in full) has many trigrams; a handful spread over it, the
    // first and last among them, are enough to find a rare one.
    constexpr qsizetype kMostPerToken = 6;
    std::vector<std::vector<QString>> out;
    QStringList seen;
    for (const QString& token : tokens) {
        if (token.size() < 3 || hasSurrogateInToken(token) || seen.contains(token))
            continue;
        seen.append(token);
        const qsizetype count = token.size() - 2;
        const qsizetype taken = std::min(count, kMostPerToken);
        std::vector<QString> trigrams;
        for (qsizetype i = 0; i < taken; ++i) {
            const qsizetype at = taken == 1 ? 0 : i * (count - 1) / (taken - 1);
            const QString quoted = quotedTrigram(token.sliced(at, 3));
            if (std::find(trigrams.begin(), trigrams.end(), quoted) == trigrams.end())
                trigrams.push_back(quoted);
        }
        out.push_back(std::move(trigrams));
    }
    return out;
}

int64_t productSearchCandidateLimit(int64_t pageEnd, int64_t products)
{
    // Reading a candidate costs its trigram lists and a seek into the table; a step of the
    // walk costs a LIKE over one entry of the search-text index, a few times less. With c
    // candidates spread evenly the walk reads about pageEnd * products / c entries, so it wins
    // once c passes roughly the square root of pageEnd * products. Matches cluster in the list
    // order (a kind of goods sorts together), which makes a walk longer than the even spread
    // says: the limit leans towards the candidates.
    constexpr double kWalkPenalty = 4.0;
    constexpr int64_t kAlwaysCandidates = 500;
    const double balance = std::sqrt(double(std::max<int64_t>(pageEnd, 1)) * double(std::max<int64_t>(products, 1)));
    return std::max<int64_t>(kAlwaysCandidates, int64_t(std::min(kWalkPenalty * balance, 1e12)));
}

std::optional<ProductSearchCandidates> productSearchCandidates(
    Database& db, const std::vector<QString>& tokens, std::optional<int64_t> pageEnd)
{
    if (!productSearchIndexPresent(db))
        return std::nullopt;
    const std::vector<std::vector<QString>> trigrams = productSearchTokenTrigrams(tokens);
    if (trigrams.empty())
        return std::nullopt;

    // The highest row id stands for the catalogue's size: one step down the table's tree,
    // where a count would read every row.
    Statement size = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM \"products\""));
    const int64_t products = size.step() && !size.isNull(0) ? size.integer(0) : 0;
    const int64_t limit = pageEnd ? productSearchCandidateLimit(*pageEnd, products) : INT64_MAX - 1;

    // Of each word the rarest trigram, which is the shortest list for the index to read: the
    // first few row ids of a trigram's list, which are ascending, show how densely it covers
    // the row ids. A row holding every word holds each word's chosen trigram.
    const QString readRowIds
        = QStringLiteral("SELECT rowid FROM \"product_search\" WHERE \"product_search\" MATCH ? LIMIT ?");
    constexpr int64_t kSample = 256;
    QStringList terms;
    for (const std::vector<QString>& ofToken : trigrams) {
        QString rarest;
        double rarestDensity = 2.0;
        for (const QString& trigram : ofToken) {
            Statement probe = db.prepare(readRowIds);
            probe.bind(1, trigram).bind(2, kSample);
            int64_t read = 0;
            int64_t last = 0;
            while (probe.step()) {
                ++read;
                last = probe.integer(0);
            }
            const double density = read < kSample ? double(read) / double(std::max<int64_t>(products, 1))
                                                  : double(read) / double(std::max<int64_t>(last, 1));
            if (density < rarestDensity) {
                rarest = trigram;
                rarestDensity = density;
            }
        }
        if (!terms.contains(rarest))
            terms.append(rarest);
    }
    const QString match = terms.join(QStringLiteral(" AND "));

    // The row ids are read once, up to one past the limit: past it the number no longer
    // matters, below it the page query takes them as they are instead of asking the index
    // again.
    Statement s = db.prepare(readRowIds);
    s.bind(1, match).bind(2, limit + 1);
    ProductSearchCandidates out;
    out.rowIdsJson.reserve(1024);
    out.rowIdsJson.append(QLatin1Char('['));
    while (s.step()) {
        if (++out.count > limit)
            return std::nullopt;
        if (out.count > 1)
            out.rowIdsJson.append(QLatin1Char(','));
        out.rowIdsJson.append(QString::number(s.integer(0)));
    }
    out.rowIdsJson.append(QLatin1Char(']'));
    return out;
}

} // namespace tarlex
