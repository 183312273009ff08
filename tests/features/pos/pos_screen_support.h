#pragma once

// The till screen in a window of its own over the seeded store: the store "s1" selling in
// dinar, its only member a cashier "c1" signed in, three products with barcodes, the real
// dialogs except the payment sheet, which records the requests it gets.

#include "app_state/router/router.h"
#include "core/state/provider_container.h"
#include "data/db/generated/store_tables.g.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/view/screen/pos_screen.h"
#include "support/seeded_store.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::test {

struct TillScreenSeed {
    QString language = QStringLiteral("en");
    QSize size = QSize(1280, 800);
    std::function<void(StoresCompanion&)> store {};
    QString role = QStringLiteral("CASHIER");
    bool signIn = true;
    bool restaurant = false; // the business type RESTAURANT with the tables "t1" and "t2"
    std::optional<QString> tableId {};
    bool withStore = true;
    std::vector<state::Override> extra {};
};

class TillScreenWindow {
public:
    explicit TillScreenWindow(TillScreenSeed seed = {});
    ~TillScreenWindow();

    state::ProviderContainer& container() { return *m_store.container; }
    QWidget& window() { return m_window; }
    app_state::Router& router() { return *m_router; }
    // Made on first use, so that a test can change the seed's rows first.
    pos::PosScreen& screen();
    pos::PosCartPtr cart();

    void addProduct(const QString& id, const QString& name, int64_t priceIqd, const QString& barcode);
    void removeTable(const QString& id);

    template <class T = QWidget> T* find(const QString& name) const
    {
        for (T* found : m_window.window()->findChildren<T*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }
    bool click(const QString& name);
    void grab(const QString& name);

    std::vector<pos::PaymentRequest> payments;
    std::vector<QString> wentTo;

private:
    void shapeStore(AppDatabase& app);

    TillScreenSeed m_seed;
    testing::SeededStore m_store;
    std::unique_ptr<app_state::Router> m_router;
    QWidget m_window;
    pos::PosScreen* m_screen = nullptr;
};

} // namespace tarlex::test
