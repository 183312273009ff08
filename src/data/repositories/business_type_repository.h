#pragma once

// The store's business type (trade), which decides the modules, default units, start layout
// and suggested categories of its profile. A change that would switch the tables off while
// table bills are open or table changes still wait for the push is refused, so that no open
// restaurant data is stranded; the new trade's categories can be added with it.

#include "core/profiles/business_type_change.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/stock_repository.h"

#include <vector>

namespace tarlex {

class CategoryRepository;
class StoreRepository;

// A change the acting member may not make: "forbidden".
class BusinessTypeException : public RepositoryException {
public:
    explicit BusinessTypeException(QString code)
        : RepositoryException(QStringLiteral("BusinessTypeException"), std::move(code))
    {
    }
};

// The change is blocked; the check carries the counts the sheet shows.
// "BusinessTypeBlockedException(open: 2, pending: 0)".
class BusinessTypeBlockedException : public TarlexError {
public:
    explicit BusinessTypeBlockedException(TypeChangeCheck check);
    const TypeChangeCheck& check() const noexcept { return m_check; }

private:
    TypeChangeCheck m_check;
};

class BusinessTypeRepository final {
public:
    // The store and category repositories must outlive this one. The change acts for the
    // session's member throughout: it needs "store.settings.write", and nobody signed in is
    // refused.
    BusinessTypeRepository(AppDatabase& database, StoreRepository& stores, CategoryRepository& categories,
        AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // The known trades, in the order the chooser shows them.
    static const std::vector<QString>& knownTypes();

    // Whether at least one product is not deleted.
    bool hasProducts();
    // What a change has to weigh; the pending table changes only with `includePending`
    // (cloud mode), else 0.
    TypeChangeFacts facts(bool includePending);
    // Changes the store's trade to `to` and, with `addCategories`, adds the new profile's
    // categories that the catalog lacks, named in `languageCode` where the profile has it.
    // Gives the number of categories added; 0 when the store already has the trade. All of it
    // is one transaction: a failing category save rolls the type change back too.
    int64_t change(const QString& to, bool addCategories, const QString& languageCode, bool cloud);

private:
    // COUNT(*) of `table`'s rows that meet `condition`; both are constant SQL of this file.
    int64_t count(const QString& table, const QString& condition, const std::vector<SqlValue>& args = {});
    // The largest sort order of the live categories; 0 when there are none.
    int64_t highestSort();

    RepoContext m_ctx;
    AppDatabase& m_app;
    StoreRepository& m_stores;
    CategoryRepository& m_categories;
    StockRepository m_stock;
};

} // namespace tarlex
