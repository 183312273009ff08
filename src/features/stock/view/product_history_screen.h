#pragma once

// The stock history of one product at "/products/<id>/history": every movement newest first
// under day headings, the device's own paged in as the list scrolls, joined in cloud mode
// with the product's history from the cloud service.

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QListView;
class QStackedLayout;

namespace tarlex::app_state {
class Router;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::stock {

// One line of the history: a day heading or a movement.
struct HistoryLine {
    bool heading = false;
    QString text; // the heading
    QString time; // "hh:mm" in the store's zone
    QString label;
    QString note;
    bool waiting = false;
    QString quantity;
    bool negative = false;
    QString movementId;
    friend bool operator==(const HistoryLine&, const HistoryLine&) = default;
};

class HistoryModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryModel)

public:
    enum Role { LineRole = Qt::UserRole + 1 };
    explicit HistoryModel(QObject* parent = nullptr);

    // `more` tells whether older local movements may be read; `fetch` reads them.
    void setLines(std::vector<HistoryLine> lines, bool more);
    void setFetch(std::function<void()> fetch) { m_fetch = std::move(fetch); }
    const std::vector<HistoryLine>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::vector<HistoryLine> m_lines;
    bool m_more = false;
    bool m_fetching = false;
    std::function<void()> m_fetch;
};

class HistoryDelegate final : public QStyledItemDelegate {
public:
    explicit HistoryDelegate(QWidget* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QWidget> m_view;
};

class ProductHistoryScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductHistoryScreen)

public:
    ProductHistoryScreen(
        state::ProviderContainer& container, app_state::Router* router, QString productId, QWidget* parent = nullptr);

    HistoryModel& model() { return *m_model; }
    QListView* listView() const { return m_list; }
    int windowLimit() const { return m_limit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void subscribe();
    void refresh();
    void leave(const QString& fallback);
    void showState(QWidget* state);

    state::ProviderContainer& m_container;
    app_state::Router* m_router;
    QString m_productId;
    int m_limit;
    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_offline = nullptr;
    QStackedLayout* m_stack = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_state = nullptr;
    HistoryModel* m_model = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::stock
