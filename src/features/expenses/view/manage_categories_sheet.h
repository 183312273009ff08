#pragma once

// The sheet in which the store's own expense categories are renamed and archived. It shows
// the live categories as stored, watched, so a change shows once it is committed; archived
// categories leave it and keep their names on old expenses.

#include "data/db/generated/expense_tables.g.h"
#include "data/db/watched_query.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::expenses {
class ExpenseFlow;
}

namespace tarlex::ui {
class AdaptiveSheet;
class TextController;
}

namespace tarlex::expenses {

class ManageCategoriesBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageCategoriesBody)

public:
    explicit ManageCategoriesBody(std::shared_ptr<ExpenseFlow> flow, QWidget* parent = nullptr);
    ~ManageCategoriesBody() override;

    const std::optional<QString>& editingId() const { return m_editingId; }
    const std::optional<QString>& archivingId() const { return m_archivingId; }
    const QString& error() const { return m_error; }
    bool busy() const { return m_busy; }

    void startRename(const ExpenseCategoryRow& row);
    void startArchive(const ExpenseCategoryRow& row);
    void save(const ExpenseCategoryRow& row);
    void archive(const ExpenseCategoryRow& row);
    void reset();

private:
    void rebuild();
    QWidget* rowCard(const ExpenseCategoryRow& row, QWidget* parent);

    std::shared_ptr<ExpenseFlow> m_flow;
    Watch<std::vector<ExpenseCategoryRow>> m_watch;
    std::optional<std::vector<ExpenseCategoryRow>> m_rows;
    ui::TextController* m_name = nullptr;
    std::optional<QString> m_editingId;
    std::optional<QString> m_archivingId;
    QString m_error;
    bool m_busy = false;
    QPointer<QWidget> m_list;
};

// Opens the sheet ("Manage categories", one Close button); `closed` runs when it closes.
ui::AdaptiveSheet* showManageCategoriesSheet(
    const QWidget* context, std::shared_ptr<ExpenseFlow> flow, std::function<void()> closed = {});

} // namespace tarlex::expenses
