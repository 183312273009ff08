#pragma once

// The quick list's rows on the kit's list of row widgets: each shown row is the row widget of
// the grid or the card, by the screen's layout, and the item of the next page follows them.

#include "features/quick_list/view/quick_rows.h"
#include "ui/lists/widget_row_list.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace tarlex::quick_list {

// What the list draws.
struct QuickRowsContent {
    bool cards = false;
    std::vector<QuickColumn> columns;
    QuickRowsEnv env;
    QSet<QString> expanded;
    std::function<QuickRowView(const QString& key)> viewOf;
    std::function<void(const QString& key)> toggle;
};

class QuickRowList final : public ui::WidgetRowList {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickRowList)

public:
    explicit QuickRowList(QWidget* parent);

    void setContent(const QList<QString>& keys, bool hasMore, QuickRowsContent content);
    const QuickRowsContent& content() const { return m_content; }
    int tableWidth() const;
    void setMargins(int start, int end, int bottom);
    // Scrolls so the row stands in view with some room below it.
    void reveal(const QString& key);

private:
    QWidget* makeRow(QWidget* parent, const QString& key);
    void updateRow(QWidget* editor, const QString& key);
    QSize rowSize(const QString& key) const;

    QuickRowsContent m_content;
    QHash<QString, int> m_cardHeights;
};

} // namespace tarlex::quick_list
