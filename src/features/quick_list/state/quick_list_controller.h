#pragma once

// The state behind the quick list screen: it runs the reducer for every user action and keeps
// the derived checks beside the state, loads products page by page with the screen's search
// and category filter (only the newest load is applied), resolves scanned codes to rows, and
// runs the row-by-row save with a fresh conflict check and progress. It lives while the screen
// watches it; a load, scan or save that answers after that drops its result.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "features/quick_list/flow/quick_list_data.h"
#include "features/quick_list/state/quick_env.h"
#include "features/quick_list/state/quick_state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::quick_list {

struct QuickListUi {
    QuickStatePtr quick = emptyQuickState(QStringLiteral("piece"));
    std::shared_ptr<const QuickCollected> collected = std::make_shared<const QuickCollected>();
    bool inventory = false;
    QString query;
    std::optional<QString> categoryId;
    bool onlyChanged = false;
    QList<QString> loadedIds;
    QList<QString> pinned;
    int64_t total = 0;
    bool ready = false;
    bool loading = false;
    bool hasMore = false;
    bool failed = false;
    bool hasLevels = false;
    QList<QString> failureKeys;
    QHash<QString, QuickRowFailure> failures;
    bool saving = false;
    std::pair<int, int> progress { 0, 0 };

    QList<QString> visibleKeys() const;
    bool dirty() const { return hasUnsaved(*quick); }
    bool canUndo() const { return !quick->history.isEmpty(); }
};

struct QuickScanResult {
    ScanRouteKind kind = ScanRouteKind::newRow;
    QString key;
    QuickField field = QuickField::name;
    friend bool operator==(const QuickScanResult&, const QuickScanResult&) = default;
};

// How the controller waits for its reads: the task runs on a later turn of the event loop.
// Tests replace it to hold answers back and give them in another order.
using QuickDefer = std::function<void(std::function<void()> task)>;
extern const state::Provider<QuickDefer> quickListDeferProvider;

class QuickListController final : public state::Notifier<QuickListUi> {
public:
    QuickListController();
    ~QuickListController() override;

    QuickListUi build(state::Ref& ref) override;

    void configure(const QuickEnv& env);
    const std::optional<QuickEnv>& env() const { return m_env; }
    void reload();
    void loadMore();
    void setQuery(const QString& text);
    void setCategory(const std::optional<QString>& categoryId);
    QuickListUi setOnlyChanged(bool on);
    QuickListUi setInventory(bool on);
    QString addRow(const FieldTexts& texts = {});
    void edit(const QString& key, QuickField field, const QString& text);
    void removeRow(const QString& key);
    void undo();
    void discard();
    void scan(const QString& code, const std::optional<FocusedCell>& focused,
        std::function<void(std::optional<QuickScanResult>)> done);
    void save(std::function<void(std::optional<QuickSaveOutcome>)> done);

private:
    struct Life {
        bool disposed = false;
    };
    struct FreshCheck;

    void freshStep(const std::shared_ptr<FreshCheck>& check);
    void writeChanges(const std::shared_ptr<FreshCheck>& check);

    void apply(const QuickAction& action);
    void update(const std::function<void(QuickListUi&)>& change);
    void loadFirst();
    void clearFailure(const QString& key);
    std::shared_ptr<CatalogRepository> repo();
    void defer(std::function<void()> task);

    std::optional<QuickEnv> m_env;
    int64_t m_loadCounter = 0;
    bool m_checking = false;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};

extern const state::NotifierProvider<QuickListController> quickListProvider;

} // namespace tarlex::quick_list
