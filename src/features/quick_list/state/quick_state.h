#pragma once

// The quick list's pure logic: the immutable state of the grid's rows, the reducer that
// applies one user action at a time with an undo history, and what is derived from the state
// (dirty rows, what a row would write, what is wrong with a row, a typed stock count as a
// quantity, who carries a barcode, where a scanned code goes). Nothing here touches storage
// or widgets; the controller runs it after every action.

#include "core/catalog/pack.h"
#include "core/money/input.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tarlex::quick_list {

// The six product fields first (in the order they are walked), then the three count fields.
enum class QuickField { name, barcode, unit, category, sell, cost, countPack, countMid, count };
inline constexpr QuickField kAllFields[]
    = { QuickField::name, QuickField::barcode, QuickField::unit, QuickField::category, QuickField::sell,
          QuickField::cost, QuickField::countPack, QuickField::countMid, QuickField::count };
inline constexpr QuickField kProductFields[] = { QuickField::name, QuickField::barcode, QuickField::unit,
    QuickField::category, QuickField::sell, QuickField::cost };
// "name", "countPack", ...
QString fieldName(QuickField field);
// "QuickField.name"
QString toString(QuickField field);

// Field → text in the order the fields were first set; small (at most nine entries).
class FieldTexts {
public:
    const QString* find(QuickField field) const;
    QString value(QuickField field) const; // empty when missing
    bool contains(QuickField field) const { return find(field) != nullptr; }
    void set(QuickField field, const QString& text); // keeps the place of an existing field
    void remove(QuickField field);
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<std::pair<QuickField, QString>>& entries() const { return m_entries; }
    friend bool operator==(const FieldTexts&, const FieldTexts&) = default;

private:
    QList<std::pair<QuickField, QString>> m_entries;
};

struct QuickDefaults {
    QString unit = QStringLiteral("piece");
    friend bool operator==(const QuickDefaults&, const QuickDefaults&) = default;
};

// One stored product as the grid sees it.
struct QuickBase {
    QString id;
    QString name;
    std::optional<QString> barcode;
    QString unit = QStringLiteral("piece");
    std::optional<QString> categoryId;
    QString currency;
    int minorDigits = 0;
    std::optional<int64_t> sellMinor;
    bool showCost = false;
    std::optional<int64_t> costMinor;
    int64_t stockMilli = 0;
    bool stockTracked = false;
    std::optional<int64_t> packQty;
    std::optional<int64_t> midQty;
    Levels levels;
    friend bool operator==(const QuickBase&, const QuickBase&) = default;
};

struct QuickHistoryAdd {
    QString key;
};
struct QuickHistoryEdit {
    QString key;
    QuickField field = QuickField::name;
    QString previous;
};
struct QuickHistoryRemove {
    QString key;
    qsizetype index = 0;
    FieldTexts texts;
};
using QuickHistory = std::variant<QuickHistoryAdd, QuickHistoryEdit, QuickHistoryRemove>;

// The state of the grid. Values are shared through QuickStatePtr and never changed after they
// are made; the Qt containers share their data, so a copy costs what the changed part costs.
struct QuickState {
    QList<QString> baseOrder; // product ids in insertion order
    QHash<QString, QuickBase> bases;
    // Trimmed stored barcode → product ids in insertion order: the owners of the stored
    // barcodes, so that a keystroke's duplicate check looks one barcode up.
    QHash<QString, QList<QString>> baseBarcodes;
    QList<QString> editOrder; // row keys of `edits` in insertion order
    QHash<QString, FieldTexts> edits;
    QList<QString> newKeys; // newest first
    QList<QuickHistory> history; // oldest first
    int64_t seq = 0;
    QuickDefaults defaults;
};
using QuickStatePtr = std::shared_ptr<const QuickState>;

QuickStatePtr emptyQuickState(const QString& unit);

// Actions of the reducer.
struct QuickLoad {
    std::vector<QuickBase> bases;
};
struct QuickAdd {
    FieldTexts texts;
};
struct QuickEdit {
    QString key;
    QuickField field = QuickField::name;
    QString text;
};
struct QuickRemove {
    QString key;
};
struct QuickUndo { };
struct QuickSaved {
    QList<QString> savedKeys;
    std::vector<QuickBase> bases;
};
struct QuickDiscard { };
using QuickAction = std::variant<QuickLoad, QuickAdd, QuickEdit, QuickRemove, QuickUndo, QuickSaved, QuickDiscard>;

// The next state; the same pointer when the action changes nothing.
QuickStatePtr quickReducer(const QuickStatePtr& state, const QuickAction& action);

// What the checks need of the environment.
struct CheckContext {
    std::function<MoneyRead(const QString& text, const QString& currency)> readMoney;
    std::function<bool(const QString& unitKey)> unitAllowsDecimals;
    QString currency;
    bool showCost = false;
};

struct QuickCount {
    int64_t milli = 0;
    friend bool operator==(const QuickCount&, const QuickCount&) = default;
};

struct RowChange {
    QString key;
    std::optional<QString> productId;
    FieldTexts fields;
    FieldTexts before;
    std::optional<QuickCount> count;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

enum class RowIssueCode {
    nameRequired,
    sellRequired,
    sellInvalid,
    costInvalid,
    barcodeDuplicate,
    barcodeTooLong,
    countInvalid,
    unitQtyWhole,
    unitQtyPrecision,
};
QString toString(RowIssueCode code); // "RowIssueCode.nameRequired"
QString codeName(RowIssueCode code); // "nameRequired"

struct RowIssue {
    QuickField field = QuickField::name;
    RowIssueCode code = RowIssueCode::nameRequired;
    friend bool operator==(const RowIssue&, const RowIssue&) = default;
    QString toString() const; // "RowIssue(name, nameRequired)"
};

// Nothing entered (all none), a total (milli only) or an issue (issue and field).
struct CountResult {
    std::optional<int64_t> milli;
    std::optional<RowIssueCode> issue;
    std::optional<QuickField> field;
    friend bool operator==(const CountResult&, const CountResult&) = default;
};

struct QuickSummary {
    int created = 0;
    int changed = 0;
    int counted = 0;
    friend bool operator==(const QuickSummary&, const QuickSummary&) = default;
    QString toString() const; // "QuickSummary(1, 2, 0)"
};

struct QuickCollected {
    std::vector<RowChange> changes;
    QList<QString> issueKeys; // dirty-key order
    QHash<QString, std::vector<RowIssue>> issues;
    QuickSummary summary;
    friend bool operator==(const QuickCollected&, const QuickCollected&) = default;
};

enum class ScanRouteKind { jump, lookup, assign, newRow };
QString toString(ScanRouteKind kind); // "ScanRouteKind.jump"

struct ScanRoute {
    ScanRouteKind kind = ScanRouteKind::newRow;
    QString key;
    QuickField field = QuickField::name;
    friend bool operator==(const ScanRoute&, const ScanRoute&) = default;
};

// The cell that had the keyboard when a scanner burst began.
struct FocusedCell {
    QString key;
    QuickField field = QuickField::name;
    QString text;
    friend bool operator==(const FocusedCell&, const FocusedCell&) = default;
};

// The pack quantity and the middle quantity (0 without a middle level).
struct RowLevels {
    int64_t packQty = 0;
    int64_t midQty = 0;
    friend bool operator==(const RowLevels&, const RowLevels&) = default;
};

// ---- Row texts --------------------------------------------------------------------------

bool isNewKey(const QString& key);
const QuickBase* baseOf(const QuickState& state, const QString& key);
FieldTexts initialTexts(const QuickBase* base, const QuickDefaults& defaults);
// 12500 with 2 digits gives "125", 12550 "125.5", 5 "0.05", -150 "-1.5".
QString minorToText(std::optional<int64_t> minor, int digits);
QString originalText(const QuickState& state, const QString& key, QuickField field);
QString textOf(const QuickState& state, const QString& key, QuickField field);
FieldTexts textsOf(const QuickState& state, const QString& key);
bool isChanged(const QuickState& state, const QString& key, QuickField field);
std::optional<RowLevels> rowLevels(const QuickState& state, const QString& key);
std::vector<QuickField> visibleFields(bool showCost, bool hasLevels, bool inventory, bool isNew = false);

// ---- Dirty rows and checks --------------------------------------------------------------

bool isBlankNew(const QuickState& state, const QString& key);
QList<QString> dirtyKeys(const QuickState& state);
bool hasUnsaved(const QuickState& state);
std::optional<RowChange> rowChange(const QuickState& state, const QString& key, const CheckContext& check);

using BarcodeOwners = QHash<QString, QList<QString>>;
BarcodeOwners barcodeOwners(const QuickState& state);
// In the order name, sell, cost, barcode, count.
std::vector<RowIssue> rowIssues(
    const QuickState& state, const QString& key, const CheckContext& check, const BarcodeOwners& owners);

// A typed count as a number: none for an empty text, NaN for anything but plain decimal
// digits with at most one point (a comma or the Arabic decimal separator counts as the point;
// blanks are ignored; local digits are read as ASCII). Too many digits give infinity.
std::optional<double> parseCountNumber(const QString& text);
CountResult countedMilli(const FieldTexts& texts, const std::optional<RowLevels>& levels, bool allowsDecimals);

// Counts above this many thousandths are refused.
inline constexpr int64_t kMaxCountMilli = 99'999'999'000;

QuickCollected collect(const QuickState& state, const CheckContext& check);
QuickSummary summarize(const std::vector<RowChange>& changes);

// ---- Scanning ---------------------------------------------------------------------------

struct DuplicateRow {
    bool isNew = false;
    QString key;
    QString name;
    friend bool operator==(const DuplicateRow&, const DuplicateRow&) = default;
};
std::optional<DuplicateRow> duplicateOf(const QuickState& state, const QString& code);
std::optional<QString> rowForBarcode(const QuickState& state, const QString& code);
QuickField jumpField(const QuickState& state, const QString& key, bool inventory);
ScanRoute scanRoute(const QuickState& state, const QString& code, const std::optional<FocusedCell>& focused,
    bool inventory, bool serverAsked = false, const std::optional<QString>& serverId = std::nullopt);

} // namespace tarlex::quick_list
