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
    // Reading the candidates whole costs a seek into the table and a place in the sort for
    // each of them; the read in list order costs the same seek for each candidate it passes
    // but stops once the page is full, and walks the other trigrams' lists beside the rarest,
    // which grow with the catalogue. With c candidates spread evenly the ordered read passes
    // about pageEnd * c / matches of them, so the whole read only pays while c stays near the
    // page; the catalogue's share lets it go a little further where those lists are long.
    constexpr double kOrderedShare = 0.125;
    constexpr int64_t kAlwaysCandidates = 500;
    const double balance = std::sqrt(double(std::max<int64_t>(pageEnd, 1)) * double(std::max<int64_t>(products, 1)));
    return std::max<int64_t>(kAlwaysCandidates, int64_t(std::min(kOrderedShare * balance, 1e12)));
}

ProductSearchPlan productSearchPlan(Database& db, const std::vector<QString>& tokens, std::optional<int64_t> pageEnd)
{
    if (!productSearchIndexPresent(db))
        return {};
    const std::vector<std::vector<QString>> trigrams = productSearchTokenTrigrams(tokens);
    if (trigrams.empty())
        return {};

    // The highest row id stands for the catalogue's size: one step down the table's tree,
    // where a count would read every row.
    Statement size = db.prepare(QStringLiteral("SELECT MAX(rowid) FROM \"products\""));
    const int64_t products = size.step() && !size.isNull(0) ? size.integer(0) : 0;
    const int64_t limit = pageEnd ? productSearchCandidateLimit(*pageEnd, products) : INT64_MAX - 1;

    // Each trigram's list is counted up to one past the limit. The rare ones (within it) are
    // all asked for together: few rows to merge, and the rows holding all of them are the
    // candidates, read whole. When every trigram is common the page is read in list order,
    // every trigram required: merging long lists costs less than reading a row for each
    // candidate that one more trigram would have ruled out.
    const QString countUpTo = QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT 1 FROM \"product_search\" WHERE \"product_search\" MATCH ? LIMIT ?)");
    QStringList rare;
    QStringList all;
    for (const std::vector<QString>& ofToken : trigrams) {
        for (const QString& trigram : ofToken) {
            if (all.contains(trigram))
                continue;
            all.append(trigram);
            Statement count = db.prepare(countUpTo);
            count.bind(1, trigram).bind(2, limit + 1);
            if (count.step() && count.integer(0) <= limit)
                rare.append(trigram);
        }
    }
    if (rare.isEmpty())
        return { std::nullopt, all.join(QStringLiteral(" AND ")) };

    Statement s = db.prepare(QStringLiteral(
        "SELECT \"o\".\"product_rowid\" FROM \"product_search\" AS \"f\" CROSS JOIN \"product_search_list\" AS \"o\" "
        "ON \"o\".\"sort_key\" = \"f\".rowid WHERE \"f\".\"product_search\" MATCH ?"));
    s.bind(1, rare.join(QStringLiteral(" AND ")));
    ProductSearchCandidates out;
    out.rowIdsJson.reserve(1024);
    out.rowIdsJson.append(QLatin1Char('['));
    while (s.step()) {
        if (++out.count > 1)
            out.rowIdsJson.append(QLatin1Char(','));
        out.rowIdsJson.append(QString::number(s.integer(0)));
    }
    out.rowIdsJson.append(QLatin1Char(']'));
    return { std::move(out), std::nullopt };
}

std::optional<ProductSearchCandidates> productSearchCandidates(
    Database& db, const std::vector<QString>& tokens, std::optional<int64_t> pageEnd)
{
    return productSearchPlan(db, tokens, pageEnd).candidates;
}

} // namespace tarlex
