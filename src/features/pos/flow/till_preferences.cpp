/*
 * Flips two saved till settings: whether products are hidden in the till design, and whether the
 * receipt printer prints by itself. Both methods start from the stored value and write back its
 * opposite, so no copy is kept here that could grow stale. An exception from a save is logged and
 * shown as an error notice.
 */
#include "features/pos/flow/till_preferences.h"

#include "features/pos/flow/till_context.h"

#include <QLoggingCategory>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillPreferences, "tarlex.pos.screen")

} // namespace

TillPreferences::TillPreferences(TillContext& till)
    : m_till(till)
{
}

void TillPreferences::toggleHideItems()
{
    const PosDesign design = m_till.ports().pos.design();
    PosDesignChange change;
    change.hideItems = !design.hideItems;
    try {
        m_till.ports().pos.saveDesign(design.copyWith(change));
    } catch (const std::exception& error) {
        qCWarning(lcTillPreferences) << "till design not saved:" << error.what();
        m_till.snack(m_till.texts().commonErrorGeneric(), std::nullopt, ui::NoticeKind::error);
    }
}

void TillPreferences::toggleAutoPrint()
{
    std::optional<bool> nowOn;
    try {
        using printing::PrinterSettings;
        using printing::SavedPrinter;
        // The flip works on the settings handed to the updater, not on an earlier read. Without a
        // receipt printer they go back unchanged.
        const PrinterSettings after = m_till.ports().updatePrinterSettings([](PrinterSettings settings) {
            const std::optional<SavedPrinter> receipt = settings.receiptPrinter();
            if (!receipt)
                return settings;
            SavedPrinter::Changes change;
            change.autoPrint = !receipt->autoPrint;
            return settings.upsert(receipt->copyWith(change));
        });
        if (const std::optional<SavedPrinter> receipt = after.receiptPrinter())
            nowOn = receipt->autoPrint;
    } catch (const std::exception& error) {
        qCWarning(lcTillPreferences) << "printer settings not saved:" << error.what();
        m_till.snack(m_till.texts().commonErrorGeneric(), std::nullopt, ui::NoticeKind::error);
        return;
    }
    // Empty when there is no receipt printer, so no notice announces a switch that did not happen.
    if (!nowOn || !m_till.mounted())
        return;
    const AppLocalizations l = m_till.texts();
    m_till.snack(*nowOn ? l.posAutoPrintOn() : l.posAutoPrintOff());
}

} // namespace tarlex::pos
