#pragma once

// Products without a barcode get the store's own EAN-13 codes ("99", ten random digits and the
// check digit), and own codes that the cloud service refused as taken are drawn again.

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {
class CatalogRepository;
class Database;
class RandomByteSource;
} // namespace tarlex

namespace tarlex::labels {

// The live products whose barcode is none or the empty text (a code of spaces is a code
// here), in the database's order.
std::vector<QString> productIdsWithoutBarcode(Database& db);

struct GenerateOutcome {
    // Product id and the code written to it, in the order the products were handled; only
    // products that were written.
    std::vector<std::pair<QString, QString>> created;

    friend bool operator==(const GenerateOutcome&, const GenerateOutcome&) = default;
};

// Gives every product without a barcode, or only those of `productIds` (in their order),
// a fresh code, in one transaction: the codes are drawn and checked against every product's
// and extra barcode inside it, so no other write can take one in between. A failure writes
// nothing and propagates. `random` is the secure source when none is given.
GenerateOutcome generateMissingBarcodes(CatalogRepository& catalog,
    const std::optional<std::vector<QString>>& productIds = std::nullopt, RandomByteSource* random = nullptr);

// The same in short steps, one transaction each (a few milliseconds of the write lock, then a
// pause in which another connection's writer takes it), so that a sale never waits long for a
// large catalogue's codes: each step draws its codes inside its transaction, checked against
// every code written before it, so all are unique. A failure keeps the steps written before
// it, each product with its code and its outbox entry, and propagates; asking again gives the
// rest their codes.
GenerateOutcome generateMissingBarcodesInSteps(CatalogRepository& catalog,
    const std::optional<std::vector<QString>>& productIds = std::nullopt, RandomByteSource* random = nullptr);

// The steps on a connection of its own on a worker, so that the window keeps answering while
// many thousands of codes are drawn, checked and written (about a fifth of a millisecond
// each), stamped with the owner's clock and for the member signed in as it read when it was
// asked for. Exactly one of the callbacks runs, on the owner's thread, once the products
// written (by every step, a failure's too) count as written on the owner's connection. Where
// no second connection sees the file (an in-memory database) or no event loop would carry the
// answer, it runs at once.
void generateMissingBarcodesOnWorker(CatalogRepository& catalog, std::optional<std::vector<QString>> productIds,
    std::function<void(GenerateOutcome)> done, std::function<void(std::exception_ptr)> failed);

// Draws a new own code for each product whose upload the cloud service rejected as a
// conflict and whose code is one of ours, and queues it again. Codes of any other form are
// never changed; a deleted product's entry is left as it is, neither written nor queued nor
// reported.
class LabelBarcodeReconciler {
public:
    explicit LabelBarcodeReconciler(CatalogRepository& catalog, RandomByteSource* random = nullptr);

    // Product id and its new code, in outbox order; each product in a transaction of its
    // own, so a failure keeps those repaired before and ends the run.
    std::vector<std::pair<QString, QString>> run();

private:
    CatalogRepository& m_catalog;
    RandomByteSource* m_random;
};

} // namespace tarlex::labels
