#pragma once

// The work of an import of products and customers from a backup file, apart from its sheet:
// the importer for the signed-in member, the preview of a plan and the import itself, after
// which the sync service is asked for an early push. Plain C++ over its ports.

#include "data/backup/catalog_import.h"
#include "data/backup/import_plan.h"
#include "features/backup/state/backup_job_ports.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex::backup {

struct TarlexContent;

class ImportJob final {
public:
    // Makes the importer; a job whose importer could not be made (logged) is not ready and
    // does nothing.
    explicit ImportJob(ImportPorts ports);

    bool ready() const { return m_importer != nullptr; }

    // The plan for `options`, computed off the UI thread; none when it failed (logged).
    void preview(std::shared_ptr<const TarlexContent> content, const PlanOptions& options,
        std::function<void(std::optional<ImportPlan>)> done);
    // Imports with `options`. `done` comes once: imported with the result, or not imported
    // after a failure (logged; what was written before it stays). The answers come also
    // after the job has gone; they must guard what they reach.
    void apply(std::shared_ptr<const TarlexContent> content, const PlanOptions& options,
        std::function<void(int64_t done, int64_t total)> progress,
        std::function<void(bool imported, std::optional<CatalogImportResult> result)> done);

private:
    ImportPorts m_ports;
    std::shared_ptr<CatalogImporter> m_importer;
};

} // namespace tarlex::backup
