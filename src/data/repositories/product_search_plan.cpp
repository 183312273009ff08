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

std::optional<QString> productSearchTrigrams(const std::vector<QString>& tokens)
{
    // Each trigram asked for is one more list for the index to read and merge; the first
    // three characters of a word already leave few rows that lack the rest, and only a longer
    // word's last three add much. Without positions, which the LIKE conditions check anyway.
    QStringList terms;
    const auto add = [&](const QString& trigram) {
        const QString quoted = quotedTrigram(trigram);
        if (!terms.contains(quoted))
            terms.append(quoted);
    };
    for (const QString& token : tokens) {
        if (token.size() < 3 || hasSurrogateInToken(token))
            continue;
        add(token.first(3));
        if (token.size() >= 5)
            add(token.last(3));
    }
    if (terms.isEmpty())
        return std::nullopt;
    return terms.join(QStringLiteral(" AND "));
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
    const std::optional<QString> match = productSearchTrigrams(tokens);
    if (!match)
        return std::nullopt;

    int64_t limit = INT64_MAX - 1;
    if (pageEnd) {
        // The highest row id stands for the catalogue's size: one step down the table's tree,
        // where a count would read every row.
        Statement size = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM \"products\""));
        const int64_t products = size.step() && !size.isNull(0) ? size.integer(0) : 0;
        limit = productSearchCandidateLimit(*pageEnd, products);
    }

    // The row ids are read once, up to one past the limit: past it the number no longer
    // matters, below it the page query takes them as they are instead of asking the index
    // again.
    Statement s = db.prepare(
        QStringLiteral("SELECT rowid FROM \"product_search\" WHERE \"product_search\" MATCH ? LIMIT ?"));
    s.bind(1, *match).bind(2, limit + 1);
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
