#pragma once

#include "core/settings/kv_watch.h"

#include <map>
#include <memory>
#include <vector>

namespace tarlex {

// An in-memory key-value store with the watch of the settings store: a watcher hears the
// present value at once and again after every set or remove of its key (also when the
// text did not change, as a table-change notification would).
class FakeKvWatch final : public KvWatch {
public:
    Subscription watch(const QString& key, Listener listener) override;

    void set(const QString& key, const QString& text);
    void remove(const QString& key);
    std::optional<QString> value(const QString& key) const;
    int watcherCount() const;

private:
    struct Watcher {
        QString key;
        Listener listener;
    };
    void notify(const QString& key);

    std::map<QString, QString> m_values;
    std::map<int, std::shared_ptr<Watcher>> m_watchers;
    int m_nextId = 0;
};

} // namespace tarlex
