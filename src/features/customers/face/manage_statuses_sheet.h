#pragma once

// The sheet in which the store keeps its customer statuses: the live ones in their order
// with rename and recolour, moves, the default and archiving; the archived ones on demand
// with restore; and a form to add one. Every change goes straight to the store through the
// writes the screen family hands over, and the sheet redraws from its watched list, so what it
// shows is always what is stored.

#include "data/db/watched_query.h"
#include "data/repositories/customer_status_models.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

class AdaptiveSheet;
class AppButton;
class KTextField;
class StatusSwatches;

// What the sheet reads and writes; a write that is refused throws, and the sheet shows why.
struct StatusSheetPorts {
    // Archived statuses included.
    std::function<Watch<std::vector<CustomerStatusRow>>(WatchListener<std::vector<CustomerStatusRow>>)> watchStatuses;
    // Adds a status (no id) or changes the given name and colour of one.
    std::function<void(
        const std::optional<QString>& colorKey, const std::optional<QString>& name, const std::optional<QString>& id)>
        saveStatus;
    // Archives, or with `archived` false restores, a status.
    std::function<void(const QString& id, bool archived)> archive;
    std::function<void(const QString& id)> setDefault;
    // Swaps the status with its neighbour (-1 up, +1 down).
    std::function<void(const QString& id, int64_t step)> move;
};

class ManageStatusesBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageStatusesBody)

public:
    explicit ManageStatusesBody(StatusSheetPorts ports, QWidget* parent = nullptr);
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

    StatusSheetPorts m_ports;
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
    const QWidget* context, StatusSheetPorts ports, std::function<void()> closed = {});

} // namespace tarlex::ui
