// The quick list screen's scanning and cell navigation: codes from a keyboard-wedge scanner,
// the camera or the search field become rows of the list (the scanner's keystrokes are taken
// back out of the focused cell or the search field first), and the keyboard moves from cell to
// cell like in a spreadsheet.

#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "core/state/provider_container.h"
#include "features/catalog/face/catalog_bits.h"
#include "features/quick_list/state/quick_list_controller.h"
#include "features/quick_list/view/quick_list_screen.h"
#include "features/quick_list/view/quick_row_list.h"
#include "platform/scanner/camera/camera_scan.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/controls/text_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace tarlex::quick_list {

namespace {

// Needs at least four characters, all of them 0 to 9: "6291" is a code, "629" and "62a91" are not.
// Other digit shapes must be converted before the call.
bool isCode(const QString& digits)
{
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,}")));
    return code.match(digits).hasMatch();
}

} // namespace

// Saves two texts for onBurstScan(): the hub keeps that of the focused edit, and m_burstSearch
// that of the search field if it has the keyboard. The reset drops a value left from an earlier
// burst.
void QuickListScreen::onBurstStart()
{
    m_hub->burstStart();
    if (m_search && m_search->lineEdit()->hasFocus())
        m_burstSearch = m_search->lineEdit()->text();
    else
        m_burstSearch.reset();
}

// The search field is restored before finishScan(). When that field is also the hub's edit, the
// hub then finds the old text in place and does not set or select it again. std::exchange uses the
// saved text up, so it serves one scan.
void QuickListScreen::onBurstScan(const QString& code)
{
    m_debounce->stop();
    const std::optional<QString> saved = std::exchange(m_burstSearch, std::nullopt);
    if (saved && m_search && m_search->lineEdit()->text() != *saved) {
        m_search->lineEdit()->setText(*saved);
        m_debounce->stop(); // putting the text back starts no search either
    }
    onScan(code, m_hub->finishScan());
}

// The controller decides what the code means and answers through the callback, which may find the
// screen gone, hence the QPointer. An empty result ends the scan without a notice or a focus move.
void QuickListScreen::onScan(const QString& code, const std::optional<FocusedCell>& focused)
{
    QPointer<QuickListScreen> self(this);
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    ctrl().scan(code, focused, [self, notices](std::optional<QuickScanResult> result) {
        if (!self || !result)
            return;
        // A row hidden by the changed-only filter could not be revealed or focused, so the filter
        // is dropped first.
        if (self->m_container.read(quickListProvider).onlyChanged
            && !self->m_container.read(quickListProvider).visibleKeys().contains(result->key))
            self->ctrl().setOnlyChanged(false);
        const QuickScanResult found = *result;
        // Waits for the next event loop turn, so rows changed by the scan or the filter can reach
        // the list before it scrolls.
        QTimer::singleShot(0, self, [self, notices, found] {
            if (!self)
                return;
            const AppLocalizations l = ui::catalogueOf(self);
            switch (found.kind) {
            case ScanRouteKind::newRow:
                if (notices)
                    notices->show(l.quickListScannedNew(), ui::NoticeKind::info);
                if (self->m_list)
                    self->m_list->scrollToStart();
                break;
            case ScanRouteKind::jump: {
                self->reveal(found.key);
                const QString name
                    = textOf(*self->m_container.read(quickListProvider).quick, found.key, QuickField::name);
                if (notices)
                    notices->show(l.quickListAlreadyExists(name), ui::NoticeKind::info);
                self->blink(found.key);
                break;
            }
            case ScanRouteKind::assign:
                self->reveal(found.key);
                return; // the focus stays where it was
            case ScanRouteKind::lookup:
                return;
            }
            // Reached by newRow and jump only: they put the keyboard in the field the scan named.
            self->m_hub->focus(found.key, found.field);
        });
    });
}

// The camera types nothing into the page, so no text has to be restored and the code is passed on
// without a focused cell.
void QuickListScreen::scanWithCamera()
{
    QPointer<QuickListScreen> self(this);
    const AppLocalizations l = ui::catalogueOf(this);
    const scanner::CameraScanStrings strings = catalog::catalogCameraStrings(l);
    scanner::scanWithCamera(
        this, m_container.read(scanner::cameraScanServicesProvider), strings, [self](std::optional<QString> code) {
            if (self && code)
                self->onScan(*code, std::nullopt);
        });
}

void QuickListScreen::onSearchSubmitted(const QString& text)
{
    const QString digits = latinizeBarcodeDigits(jsTrim(text));
    m_debounce->stop();
    if (isCode(digits)) {
        // A code typed or scanned into the search field is a scan, not a search.
        if (m_search)
            m_search->lineEdit()->clear();
        // clear() can start the delayed search again, so the timer is stopped a second time.
        m_debounce->stop();
        ctrl().setQuery(QString());
        onScan(digits, std::nullopt);
        return;
    }
    ctrl().setQuery(text);
}

// One key blinks at a time: a second call moves the mark to the new row and starts the 1800 ms
// anew.
void QuickListScreen::blink(const QString& key)
{
    m_blinkTimer->stop();
    m_blink = key;
    refresh();
    m_blinkTimer->start();
}

// Gives the columns the keys walk through, for the whole grid rather than one row. In count mode
// name, barcode and sell are always listed, and focusable() then passes over them in rows that do
// not show them.
std::vector<QuickField> QuickListScreen::navFields(const QuickListUi& ui) const
{
    const std::optional<QuickEnv>& env = ctrl().env();
    if (!ui.inventory)
        return visibleFields(env && env->showCost, ui.hasLevels, false);
    std::vector<QuickField> fields { QuickField::name, QuickField::barcode, QuickField::sell };
    if (ui.hasLevels) {
        fields.push_back(QuickField::countPack);
        fields.push_back(QuickField::countMid);
    }
    fields.push_back(QuickField::count);
    return fields;
}

// A column can be shown while one row has nothing to edit in it: the pack count needs levels, the
// middle count also a midQty of at least 1.
bool QuickListScreen::focusable(const QuickListUi& ui, const QString& key, QuickField field) const
{
    const std::optional<QuickEnv>& env = ctrl().env();
    const std::vector<QuickField> fields
        = visibleFields(env && env->showCost, ui.hasLevels, ui.inventory, isNewKey(key));
    if (std::find(fields.begin(), fields.end(), field) == fields.end())
        return false;
    if (field != QuickField::countPack && field != QuickField::countMid)
        return true;
    const std::optional<RowLevels> levels = rowLevels(*ui.quick, key);
    if (!levels)
        return false;
    return field == QuickField::countPack || levels->midQty >= 1;
}

void QuickListScreen::onNav(const QString& key, QuickField field, NavKey nav)
{
    if (!ctrl().env())
        return;
    const QuickListUi& ui = m_container.read(quickListProvider);
    const QList<QString> rows = ui.visibleKeys();
    const std::vector<QuickField> fields = navFields(ui);
    const qsizetype r0 = rows.indexOf(key);
    const auto c0 = std::find(fields.begin(), fields.end(), field);
    if (r0 < 0 || c0 == fields.end())
        return;
    const int columns = int(fields.size());
    const int last = int(rows.size()) - 1;
    // One step from (c, r) by the key; none past the first or last row.
    const auto step = [&](int c, int r) -> std::optional<std::pair<int, int>> {
        switch (nav) {
        case NavKey::enter:
        case NavKey::arrowDown:
            return r < last ? std::optional(std::pair { c, r + 1 }) : std::nullopt;
        case NavKey::shiftEnter:
        case NavKey::arrowUp:
            return r > 0 ? std::optional(std::pair { c, r - 1 }) : std::nullopt;
        case NavKey::next:
            if (c + 1 < columns)
                return std::pair { c + 1, r };
            return r < last ? std::optional(std::pair { 0, r + 1 }) : std::nullopt;
        case NavKey::prev:
            if (c > 0)
                return std::pair { c - 1, r };
            return r > 0 ? std::optional(std::pair { columns - 1, r - 1 }) : std::nullopt;
        }
        return std::nullopt;
    };
    // Each pass goes on in the same direction until a cell can take the focus. With 3 columns and
    // 2 rows, next goes from (2, 0) to (0, 1), and from (2, 1) nowhere, so the loop ends and the
    // focus stays.
    std::optional<std::pair<int, int>> candidate = step(int(c0 - fields.begin()), int(r0));
    while (candidate && !focusable(ui, rows.at(candidate->second), fields[size_t(candidate->first)]))
        candidate = step(candidate->first, candidate->second);
    if (candidate)
        gotoCell(rows.at(candidate->second), fields[size_t(candidate->first)]);
}

void QuickListScreen::gotoCell(const QString& key, QuickField field)
{
    reveal(key);
    m_hub->focus(key, field);
}

void QuickListScreen::reveal(const QString& key)
{
    if (m_list)
        m_list->reveal(key);
}

} // namespace tarlex::quick_list
