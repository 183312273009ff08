/*
 * Drives the quick list grid: it loads pages of products, sends edits through quickReducer,
 * resolves scanned codes and saves changed rows. Reducer actions pass through apply, which also
 * refreshes the collected changes and issues; other view state passes through update, which
 * publishes a changed copy. Work put off to a later event loop turn holds the shared life flag and
 * tests it before touching the controller, and a load counter drops page loads that a newer one
 * replaced. A save rereads stored rows in freshStep, then writeChanges hands the remaining changes
 * to runQuickSave. Loading, scanning and saving need configure to have run first.
 */
#include "features/quick_list/state/quick_list_controller.h"

#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/catalog_repository.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

namespace tarlex::quick_list {

// The timer hangs on the application object and not on the controller, so a task still runs after
// the controller is gone; that is why deferred tasks test the life flag first.
const state::Provider<QuickDefer> quickListDeferProvider(
    [](state::Ref&) -> QuickDefer {
        return [](std::function<void()> task) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(task)); };
    },
    { .name = "quickListDeferProvider" });

const state::NotifierProvider<QuickListController> quickListProvider(
    { .name = "quickListProvider", .autoDispose = true, .notify = state::Notify::Always });

// New rows lead in both modes and are not filtered. With onlyChanged the rest comes from the edit
// order, otherwise from the pinned and loaded ids.
QList<QString> QuickListUi::visibleKeys() const
{
    QList<QString> keys = quick->newKeys;
    if (onlyChanged) {
        const QString needle = jsTrim(query).toLower();
        for (const QString& key : quick->editOrder) {
            // New rows are already in the list, and a key can stay in the edit order with no edits
            // left, so both are skipped.
            if (isNewKey(key) || quick->edits.value(key).isEmpty())
                continue;
            if (!needle.isEmpty()) {
                // Name and barcode are searched as one lowercased string. For example, the query "
                // Tea " becomes "tea" and matches a row named "Green Tea".
                const QString hay = (textOf(*quick, key, QuickField::name) + QLatin1Char(' ')
                    + textOf(*quick, key, QuickField::barcode))
                                        .toLower();
                if (!hay.contains(needle))
                    continue;
            }
            keys.append(key);
        }
        return keys;
    }
    // Pinned ids go first, and a product that is also on a loaded page is shown once: pinned b
    // with loaded a, b, c gives b, a, c. Ids without a base are left out, since there is nothing
    // to show for them.
    QSet<QString> seen;
    for (const QList<QString>* list : { &pinned, &loadedIds }) {
        for (const QString& id : *list) {
            if (seen.contains(id) || !quick->bases.contains(id))
                continue;
            seen.insert(id);
            keys.append(id);
        }
    }
    return keys;
}

QuickListController::QuickListController() = default;

QuickListController::~QuickListController()
{
    m_life->disposed = true;
}

QuickListUi QuickListController::build(state::Ref& ref)
{
    // Callbacks share ownership of the flag, so they can still read it after the controller is
    // destroyed. It is set on dispose and again in the destructor, whichever comes first.
    const std::shared_ptr<Life> life = m_life;
    ref.onDispose([life] { life->disposed = true; });
    return QuickListUi {};
}

std::shared_ptr<CatalogRepository> QuickListController::repo()
{
    return ref().read(catalogRepositoryProvider);
}

void QuickListController::defer(std::function<void()> task)
{
    const QuickDefer wait = ref().read(quickListDeferProvider);
    // With an empty function the task runs at once, before defer returns, so callers must have
    // their state ready before they call it.
    if (wait)
        wait(std::move(task));
    else
        task();
}

void QuickListController::update(const std::function<void(QuickListUi&)>& change)
{
    QuickListUi next = state();
    change(next);
    setState(std::move(next));
}

void QuickListController::apply(const QuickAction& action)
{
    update([&](QuickListUi& ui) {
        // The reducer returning the same pointer means nothing changed, and the costly collect is
        // then skipped. Otherwise the collected result is rebuilt in the same update, so rows and
        // issues are published together.
        const QuickStatePtr next = quickReducer(ui.quick, action);
        if (m_env && next != ui.quick)
            ui.collected = std::make_shared<const QuickCollected>(collect(*next, m_env->check()));
        // This flag only ever turns on: one loaded base with a pack quantity sets it, and later
        // loads without any leave it set.
        if (!ui.hasLevels) {
            if (const auto* load = std::get_if<QuickLoad>(&action)) {
                ui.hasLevels = std::any_of(load->bases.begin(), load->bases.end(),
                    [](const QuickBase& base) { return base.packQty.has_value(); });
            }
        }
        ui.quick = next;
    });
}

void QuickListController::configure(const QuickEnv& env)
{
    const std::optional<QuickEnv> old = m_env;
    m_env = env;
    // The first call starts from an empty state and loads. Later calls store the new environment
    // but keep the rows and edits, and load again only when the signature differs.
    if (!old) {
        update([&](QuickListUi& ui) {
            ui.quick = emptyQuickState(env.defaultUnit);
            ui.collected = std::make_shared<const QuickCollected>();
        });
        loadFirst();
        return;
    }
    if (old->loadSignature() != env.loadSignature())
        loadFirst();
}

void QuickListController::reload()
{
    loadFirst();
}

void QuickListController::loadFirst()
{
    if (!m_env)
        return;
    // Each load takes a new number, and a deferred load whose number is no longer current returns
    // without touching the state. If the query changes twice quickly, the loads get say 4 and 5;
    // number 4 stops and number 5 clears the loading mark.
    const int64_t mine = ++m_loadCounter;
    update([](QuickListUi& ui) {
        ui.loading = true;
        ui.failed = false;
    });
    const std::shared_ptr<Life> life = m_life;
    const std::shared_ptr<CatalogRepository> repository = repo();
    // The filter is copied when the load is requested, so the count and the page use the same
    // query and category.
    const QuickListUi asked = state();
    const QuickEnv env = *m_env;
    defer([this, life, mine, repository, asked, env] {
        if (life->disposed || mine != m_loadCounter)
            return;
        try {
            const int64_t total = countQuickProducts(*repository, asked.categoryId, asked.query);
            const std::vector<ProductListItem> page
                = loadQuickProducts(*repository, asked.categoryId, env.language, asked.query, 0);
            QuickLoad load;
            QList<QString> ids;
            for (const ProductListItem& item : page) {
                load.bases.push_back(quickBaseOf(item, env));
                ids.append(item.product.id);
            }
            // The bases go in before the ids, because visibleKeys skips an id that has no base.
            apply(load);
            update([&](QuickListUi& ui) {
                ui.loadedIds = ids;
                ui.total = total;
                ui.ready = true;
                ui.loading = false;
                // A total of 60 fits on the first page and leaves nothing more to load; 61 leaves
                // one more page.
                ui.hasMore = kQuickPageSize < total;
            });
        } catch (const std::exception&) {
            update([](QuickListUi& ui) {
                ui.loading = false;
                ui.failed = true;
                // A failed first load also counts as ready; the failed mark tells the two apart.
                ui.ready = true;
            });
        }
    });
}

void QuickListController::loadMore()
{
    const QuickListUi& now = state();
    // A page is not requested while another load runs, which keeps the offset in step with the ids
    // already loaded. The changed-rows view is built from edits, so it has no further pages.
    if (!m_env || now.loading || !now.hasMore || now.onlyChanged)
        return;
    const int64_t mine = ++m_loadCounter;
    update([](QuickListUi& ui) { ui.loading = true; });
    const std::shared_ptr<Life> life = m_life;
    const std::shared_ptr<CatalogRepository> repository = repo();
    const QuickListUi asked = state();
    const QuickEnv env = *m_env;
    defer([this, life, mine, repository, asked, env] {
        if (life->disposed || mine != m_loadCounter)
            return;
        try {
            // The offset is the number of ids loaded so far: after one full page it is 60.
            const std::vector<ProductListItem> page
                = loadQuickProducts(*repository, asked.categoryId, env.language, asked.query, asked.loadedIds.size());
            QuickLoad load;
            QList<QString> ids;
            for (const ProductListItem& item : page) {
                load.bases.push_back(quickBaseOf(item, env));
                ids.append(item.product.id);
            }
            apply(load);
            update([&](QuickListUi& ui) {
                ui.loadedIds.append(ids);
                // An empty page ends the paging even when the total counted by the first load is
                // higher, so the list does not keep asking for rows that are no longer there.
                ui.hasMore = !page.empty() && ui.loadedIds.size() < ui.total;
                ui.loading = false;
            });
        } catch (const std::exception&) {
            update([](QuickListUi& ui) {
                ui.loading = false;
                ui.failed = true;
            });
        }
    });
}

void QuickListController::setQuery(const QString& text)
{
    if (text == state().query)
        return;
    update([&](QuickListUi& ui) {
        ui.query = text;
        // Pinned rows belong to the previous filter and would otherwise stay on top of the new
        // results.
        ui.pinned.clear();
    });
    if (!state().onlyChanged)
        loadFirst();
}

void QuickListController::setCategory(const std::optional<QString>& categoryId)
{
    if (categoryId == state().categoryId)
        return;
    update([&](QuickListUi& ui) {
        ui.categoryId = categoryId;
        ui.pinned.clear();
    });
    loadFirst();
}

QuickListUi QuickListController::setOnlyChanged(bool on)
{
    update([on](QuickListUi& ui) { ui.onlyChanged = on; });
    return state();
}

QuickListUi QuickListController::setInventory(bool on)
{
    update([on](QuickListUi& ui) { ui.inventory = on; });
    return state();
}

QString QuickListController::addRow(const FieldTexts& texts)
{
    FieldTexts row;
    // The default unit and the filtered category are set first, so texts given by the caller for
    // the same fields replace them.
    row.set(QuickField::unit, m_env ? m_env->defaultUnit : QStringLiteral("piece"));
    row.set(QuickField::category, state().categoryId.value_or(QString()));
    for (const auto& [field, text] : texts.entries())
        row.set(field, text);
    apply(QuickAdd { row });
    // The key is taken from the front of newKeys, so the reducer has to put an added row first.
    return state().quick->newKeys.front();
}

void QuickListController::edit(const QString& key, QuickField field, const QString& text)
{
    // Setting the text a cell already has changes nothing, and a failure mark on the row stays
    // until a real edit clears it.
    if (textOf(*state().quick, key, field) == text)
        return;
    apply(QuickEdit { key, field, text });
    clearFailure(key);
}

void QuickListController::removeRow(const QString& key)
{
    apply(QuickRemove { key });
    clearFailure(key);
}

void QuickListController::undo()
{
    apply(QuickUndo {});
}

void QuickListController::discard()
{
    apply(QuickDiscard {});
    update([](QuickListUi& ui) {
        ui.failures.clear();
        ui.failureKeys.clear();
    });
}

void QuickListController::clearFailure(const QString& key)
{
    // Leaving early avoids publishing a new state on each edit of a row that has no failure.
    if (!state().failures.contains(key))
        return;
    update([&](QuickListUi& ui) {
        ui.failures.remove(key);
        ui.failureKeys.removeAll(key);
    });
}

// The callback gets one answer per scan, either before scan returns or, when the catalog is asked,
// from a later turn. An empty code or a missing environment gives nullopt.
void QuickListController::scan(const QString& code, const std::optional<FocusedCell>& focused,
    std::function<void(std::optional<QuickScanResult>)> done)
{
    // The code is normalized once here, so routing, the catalog lookup and a barcode written to a
    // row all use the same text.
    const QString wanted = latinizeBarcodeDigits(jsTrim(code));
    if (!m_env || wanted.isEmpty()) {
        done(std::nullopt);
        return;
    }
    const auto finish = [this, focused, wanted, done](const ScanRoute& route) {
        switch (route.kind) {
        case ScanRouteKind::jump: {
            // A product read on an earlier page (before the filter changed) is still known but
            // not shown: it is pinned like a product the catalog found, so the jump lands.
            const QuickListUi& now = state();
            if (!isNewKey(route.key) && !now.loadedIds.contains(route.key) && !now.pinned.contains(route.key))
                update([&](QuickListUi& ui) { ui.pinned.prepend(route.key); });
            done(QuickScanResult { ScanRouteKind::jump, route.key, route.field });
            return;
        }
        case ScanRouteKind::assign:
            edit(route.key, QuickField::barcode, wanted);
            done(QuickScanResult { ScanRouteKind::assign, route.key, QuickField::barcode });
            return;
        case ScanRouteKind::newRow:
        // A route that still says lookup is handled as a new row and reported as one, so the
        // caller sees a row with its barcode filled and the name as the next field.
        case ScanRouteKind::lookup: {
            FieldTexts texts;
            texts.set(QuickField::barcode, wanted);
            const QString key = addRow(texts);
            done(QuickScanResult { ScanRouteKind::newRow, key, QuickField::name });
            return;
        }
        }
    };
    const ScanRoute route = scanRoute(*state().quick, wanted, focused, state().inventory);
    if (route.kind != ScanRouteKind::lookup) {
        finish(route);
        return;
    }
    const std::shared_ptr<Life> life = m_life;
    const std::shared_ptr<CatalogRepository> repository = repo();
    defer([this, life, repository, wanted, focused, finish, done] {
        if (life->disposed) {
            done(std::nullopt);
            return;
        }
        std::optional<QString> serverId;
        try {
            if (const std::optional<ProductLookup> found = repository->productByBarcode(wanted)) {
                serverId = found->product.product.id;
                // The base is loaded before routing, so the product found is known to the grid. It
                // is pinned when no loaded page holds it, since a jump needs a visible row.
                apply(QuickLoad { { quickBaseOf(found->product, *m_env) } });
                const QuickListUi& now = state();
                if (!now.loadedIds.contains(*serverId) && !now.pinned.contains(*serverId))
                    update([&](QuickListUi& ui) { ui.pinned.prepend(*serverId); });
            }
        } catch (const std::exception&) {
            // An unreadable catalog answers like an unknown code: the scan starts a row.
        }
        // Routing runs again on the current state, as rows may have been edited during the wait.
        // The last arguments say that the catalog was asked and what it found.
        finish(scanRoute(*state().quick, wanted, focused, state().inventory, true, serverId));
    });
}

namespace {

// The rows read again before a save, a few per turn of the event loop.
constexpr int kFreshPerTurn = 20;

} // namespace

// What one save carries across the turns of its reread. It is shared by the queued steps and owns
// the repositories, so they outlive the controller if needed.
struct QuickListController::FreshCheck {
    QuickEnv env;
    std::shared_ptr<CatalogRepository> repository;
    std::shared_ptr<StockRepository> stock;
    // The grid as it was when the save began; conflicts are judged against these bases and edits.
    QuickStatePtr quick;
    QList<QString> keys;
    qsizetype next = 0;
    // Rows that failed before any write, with their keys kept apart in the order they were found.
    QHash<QString, QuickRowFailure> early;
    QList<QString> earlyKeys;
    QuickLoad fresh;
    std::function<void(std::optional<QuickSaveOutcome>)> done;
};

void QuickListController::save(std::function<void(std::optional<QuickSaveOutcome>)> done)
{
    // The saving mark is set only once writing starts, so m_checking blocks a second save during
    // the reread before it. Open issues on any row stop the whole save.
    if (!m_env || state().saving || m_checking || !state().collected->issues.isEmpty()) {
        done(std::nullopt);
        return;
    }
    auto check = std::make_shared<FreshCheck>();
    check->env = *m_env;
    check->repository = repo();
    check->stock = ref().read(stockRepositoryProvider);
    check->quick = state().quick;
    for (const QString& key : dirtyKeys(*check->quick)) {
        // New rows have nothing stored to compare with and skip the reread; writeChanges still
        // picks them up from the collected changes.
        if (!isNewKey(key))
            check->keys.append(key);
    }
    check->done = std::move(done);
    m_checking = true;
    freshStep(check);
}

void QuickListController::freshStep(const std::shared_ptr<FreshCheck>& check)
{
    // What is stored now: a product changed elsewhere in a field the grid changed too fails
    // before anything is written, and the others rest on their fresh values.
    const QuickState& quick = *check->quick;
    // At most 20 rows are read per turn: 45 changed rows take turns of 20, 20 and 5. The position
    // lives in the check, so the next turn goes on where this one stopped.
    for (int n = 0; n < kFreshPerTurn && check->next < check->keys.size(); ++n) {
        const QString key = check->keys.at(check->next++);
        std::optional<ProductDetail> stored;
        try {
            stored = check->repository->productById(key);
        } catch (const std::exception&) {
            stored.reset();
        }
        // A product that is missing, marked deleted or unreadable fails as changed elsewhere, with
        // no cell to point at.
        if (!stored || stored->product.deletedAt) {
            check->early.insert(key, { QuickSaveError::changedElsewhere, std::nullopt });
            check->earlyKeys.append(key);
            continue;
        }
        const QuickBase* old = baseOf(quick, key);
        const QuickBase now = quickBaseOf(*stored, check->env);
        std::optional<QuickRowFailure> conflict;
        if (old) {
            const FieldTexts oldTexts = initialTexts(old, quick.defaults);
            const FieldTexts nowTexts = initialTexts(&now, quick.defaults);
            // The row's edits are held here: a loop over a member of the temporary `value()`
            // gives would read it after it is gone.
            const auto rowEdits = quick.edits.value(key);
            for (const auto& [field, text] : rowEdits.entries()) {
                // Counts are not compared, so stock that moved in the meantime does not fail the
                // row here.
                if (field == QuickField::countPack || field == QuickField::countMid || field == QuickField::count)
                    continue;
                const QString fresher = nowTexts.value(field);
                // A conflict needs a stored value that differs from both the old one and the typed
                // one. With an old price of 1000 and 1100 typed, a stored 1200 conflicts, while a
                // stored 1000 or 1100 does not.
                if (fresher != oldTexts.value(field) && fresher != text)
                    conflict = QuickRowFailure { QuickSaveError::changedElsewhere, field };
            }
        }
        if (conflict) {
            check->early.insert(key, *conflict);
            check->earlyKeys.append(key);
        } else {
            // Only rows without a conflict get their fresh base; a conflicting row keeps the one
            // its edits were made on.
            check->fresh.bases.push_back(now);
        }
    }
    if (check->next < check->keys.size()) {
        const std::shared_ptr<Life> life = m_life;
        QTimer::singleShot(0, QCoreApplication::instance(), [this, life, check] {
            if (life->disposed) {
                check->done(std::nullopt);
                return;
            }
            freshStep(check);
        });
        return;
    }
    m_checking = false;
    writeChanges(check);
}

void QuickListController::writeChanges(const std::shared_ptr<FreshCheck>& check)
{
    const QHash<QString, QuickRowFailure> early = check->early;
    const QList<QString> earlyKeys = check->earlyKeys;
    const auto done = check->done;
    const QuickEnv env = check->env;
    const std::shared_ptr<CatalogRepository> repository = check->repository;
    const std::shared_ptr<StockRepository> stock = check->stock;
    // Fresh bases must be applied before the collected result is read, because apply rebuilds the
    // changes and issues against them. That can raise a new issue, and then nothing is written.
    if (!check->fresh.bases.empty())
        apply(check->fresh);
    const QuickCollected& collected = *state().collected;
    if (!collected.issues.isEmpty()) {
        done(std::nullopt);
        return;
    }
    std::vector<RowChange> changes;
    for (const RowChange& change : collected.changes) {
        if (!early.contains(change.key))
            changes.push_back(change);
    }
    // Nothing is left to write and nothing failed, for instance when the same values were already
    // stored elsewhere. The dirty rows are closed as saved and the caller gets nullopt. With early
    // failures alone the run goes on with zero rows, so that they are still shown and reported.
    if (changes.empty() && early.isEmpty()) {
        apply(QuickSaved { dirtyKeys(*state().quick), {} });
        done(std::nullopt);
        return;
    }
    const int total = int(changes.size());
    update([&](QuickListUi& ui) {
        ui.saving = true;
        ui.failures.clear();
        ui.failureKeys.clear();
        ui.progress = { 0, total };
    });
    const std::shared_ptr<Life> life = m_life;
    runQuickSave(
        repository, stock, env, std::move(changes),
        [this, life](int doneRows, int all) {
            if (!life->disposed)
                update([&](QuickListUi& ui) { ui.progress = { doneRows, all }; });
        },
        [this, life, early, earlyKeys, done](QuickSaveOutcome outcome) {
            if (!life->disposed) {
                // The saved rows take their new bases first, and the reload afterwards brings
                // order and total up to date.
                apply(QuickSaved { outcome.savedKeys, outcome.bases });
                update([&](QuickListUi& ui) {
                    ui.failures = early;
                    ui.failureKeys = earlyKeys;
                    for (const QString& key : outcome.failureKeys) {
                        // The key list must not hold a row twice, so a key that already failed
                        // early is not appended again.
                        if (!ui.failures.contains(key))
                            ui.failureKeys.append(key);
                        ui.failures.insert(key, outcome.failures.value(key));
                    }
                    ui.saving = false;
                    if (!outcome.savedKeys.isEmpty())
                        ui.pinned.clear();
                });
                if (!outcome.savedKeys.isEmpty())
                    loadFirst();
            }
            // The outcome of rows already written is reported also after the screen is gone.
            for (const QString& key : earlyKeys) {
                // Early failures are added for the caller after those of the writing, while the
                // grid lists them first: early a and a failed write of b show as a, b in the grid
                // and b, a in the outcome.
                if (!outcome.failures.contains(key)) {
                    outcome.failureKeys.append(key);
                    outcome.failures.insert(key, early.value(key));
                }
            }
            done(std::move(outcome));
        });
}

} // namespace tarlex::quick_list
