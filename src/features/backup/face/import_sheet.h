#pragma once

// The import of products and customers from a backup file: where the file comes from, the
// options, a preview of what the import would do (recomputed on every change of an option),
// the run with its progress, and the outcome.

#include "data/backup/catalog_import.h"
#include "data/backup/import_plan.h"
#include "features/backup/flow/import_job.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::backup {

struct TarlexContent;

class ImportSheetBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportSheetBody)

public:
    enum class Phase { preview, running, done, failed };

    ImportSheetBody(state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content,
        std::function<void()> close, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    const PlanOptions& options() const { return m_options; }
    const std::optional<ImportPlan>& plan() const { return m_plan; }
    const std::optional<CatalogImportResult>& result() const { return m_result; }
    // Changes one option and starts a new preview, as its switch does.
    void set(const PlanOptions& options);

private:
    void preview();
    void run();
    void rebuild();
    QWidget* previewBox(QWidget& parent);
    QWidget* outcome(QWidget& parent);
    QWidget* buttons(QWidget& parent);

    std::shared_ptr<const TarlexContent> m_content;
    std::function<void()> m_close;
    ImportJob m_job;
    bool m_hasCustomers = false;
    PlanOptions m_options;
    std::optional<ImportPlan> m_plan;
    Phase m_phase = Phase::preview;
    int64_t m_done = 0;
    int64_t m_total = 0;
    std::optional<CatalogImportResult> m_result;
    int m_previews = 0;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~ImportSheetBody() override;
};

// Shows the import sheet for `content` over the window of `context`, titled
// backupImportTitle; it is not dismissed by a tap outside.
void showImportSheet(
    QWidget* context, state::ProviderContainer& container, std::shared_ptr<const TarlexContent> content);

} // namespace tarlex::backup
