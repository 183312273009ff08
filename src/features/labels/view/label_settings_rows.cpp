/*
 * Builds the small rows that the label settings cards are made of, each from the settings values
 * it is handed. The rows keep no settings: a tap or a switch goes out through a callback, and the
 * new value appears when the screen makes the row again. Texts, fonts and colours come from the
 * catalogue and theme found through the parent, so a parent must be given.
 */
#include "features/labels/view/label_settings_rows.h"

#include "features/printer_settings/state/printer_visuals.h"
#include "ui/catalogue.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/printing/printer_icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::labels {

// Aligns to the leading edge of the parent's layout direction, so the text starts on the right in
// a right-to-left language. Without a parent, the label's own direction decides.
void startAlign(QLabel* label, const QWidget* parent)
{
    label->setAlignment(
        ui::startAlignment(parent ? parent->layoutDirection() : label->layoutDirection()) | Qt::AlignVCenter);
}

// Each entry carries a function that returns a copy of the content with one flag changed. It works
// on the content passed to it later, not on the one used here for the shown values, so flags
// changed in between are kept.
std::vector<LabelContentRow> labelContentRows(const AppLocalizations& l, const LabelContent& content)
{
    return {
        { QStringLiteral("name"), l.labelsContentName(), QString(), content.name,
            [](const LabelContent& c, bool on) { return c.copyWith({ .name = on }); } },
        { QStringLiteral("price"), l.catalogItemTilePrice(), QString(), content.price,
            [](const LabelContent& c, bool on) { return c.copyWith({ .price = on }); } },
        { QStringLiteral("barcode"), l.labelsContentBarcode(), QString(), content.barcode,
            [](const LabelContent& c, bool on) { return c.copyWith({ .barcode = on }); } },
        { QStringLiteral("store"), l.labelsContentStore(), QString(), content.store,
            [](const LabelContent& c, bool on) { return c.copyWith({ .store = on }); } },
        { QStringLiteral("pack"), l.labelsContentPack(), QString(), content.pack,
            [](const LabelContent& c, bool on) { return c.copyWith({ .pack = on }); } },
        { QStringLiteral("expiry"), l.labelsContentExpiry(), l.labelsContentExpiryHint(), content.expiry,
            [](const LabelContent& c, bool on) { return c.copyWith({ .expiry = on }); } },
    };
}

QLabel* labelHint(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    startAlign(label, parent);
    return label;
}

QWidget* labelSwitchRow(const QString& key, const QString& title, const QString& hint, bool value,
    std::function<void(bool)> onChanged, QWidget* parent)
{
    auto* row = new ui::SettingSwitchRow(title, hint, value, std::move(onChanged), parent);
    row->setObjectName(key);
    row->setMinimumHeight(56);
    return row;
}

// Three cases are told apart: a saved printer shows its own icon, name and subtitle; a missing one
// that is needed shows the "off" icon and a text saying so; otherwise the system's printing stands
// in.
QWidget* printerLine(const LabelSettings& settings, bool needed, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    char32_t icon = printing::icons::off.codePoint;
    QString name;
    QString subtitle;
    if (settings.printer) {
        icon = printing::savedPrinterIcon(*settings.printer).codePoint;
        name = printing::savedPrinterTitle(l, *settings.printer);
        subtitle = printing::savedPrinterSubtitle(l, *settings.printer);
    } else if (needed) {
        name = l.labelsPrinterNone();
    } else {
        icon = printing::icons::systemPrinter.codePoint;
        name = l.printingModeSystem();
    }
    auto* glyph = new QLabel(ui::iconText(icon), line);
    glyph->setFont(ui::iconFont(22));
    row->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = ui::plainTextLabel(name, theme.text().bodyLarge, line);
    title->setObjectName(QStringLiteral("label-printer-name"));
    startAlign(title, line);
    texts->addWidget(title);
    // An empty subtitle gets no label, which would otherwise add a blank line and its spacing.
    if (!subtitle.isEmpty())
        texts->addWidget(labelHint(subtitle, line));
    row->addLayout(texts, 1);
    return line;
}

// A row is built for one fixed state: selection and enabling are not updated afterwards, so a
// change needs a new row. The tap callback must not be empty, because it is called without a
// check.
LabelLanguageRow::LabelLanguageRow(const QString& title, const QString& hint, bool selected, bool enabled,
    std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    setAccessibleName(title);
    // Checkable so that the selection is exposed as the button's checked state. A click does not
    // flip it, since nextCheckState does nothing; the mark moves once the stored language has
    // changed.
    setCheckable(true);
    setChecked(selected);
    setEnabled(enabled);
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    ui::TarlexTextStyle style = theme.text().bodyLarge;
    QLabel* label = ui::plainTextLabel(title, style, this);
    QFont font = label->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    startAlign(label, this);
    texts->addWidget(label);
    texts->addWidget(labelHint(hint, this));
    row->addLayout(texts, 1);
    if (selected) {
        m_check = new QLabel(ui::iconText(ui::icons::check.codePoint), this);
        m_check->setFont(ui::iconFont(18));
        row->addWidget(m_check);
    }
    // A disabled button emits no clicks, and the effect dims the whole row including its child
    // labels.
    if (!enabled) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.45);
        setGraphicsEffect(fade);
    }
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

// Asks the layout, so the height follows the title and a wrapped hint, but never drops below the
// 48 pixels of the minimum height.
QSize LabelLanguageRow::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QSize(0, 48));
}

// Replaces the button's own drawing: the child labels paint themselves, so an unselected row needs
// nothing and a selected one just a rounded tint behind them.
void LabelLanguageRow::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    QColor tint = ui::themeOf(this).palette().accent;
    tint.setAlphaF(0.08);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace tarlex::labels
