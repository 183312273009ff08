/*
 * Builds the option controls for one saved printer. Each builder takes the printer as it is now,
 * and its callbacks keep a copy of it, change one field and hand the whole printer to the save
 * function. Nothing here writes the saved value back into the controls, so the caller has to build
 * the section again from the new printer; otherwise the next change would start from the old copy
 * and bring back the old values of the other fields. An empty callback is passed down as empty
 * through every layer, since that is what disables a control.
 */
#include "features/printer_settings/face/print_options.h"

#include "features/printer_settings/state/print_options.h"
#include "ui/catalogue.h"
#include "ui/controls/switch.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/printing/printer_icons.h"
#include "ui/responsive.h"
#include "ui/settings/choice_list.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

using printing::PaperSize;
using printing::SavedPrinter;

namespace print_options_detail {

// A line one pixel high, drawn only by its background: the Window role of its palette is set to
// the border colour and auto-fill paints it. The colour is read once, when the line is made.
QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ui::paletteOf(parent).border);
    line->setPalette(palette);
    return line;
}

// Installs the layout on the widget, so it is called once per box; a widget takes only one layout.
// Without margins, nested boxes line up with their surroundings.
QVBoxLayout* column(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The theme and the reading direction are taken from the parent at the time of the call, so the
// parent must already sit where it inherits the right ones.
QLabel* hintLabel(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    label->setAlignment(ui::startAlignment(parent->layoutDirection()) | Qt::AlignTop);
    return label;
}

QToolButton* stepButton(char32_t icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(ui::iconText(icon));
    button->setFont(ui::iconFont(18));
    button->setFixedSize(40, 40);
    button->setToolTip(tip);
    // The button's text is an icon glyph that says nothing when read aloud, so the tip also serves
    // as the accessible name.
    button->setAccessibleName(tip);
    return button;
}

} // namespace print_options_detail

using print_options_detail::column;
using print_options_detail::divider;
using print_options_detail::hintLabel;

QWidget* makePrinterTexts(const QString& title, const QString& hint, QWidget* parent)
{
    auto* box = new QWidget(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QVBoxLayout* layout = column(box, 2);
    QLabel* titleLabel = ui::plainTextLabel(title, theme.text().bodyMedium.withColor(theme.palette().foreground), box);
    titleLabel->setObjectName(QStringLiteral("printer-texts-title"));
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(ui::startAlignment(parent->layoutDirection()) | Qt::AlignTop);
    layout->addWidget(titleLabel);
    // An empty hint gets no label at all; an empty label would still take up a line and the
    // spacing.
    if (!hint.isEmpty()) {
        QLabel* hintText = hintLabel(hint, box);
        hintText->setObjectName(QStringLiteral("printer-texts-hint"));
        layout->addWidget(hintText);
    }
    return box;
}

// Builds a button whose face is made of child widgets: its own painting is empty, so the texts and
// the switch are all that is seen. The value is fixed for the life of the row.
PrinterSwitchRow::PrinterSwitchRow(
    const QString& title, const QString& hint, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    setMinimumHeight(48);
    // The line has the keys for its switch: the ring around the line tells where they are.
    ui::setFocusRingShape(*this, ui::RingBase::rounded(8));
    // This text is never painted; it gives the row its accessible name. Title "Cut" with hint
    // "After each receipt" reads as "Cut, After each receipt".
    setText(hint.isEmpty() ? title : title + QStringLiteral(", ") + hint);
    setAccessibleName(text());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    QWidget* texts = makePrinterTexts(title, hint, this);
    // Clicks on the texts fall through to the row, which is the button. Without this the labels
    // would lie between the pointer and the row.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(texts, 1);
    m_switch = new ui::KSwitch(this);
    m_switch->setChecked(value);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // An empty callback means read-only: row and switch are both disabled and nothing is
    // connected.
    const bool enabled = static_cast<bool>(onChanged);
    setEnabled(enabled);
    m_switch->setEnabled(enabled);
    if (enabled) {
        setCursor(Qt::PointingHandCursor);
        // Asks for the opposite of the value the row was built with, not of what the switch shows
        // now. A row built with false asks for true on a click, and again for true on a second
        // click if it has not been replaced by then.
        auto toggle = [this, onChanged] { onChanged(!m_value); };
        connect(this, &QAbstractButton::clicked, this, toggle);
        // The switch takes its own clicks, so they do not reach the row and need a connection of
        // their own. One click therefore asks once, wherever it lands.
        connect(m_switch, &QAbstractButton::clicked, this, toggle);
    }
}

QSize PrinterSwitchRow::sizeHint() const
{
    // The layout decides the size, but never below 200 by 48: a layout of 150 by 40 gives 200 by
    // 48, one of 320 by 60 stays as it is.
    return layout()->sizeHint().expandedTo({ 200, 48 });
}

// Each option is a pair of key and label: the label is shown, the key is what the callback
// receives. When current is none or matches no key, no pill is selected.
QWidget* makeSegmentedChoice(const std::vector<std::pair<QString, QString>>& options,
    const std::optional<QString>& current, std::function<void(const QString& key)> onChosen, const QString& keyPrefix,
    QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const auto& [key, label] : options) {
        std::function<void()> tap;
        // An empty callback must stay empty for the pill. Wrapped in a lambda it would look like a
        // usable one, and calling it would throw.
        if (onChosen) {
            tap = [onChosen, key] { onChosen(key); };
        }
        ui::KChoicePill* pill = ui::makeSelectPill(current == key, tap, label, box);
        // The prefix and key name each pill apart, for example "printer-feed-" and "4" give
        // "printer-feed-4".
        pill->setObjectName(keyPrefix + key);
        wrap->addWidget(pill);
    }
    return box;
}

// The papers on offer depend on escPos and a4. They pass through the segmented choice as their
// wire strings and are turned back into a PaperSize on a tap.
QWidget* makePaperPicker(
    PaperSize paper, bool escPos, bool a4, std::function<void(PaperSize)> onChanged, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("printer-paper"));
    QVBoxLayout* layout = column(box, 8);
    std::vector<std::pair<QString, QString>> options;
    for (const PaperSize offered : offeredPapers(escPos, a4)) {
        options.emplace_back(printing::paperSizeWire(offered), paperLabel(l, offered));
    }
    std::function<void(const QString&)> chosen;
    if (onChanged) {
        chosen = [onChanged](const QString& wire) {
            // A string that names no paper size is dropped without a call. The keys come from
            // paperSizeWire, so this is only the far end of that round trip.
            if (const std::optional<PaperSize> size = printing::paperSizeFromWire(wire)) {
                onChanged(*size);
            }
        };
    }
    layout->addWidget(
        makeSegmentedChoice(options, printing::paperSizeWire(paper), chosen, QStringLiteral("printer-paper-"), box));
    // The hint describes the paper selected now, not the one tapped; a new one appears when the
    // picker is built again.
    QLabel* hint = hintLabel(paperHint(l, paper, escPos, a4), box);
    hint->setObjectName(QStringLiteral("printer-paper-hint"));
    layout->addWidget(hint);
    return box;
}

// Cutting and feed can be set only for a printer that cuts by command. For others the section
// shrinks to one disabled switch with a note about the driver.
QWidget* makeCutOptions(const SavedPrinter& printer, const SavePrinter& save, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("printer-cut-options"));
    QVBoxLayout* layout = column(box, 8);
    const bool byCommand = cutsByCommand(printer);
    std::function<void(bool)> onCut;
    if (byCommand && save) {
        // Holds copies of the save function and the printer, because the callback runs long after
        // this call has returned and its references may be gone.
        onCut = [save, printer](bool on) { save(printer.copyWith({ .cutAfterPrint = on })); };
    }
    // Without cutting by command the switch shows off even if cutAfterPrint is stored as true.
    // Only the display differs; the stored field is left alone.
    auto* cut = new PrinterSwitchRow(l.printingCutTitle(), byCommand ? l.printingCutHint() : l.printingCutDriverNote(),
        byCommand && printer.cutAfterPrint, onCut, box);
    cut->setObjectName(QStringLiteral("printer-cut"));
    layout->addWidget(cut);
    if (!byCommand) {
        return box;
    }
    layout->addWidget(divider(box));
    layout->addWidget(makePrinterTexts(l.printingFeedTitle(), l.printingFeedHint(), box));
    // The keys are the numbers of lines themselves, so toInt below always reads a valid number. A
    // stored count outside these three, such as 3, leaves every pill unselected.
    const std::vector<std::pair<QString, QString>> feeds { { QStringLiteral("2"), l.printingFeedShort() },
        { QStringLiteral("4"), l.printingFeedNormal() }, { QStringLiteral("8"), l.printingFeedLong() } };
    std::function<void(const QString&)> chosen;
    if (save) {
        chosen = [save, printer](const QString& lines) { save(printer.copyWith({ .feedLines = lines.toInt() })); };
    }
    layout->addWidget(
        makeSegmentedChoice(feeds, QString::number(printer.feedLines), chosen, QStringLiteral("printer-feed-"), box));
    return box;
}

// Shows one number and offers its two neighbours. The value is captured when the control is built,
// so each press asks for that value minus or plus one, and the label changes only with a new
// stepper.
CopiesStepper::CopiesStepper(
    int value, const QString& lessTip, const QString& moreTip, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("printer-copies"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_less = print_options_detail::stepButton(printing::icons::minus.codePoint, lessTip, this);
    m_less->setObjectName(QStringLiteral("printer-copies-less"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    m_value = ui::plainTextLabel(
        QString::number(value), theme.text().titleSmall.withColor(theme.palette().foreground), this);
    m_value->setObjectName(QStringLiteral("printer-copies-value"));
    m_value->setAlignment(Qt::AlignCenter);
    // Digits differ in width; the minimum keeps the plus button from moving when the number
    // changes.
    m_value->setMinimumWidth(28);
    m_more = print_options_detail::stepButton(printing::icons::plus.codePoint, moreTip, this);
    m_more->setObjectName(QStringLiteral("printer-copies-more"));
    row->addWidget(m_less);
    row->addWidget(m_value);
    row->addWidget(m_more);
    // At an end of the range the button is disabled, which keeps the requested value inside it:
    // within 1 to 3, a value of 1 can only go up, 3 can only go down, and 2 goes both ways.
    m_less->setEnabled(onChanged && value > kMinCopies);
    m_more->setEnabled(onChanged && value < kMaxCopies);
    if (onChanged) {
        connect(m_less, &QToolButton::clicked, this, [onChanged, value] { onChanged(value - 1); });
        connect(m_more, &QToolButton::clicked, this, [onChanged, value] { onChanged(value + 1); });
    }
}

QWidget* makeSaleOptions(
    const SavedPrinter& printer, bool canOpenDrawer, const SavePrinter& save, bool storeHasLogo, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("printer-sale-options"));
    QVBoxLayout* layout = column(box, 8);
    // Turns a change of one field into a switch callback. The outer lambda may hold references
    // because it is used only during this call; the one it returns outlives the call and so copies
    // the save function and the printer. Without a save function it returns an empty callback,
    // which disables the row.
    auto saving = [&save, &printer](auto change) -> std::function<void(bool)> {
        if (!save) {
            return {};
        }
        return [save, printer, change](bool on) { save(change(printer, on)); };
    };
    auto* autoPrint = new PrinterSwitchRow(l.printingAutoPrint(), l.printingAutoPrintHint(), printer.autoPrint,
        saving([](const SavedPrinter& p, bool on) { return p.copyWith({ .autoPrint = on }); }), box);
    autoPrint->setObjectName(QStringLiteral("printer-auto-print"));
    layout->addWidget(autoPrint);
    // The logo row brings its own divider, so leaving it out does not leave two lines in a row.
    if (storeHasLogo) {
        layout->addWidget(divider(box));
        auto* logo = new PrinterSwitchRow(l.printingLogoTitle(), l.printingLogoHint(), printer.printLogo,
            saving([](const SavedPrinter& p, bool on) { return p.copyWith({ .printLogo = on }); }), box);
        logo->setObjectName(QStringLiteral("printer-logo"));
        layout->addWidget(logo);
    }
    layout->addWidget(divider(box));
    auto* copies = new QWidget(box);
    auto* copiesRow = new QHBoxLayout(copies);
    copiesRow->setContentsMargins(0, 4, 0, 4);
    copiesRow->setSpacing(12);
    copiesRow->addWidget(makePrinterTexts(l.printingCopies(), l.printingCopiesHint(), copies), 1);
    // Built by hand because saving() makes callbacks for a bool and the copies need an int.
    std::function<void(int)> onCopies;
    if (save) {
        onCopies = [save, printer](int value) { save(printer.copyWith({ .copies = value })); };
    }
    copiesRow->addWidget(
        new CopiesStepper(printer.copies, l.printingCopiesLess(), l.printingCopiesMore(), onCopies, copies));
    layout->addWidget(copies);
    layout->addWidget(divider(box));
    // The callback stays empty when the printer cannot open a drawer, even if saving is possible.
    // The row is then disabled, shows off whatever is stored, and its hint gives the reason.
    std::function<void(bool)> onDrawer;
    if (canOpenDrawer) {
        onDrawer = saving([](const SavedPrinter& p, bool on) { return p.copyWith({ .openDrawer = on }); });
    }
    auto* drawer = new PrinterSwitchRow(l.printingDrawer(),
        canOpenDrawer ? l.printingDrawerHint() : l.printingDrawerNeedsReceiptPrinter(),
        canOpenDrawer && printer.openDrawer, onDrawer, box);
    drawer->setObjectName(QStringLiteral("printer-drawer"));
    layout->addWidget(drawer);
    return box;
}

QComboBox* makePrintLanguagePicker(const std::optional<QString>& locale, const QString& storeLanguage,
    std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("printer-language"));
    const std::vector<LanguageEntry> entries = printLanguageEntries(ui::catalogueOf(parent), storeLanguage);
    // Index 0 is the entry for the store's language. It is the answer when no locale is set, and
    // it also serves below as the sign that no entry matched.
    int current = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        box->addItem(entries[i].text, entries[i].code);
        // Entries with an empty code are never matched, so an empty locale also falls to the first
        // entry.
        if (locale && !entries[i].code.isEmpty() && *locale == entries[i].code) {
            current = static_cast<int>(i);
        }
    }
    if (locale && current == 0 && !locale->isEmpty()) {
        // A code without a name of its own shows as the code.
        box->addItem(*locale, *locale);
        // The added item is the last one: with five entries at 0 to 4, an unlisted code goes to 5
        // and is selected there. The printer's own setting thus stays visible instead of looking
        // like the store's language.
        current = box->count() - 1;
    }
    box->setCurrentIndex(current);
    box->setEnabled(static_cast<bool>(onChanged));
    if (onChanged) {
        // The activated signal comes only from the user's choice, not from setCurrentIndex, so
        // building the box saves nothing. It also comes when the present entry is chosen again,
        // and the callback then gets the same code.
        QObject::connect(box, &QComboBox::activated, box, [box, onChanged](int index) {
            const QString code = box->itemData(index).toString();
            // An empty code stands for the store's language and is handed on as none, not as an
            // empty string.
            onChanged(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        });
    }
    return box;
}

} // namespace tarlex::printer_settings
