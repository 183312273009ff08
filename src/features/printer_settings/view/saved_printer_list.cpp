/*
 * Shows saved printers as a column of tiles and turns clicks into callbacks.
 * makeSavedPrinterList() gives each tile its own copy of an entry and of the callbacks; a click on
 * the tile calls select, while an entry of its menu goes through runAction() to the callback for
 * that action. The tiles never change their entry, so a new selection or role appears when the
 * list is built again from new entries.
 */
#include "features/printer_settings/view/saved_printer_list.h"

#include "features/printer_settings/state/printer_visuals.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/menu_place.h"
#include "ui/printing/printer_icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

namespace saved_printer_list_detail {

QLabel* iconBox(char32_t icon, QWidget* parent)
{
    const ui::TarlexPalette& p = ui::paletteOf(parent);
    auto* label = new QLabel(ui::iconText(icon), parent);
    label->setFont(ui::iconFont(20));
    label->setFixedSize(40, 40);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(false);
    // The background is the primary colour, thinner on a light palette (0.08) than on a dark one
    // (0.18). HexArgb is needed because the plain colour name leaves out the alpha and would give
    // a solid box.
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; }")
            .arg(ui::withAlpha(p.primary, p.isLight() ? 0.08 : 0.18).name(QColor::HexArgb), p.primary.name()));
    return label;
}

} // namespace saved_printer_list_detail

SavedPrinterTile::SavedPrinterTile(SavedPrinterEntry entry, const SavedPrinterCallbacks& callbacks, QWidget* parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
    , m_callbacks(callbacks)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    // Refers to the member because the parameter has been moved from by now.
    const printing::SavedPrinter& printer = m_entry.printer;
    // The id keeps the name the same from build to build, which lets
    // PrinterSettingsScreen::setPage() find the tile again and return the focus to it.
    setObjectName(QStringLiteral("printer-tile-") + printer.id);
    // Makes the tile report a checked state, set once from the entry. nextCheckState() is empty,
    // so a click does not toggle it: the tile stays as it is until a new build says otherwise.
    setCheckable(true);
    setChecked(m_entry.selected);
    setMinimumHeight(56);
    setCursor(Qt::PointingHandCursor);
    const QString title = printing::savedPrinterTitle(l, printer);
    const QString subtitle = printing::savedPrinterSubtitle(l, printer);
    // The button's own text is not painted, as paintEvent() draws just the background and border;
    // the labels below show the title.
    setText(title);
    setAccessibleName(title + QStringLiteral(", ") + subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(saved_printer_list_detail::iconBox(printing::savedPrinterIcon(printer).codePoint, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel* titleLabel = ui::plainTextLabel(title, theme.text().titleSmall.withColor(p.foreground), this);
    titleLabel->setObjectName(QStringLiteral("printer-tile-title"));
    titleRow->addWidget(titleLabel);
    // The two badges do not exclude each other: a printer that has both roles shows both.
    if (m_entry.isReceipt) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::ok, l.printingReceiptBadge(), std::nullopt, this);
        badge->setObjectName(QStringLiteral("printer-receipt-badge"));
        titleRow->addWidget(badge);
    }
    if (m_entry.holdsKitchen) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::ok, l.printingKitchenBadge(), std::nullopt, this);
        badge->setObjectName(QStringLiteral("printer-kitchen-badge"));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QLabel* subtitleLabel = ui::plainTextLabel(subtitle, theme.text().bodySmall.withColor(p.mutedForeground), this);
    subtitleLabel->setObjectName(QStringLiteral("printer-tile-subtitle"));
    subtitleLabel->setWordWrap(true);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    // Lets clicks and hovering on a label reach the tile beneath. It has to come after the labels
    // are made, since findChildren() sees only existing ones; it searches nested children too, so
    // labels inside a badge are included.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // With no actions m_more stays null, and moreButton() returns null.
    if (!m_entry.actions.empty()) {
        m_more = new QToolButton(this);
        m_more->setObjectName(QStringLiteral("printer-more"));
        m_more->setText(ui::iconText(printing::icons::more.codePoint));
        m_more->setFont(ui::iconFont(20));
        m_more->setAutoRaise(true);
        m_more->setFixedSize(40, 40);
        m_more->setToolTip(l.printingMoreActions());
        m_more->setAccessibleName(m_more->toolTip());
        connect(m_more, &QToolButton::clicked, this, [this] {
            QMenu* menu = makeMenu(this);
            // Each click makes a new menu with the tile as parent. Without this attribute, closed
            // menus would pile up until the tile is deleted. makeMenu() does not set it, so for
            // other callers the menu lives as long as the parent they pass.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            ui::popupInside(*menu, *m_more);
        });
        row->addWidget(m_more, 0, Qt::AlignVCenter);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.select) {
            // The callback receives a reference into this tile, so the tile has to outlive the
            // call even if the click leads to a new page.
            m_callbacks.select(m_entry.printer);
        }
    });
}

QMenu* SavedPrinterTile::makeMenu(QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("printer-menu"));
    // The menu follows the order of the entry's actions and adds none of its own.
    for (const PrinterAction action : m_entry.actions) {
        QString text;
        QString key;
        // There is no default case, so compilers that check switches over enums can point out a
        // missing action. A new one needs a case here and in runAction(); without it the menu
        // entry would have neither text nor name.
        switch (action) {
        case PrinterAction::receipt:
            text = l.printingUseForReceipts();
            key = QStringLiteral("printer-use-receipt");
            break;
        case PrinterAction::kitchen:
            text = l.printingUseForKitchen();
            key = QStringLiteral("printer-use-kitchen");
            break;
        case PrinterAction::stopKitchen:
            text = l.printingStopKitchen();
            key = QStringLiteral("printer-stop-kitchen");
            break;
        case PrinterAction::remove:
            text = l.printingRemove();
            key = QStringLiteral("printer-remove");
            break;
        }
        QAction* item = menu->addAction(text);
        item->setObjectName(key);
        // The action is captured by value because the loop variable is gone when the entry is
        // triggered. With the tile as context, the connection ends when the tile does.
        connect(item, &QAction::triggered, this, [this, action] { runAction(action); });
    }
    return menu;
}

void SavedPrinterTile::runAction(PrinterAction action)
{
    // A callback that was not given makes the action do nothing. Whether the action is among the
    // entry's own is not checked here; the menu takes care of that by listing no others.
    const auto run = [this](const PrinterCallback& callback) {
        if (callback) {
            callback(m_entry.printer);
        }
    };
    switch (action) {
    case PrinterAction::receipt:
        return run(m_callbacks.useForReceipts);
    case PrinterAction::kitchen:
        return run(m_callbacks.useForKitchen);
    case PrinterAction::stopKitchen:
        return run(m_callbacks.stopKitchen);
    case PrinterAction::remove:
        return run(m_callbacks.remove);
    }
}

QSize SavedPrinterTile::sizeHint() const
{
    // Raises width and height separately to the minimum: a layout hint of 200 by 64 becomes 240 by
    // 64.
    return layout()->sizeHint().expandedTo({ 240, 56 });
}

void SavedPrinterTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen is centred on its path, so the outline is moved in by half a pixel. On a tile 300 wide
    // the path runs from 0.5 to 299.5, and a line of width 1 fills exactly the outermost pixels.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, m_entry.selected ? p.tint(p.primary, 0.08) : p.card);
    // Laid over the base fill and under the border, so a selected tile keeps its tint and outline.
    // Keyboard focus shares the hover colour, and no other focus mark is drawn here.
    if (underMouse() || hasFocus()) {
        painter.fillPath(path, theme.hoverColor());
    }
    painter.setPen(QPen(m_entry.selected ? p.primary : p.border, m_entry.selected ? 1.5 : 1));
    painter.drawPath(path);
}

QWidget* makeSavedPrinterList(
    const std::vector<SavedPrinterEntry>& entries, const SavedPrinterCallbacks& callbacks, QWidget* parent)
{
    // The parent owns the list and the list owns its tiles. As the tiles hold copies, the caller's
    // entries and callbacks may go once this returns. No entries give an empty widget, not null.
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("printer-list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const SavedPrinterEntry& entry : entries) {
        column->addWidget(new SavedPrinterTile(entry, callbacks, list));
    }
    return list;
}

} // namespace tarlex::printer_settings
