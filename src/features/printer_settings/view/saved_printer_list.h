#pragma once

// The printers saved on this device, one tile each in the saved order: icon, title, role
// badges, subtitle and, where the page allows any, a menu of the printer's actions.

#include "features/printer_settings/state/printer_page.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;
class QToolButton;

namespace tarlex::printer_settings {

using PrinterCallback = std::function<void(const printing::SavedPrinter& printer)>;

struct SavedPrinterCallbacks {
    PrinterCallback select; // always given
    PrinterCallback useForReceipts;
    PrinterCallback remove;
    PrinterCallback useForKitchen;
    PrinterCallback stopKitchen;
};

// One saved printer ("printer-tile-<id>"), announced as a selectable button.
class SavedPrinterTile final : public QAbstractButton {
    Q_DISABLE_COPY_MOVE(SavedPrinterTile)

public:
    SavedPrinterTile(SavedPrinterEntry entry, const SavedPrinterCallbacks& callbacks, QWidget* parent = nullptr);

    const SavedPrinterEntry& entry() const { return m_entry; }
    // The "More options" button ("printer-more"), none without actions.
    QToolButton* moreButton() const { return m_more; }
    // The menu the button opens, made afresh: its entries carry the keys the tests look for.
    QMenu* makeMenu(QWidget* parent);
    // Runs an action as its menu entry does.
    void runAction(PrinterAction action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    SavedPrinterEntry m_entry;
    SavedPrinterCallbacks m_callbacks;
    QToolButton* m_more = nullptr;
};

QWidget* makeSavedPrinterList(
    const std::vector<SavedPrinterEntry>& entries, const SavedPrinterCallbacks& callbacks, QWidget* parent);

} // namespace tarlex::printer_settings
