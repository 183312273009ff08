#pragma once

// The sheet in which the store keeps its customer statuses: the live ones in their order
// with rename and recolour, moves, the default and archiving; the archived ones on demand
// with restore; and a form to add one. Every change goes straight to the repository and the
// sheet redraws from its watched list, so what it shows is always what is stored.

#include "data/repositories/customer_status_repository.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

class AdaptiveSheet;
class AppButton;
class KTextField;
class StatusSwatches;

class ManageStatusesBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageStatusesBody)

public:
    ManageStatusesBody(CustomerStatusRepository& repository, QWidget* parent = nullptr);
    ~ManageStatusesBody() override;

    bool busy() const { return m_busy; }
    const std::optional<QString>& editedId() const { return m_editedId; }
    const std::optional<QString>& askedId() const { return m_askedId; }

private:
    void rebuild();
    QWidget* liveRow(const CustomerStatusRow& status, int index, int count, QWidget* parent);
    QWidget* editForm(const CustomerStatusRow& status, QWidget* parent);
    QWidget* askForm(const CustomerStatusRow& status, QWidget* parent);
    QWidget* plainRow(const CustomerStatusRow& status, int index, int count, QWidget* parent);
    QWidget* archivedCard(const CustomerStatusRow& status, QWidget* parent);

    void startEditing(const CustomerStatusRow& status);
    void askToArchive(const CustomerStatusRow& status);
    void reset();
    bool run(const std::function<void()>& operation, const std::function<void(const QString&)>& setError);
    void simple(const std::function<void()>& operation);
    void saveEdit(const CustomerStatusRow& status);
    void add();
    void setAddError(const QString& error);

    CustomerStatusRepository& m_repository;
    Watch<std::vector<CustomerStatusRow>> m_watch;
    std::optional<std::vector<CustomerStatusRow>> m_statuses;

    QString m_editName;
    QString m_addColor = QStringLiteral("grey");
    QString m_editColor = QStringLiteral("grey");
    QString m_addError;
    std::optional<QString> m_editedId;
    std::optional<QString> m_askedId;
    QString m_rowError;
    bool m_busy = false;
    bool m_showArchived = false;

    QWidget* m_listHolder = nullptr;
    QPointer<QWidget> m_list;
    KTextField* m_addField = nullptr;
    StatusSwatches* m_addSwatches = nullptr;
    AppButton* m_addButton = nullptr;
};

// Opens the sheet ("Manage statuses", one Close button); `closed` runs when it closes.
AdaptiveSheet* showManageStatusesSheet(
    const QWidget* context, CustomerStatusRepository& repository, std::function<void()> closed = {});

} // namespace tarlex::ui
