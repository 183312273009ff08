#pragma once

// The quick list's rows as an item model in a list view: one item per shown row (and one for
// the progress of the next page), each drawn by the row widget or the card that the delegate
// opens for the rows in view. Rows keep their widgets, and the cells their keyboard, while rows
// are added above them or the list is drawn again; a row scrolled far away gives its widget up.

#include "features/quick_list/view/quick_rows.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

namespace tarlex::quick_list {

class QuickRowsModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickRowsModel)

public:
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit QuickRowsModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The new rows in order: removed rows go, new ones come in at their place, moved ones move,
    // so the rows that stay keep their widgets.
    void setKeys(const QList<QString>& keys, bool progress);
    const QList<QString>& keys() const { return m_keys; }
    bool hasProgress() const { return m_progress; }
    int rowOf(const QString& key) const { return int(m_keys.indexOf(key)); }
    void refreshAll();

private:
    QList<QString> m_keys;
    bool m_progress = false;
};

// What the list draws.
struct QuickRowsContent {
    bool cards = false;
    std::vector<QuickColumn> columns;
    QuickRowsEnv env;
    QSet<QString> expanded;
    std::function<QuickRowView(const QString& key)> viewOf;
    std::function<void(const QString& key)> toggle;
};

class QuickRowList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickRowList)

public:
    explicit QuickRowList(QWidget* parent);

    void setContent(const QList<QString>& keys, bool hasMore, QuickRowsContent content);
    const QuickRowsContent& content() const { return m_content; }
    QuickRowsModel* rows() const { return m_model; }
    int tableWidth() const;
    void setMargins(int start, int end, int bottom);
    // The row widget or card of the key, when it is built.
    QWidget* rowWidget(const QString& key) const;
    // Scrolls so the row stands in view with some room below it.
    void reveal(const QString& key);
    void scrollToStart();

    QWidget* makeRow(QWidget* parent, const QString& key);
    void updateRow(QWidget* editor, const QString& key);
    QSize rowSize(const QModelIndex& index) const;

Q_SIGNALS:
    void nearEnd();
    void horizontalOffset(int offset);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scheduleSync();
    void syncEditors();

    QuickRowsModel* m_model;
    QStyledItemDelegate* m_delegate;
    QuickRowsContent m_content;
    QHash<QString, int> m_cardHeights;
    bool m_syncQueued = false;
};

} // namespace tarlex::quick_list
