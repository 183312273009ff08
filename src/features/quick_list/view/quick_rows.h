#pragma once

// What one grid row or card shows: the row view the screen builds for every shown row, the
// rows' environment, the columns per mode, the header captions, the issue and failure texts
// of the problem line, the stock now, the counted difference and the cell of each field.

#include "core/catalog/unit_text.h"
#include "features/quick_list/flow/quick_list_data.h"
#include "features/quick_list/state/quick_state.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QWidget;

namespace tarlex::quick_list {

class QuickHub;
struct QuickEnv;
struct QuickListUi;

struct QuickRowsEnv {
    QuickHub* hub = nullptr;
    bool inventory = false;
    bool showCost = false;
    std::vector<std::pair<QString, QString>> categoryNames; // id → name; "" first
    std::vector<QString> unitKeys;
    UnitText unitTexts;
    QString language = QStringLiteral("en");
    std::function<void(const QString& key, QuickField field, const QString& text)> onEdit;
    std::function<void(const QString& key)> onRemove;
};

struct QuickRowView {
    QString key;
    FieldTexts texts;
    std::optional<QuickBase> base;
    std::set<QuickField> changed;
    std::vector<RowIssue> issues;
    std::optional<QuickRowFailure> failure;
    bool hasPack = false;
    bool hasMid = false;
    std::optional<int64_t> diffMilli;
    QString unit;
    bool blink = false;

    bool isNew() const { return isNewKey(key); }
    bool isChanged() const { return !changed.empty(); }
    bool hasIssue(QuickField field) const;
    friend bool operator==(const QuickRowView&, const QuickRowView&) = default;
};

// The view of one shown row as the list stands; blink marks the row a scan found.
QuickRowView quickRowView(const QuickListUi& ui, const QString& key, const std::optional<QuickEnv>& env, bool blink);

enum class ColumnKind { cell, stockNow, diff };

struct QuickColumn {
    ColumnKind kind = ColumnKind::cell;
    std::optional<QuickField> field;
    int width = 100;
    bool expands = false;
    friend bool operator==(const QuickColumn&, const QuickColumn&) = default;
};

std::vector<QuickColumn> quickColumns(bool showCost, bool hasLevels, bool hasNewRows, bool inventory);
// The columns' widths, the marker slot and its gap, a gap after every column and the actions slot.
double quickMinTableWidth(const std::vector<QuickColumn>& columns);

QString quickHeaderLabel(const AppLocalizations& l, const QuickColumn& column, const Levels& levels);
QString quickPlainLabel(const AppLocalizations& l, QuickField field);
QString quickIssueText(const AppLocalizations& l, RowIssueCode code);
QString quickFailureText(const AppLocalizations& l, QuickSaveError error);
// The row's issue texts, then its failure's, each once, joined by " · "; none without any.
std::optional<QString> quickRowMessage(const AppLocalizations& l, const QuickRowView& row);
QString quickStockNowText(const AppLocalizations& l, const QuickRowView& row, const QuickRowsEnv& env);
// The signed difference with the unit's short name, kept left to right in any direction.
QString quickSignedDiff(const AppLocalizations& l, const QuickRowsEnv& env, const QuickRowView& row, int64_t milli);
bool quickHiddenInRow(const QuickRowsEnv& env, const QuickRowView& row, QuickField field);

// The cell of one field of one row; an existing cell of the same field is updated instead.
QWidget* quickCellFor(
    QWidget* parent, const QuickRowsEnv& env, const QuickRowView& row, QuickField field, QWidget* existing = nullptr);

} // namespace tarlex::quick_list
