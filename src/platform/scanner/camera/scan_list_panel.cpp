/*
 * Lays out the scanned lines as a panel with a heading, a scrolling list and a confirm button, or
 * a hint when there are no lines. The constructor builds everything from the ScanListInput, and
 * lineTile() makes one row per line. Buttons only call the input's callbacks, the row buttons with
 * the code of their line; nothing here changes a quantity or removes a line itself. The lines
 * appear in the order given, so the caller decides the sorting.
 */
#include "platform/scanner/camera/scan_list_panel.h"

#include "platform/scanner/camera/camera_widgets.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::scanner {

namespace {

// A line without a preview is not unknown: only a preview that says not found makes it so.
bool lineUnknown(const ScanLine& line)
{
    return line.preview && !line.preview->found;
}

// Does not look at found, so callers test lineUnknown() first.
bool hasTitle(const ScanLine& line)
{
    return line.preview && line.preview->title;
}

// A line tile read as one element, painted with the highlight of the last accepted code.
class LineTile final : public QWidget {
public:
    LineTile(bool highlighted, QColor highlight, QWidget* parent)
        : QWidget(parent)
        , m_highlighted(highlighted)
        , m_highlight(std::move(highlight))
    {
    }
    bool highlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without the highlight nothing is painted and the surface of the list shows through.
        if (!m_highlighted)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), m_highlight);
    }

private:
    bool m_highlighted;
    QColor m_highlight;
};

QLabel* panelText(const QString& text, const QColor& color, int size, int weight, QWidget* parent)
{
    return makeCameraText(text, color, size, weight, parent);
}

} // namespace

// Follows the same order as the visible title: unknown first, then the product title, then the
// bare code. An unknown line is read with its code, as several such lines would otherwise sound
// alike.
QString scanLineSpokenName(const ScanLine& line, const QString& unknown)
{
    if (lineUnknown(line))
        return unknown + QLatin1Char(' ') + line.code;
    if (hasTitle(line))
        return *line.preview->title;
    return line.code;
}

ScanListPanel::ScanListPanel(ScanListInput input, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
{
    setObjectName(QStringLiteral("scanner-list"));
    // Counts pieces, not lines: quantities 3 and 1 give 4, and lines of unknown products count
    // too. The badge and the confirm button both show this sum, so it must be ready before they
    // are built.
    for (const ScanLine& line : m_input.lines)
        m_total += line.quantity;
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    // The page around is black; the list keeps the ambient surface.
    QPalette surface = this->palette();
    surface.setColor(QPalette::Window, palette.card);
    // Window and Base both get the card colour, so a child filling itself with either role blends
    // in. Children inherit this palette unless they set their own.
    surface.setColor(QPalette::Base, palette.card);
    surface.setColor(QPalette::WindowText, palette.foreground);
    setPalette(surface);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, m_input.atSide ? 16 : 20, 16, 16);
    column->setSpacing(12);

    auto* heading = new QHBoxLayout;
    QLabel* title = panelText(l.scannerListTitle(), palette.foreground, 18, 600, this);
    title->setObjectName(QStringLiteral("scanner-list-title"));
    title->setAccessibleName(l.scannerListTitle());
    heading->addWidget(title);
    if (!m_input.lines.empty()) {
        QLabel* badge = panelText(QString::number(m_total), palette.successForeground, 13, 700, this);
        badge->setObjectName(QStringLiteral("scanner-list-count"));
        badge->setLayoutDirection(Qt::LeftToRight);
        badge->setContentsMargins(8, 2, 8, 2);
        // A label does not paint its Window colour by itself; without this the tint set below
        // would not show.
        badge->setAutoFillBackground(true);
        QPalette tinted = badge->palette();
        tinted.setColor(QPalette::Window, ui::withAlpha(palette.success, 0.16));
        tinted.setColor(QPalette::WindowText, palette.success.darker(130));
        badge->setPalette(tinted);
        heading->addWidget(badge);
    }
    heading->addStretch(1);
    column->addLayout(heading);

    if (m_input.lines.empty()) {
        auto* empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("scanner-list-empty"));
        auto* stack = new QVBoxLayout(empty);
        stack->setAlignment(Qt::AlignCenter);
        QLabel* icon = panelText(QString(), palette.mutedForeground, 40, 400, empty);
        const char32_t glyph = camera_icons::scanBarcode;
        // Built from a full code point, because an icon above U+FFFF takes two QChars.
        icon->setText(QString::fromUcs4(&glyph, 1));
        icon->setFont(ui::iconFont(40));
        icon->setAlignment(Qt::AlignCenter);
        stack->addWidget(icon);
        QLabel* hint = panelText(l.scannerHintMany(), palette.mutedForeground, 14, 400, empty);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        stack->addWidget(hint);
        // Typing a code is offered here only while the camera runs or starts; in any other status
        // the empty list shows just the icon and the hint.
        const bool live = m_input.status == CameraStatus::running || m_input.status == CameraStatus::starting;
        if (live) {
            auto* type = new ui::AppButton({ .label = l.scannerTypeCode(),
                                               .onPressed = m_input.typeCode,
                                               .variant = ui::AppButtonVariant::secondary },
                empty);
            type->setObjectName(QStringLiteral("scanner-list-type-code"));
            stack->addWidget(type, 0, Qt::AlignHCenter);
        }
        column->addWidget(empty, 1);
        // An empty list ends here, with neither a scroll area nor a confirm button.
        return;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport, which matters because the horizontal scroll bar
    // is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(true);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (size_t i = 0; i < m_input.lines.size(); ++i) {
        // Dividers go between rows only: three lines get two.
        if (i > 0) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setFixedHeight(1);
            QPalette p = divider->palette();
            // A plain line frame is drawn in the WindowText colour, so the border colour goes
            // there.
            p.setColor(QPalette::WindowText, palette.border);
            divider->setPalette(p);
            rows->addWidget(divider);
        }
        rows->addWidget(lineTile(m_input.lines[i], list));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Added to the column and not to the list, so it stays in view while the rows scroll.
    auto* ok = new ui::AppButton({ .label = l.scannerAddCount(m_total),
                                     .onPressed = m_input.confirm,
                                     .variant = ui::AppButtonVariant::primary,
                                     .size = ui::AppButtonSize::pos,
                                     .expand = true },
        this);
    ok->setObjectName(QStringLiteral("scanner-ok"));
    column->addWidget(ok);
}

// Builds the row from left to right in reading order: warning icon, texts, then either quantity
// controls or a create button, and the remove button last.
QWidget* ScanListPanel::lineTile(const ScanLine& line, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    const bool unknown = lineUnknown(line);
    // With no last code, no row is highlighted.
    const bool highlighted = m_input.lastCode && *m_input.lastCode == line.code;
    auto* tile = new LineTile(highlighted, ui::withAlpha(palette.success, 0.14), parent);
    tile->setObjectName(QStringLiteral("scanner-line-") + line.code);
    // LineTile is private to this file, so the property is how outside code can read the state.
    tile->setProperty("highlighted", highlighted);
    tile->setAccessibleName(l.scannerQuantity(line.quantity, scanLineSpokenName(line, l.scannerUnknown())));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    if (unknown) {
        QLabel* warning = panelText(QString(), palette.warning.darker(140), 18, 400, tile);
        const char32_t glyph = camera_icons::warning;
        warning->setText(QString::fromUcs4(&glyph, 1));
        warning->setFont(ui::iconFont(18));
        row->addWidget(warning);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The code is the fallback title. For code 123, a preview titled Milk without detail shows
    // Milk above 123; a preview with only a detail shows 123 above that detail; no preview shows
    // 123 alone. An unknown product puts the unknown text above 123.
    QString title = line.code;
    std::optional<QString> subtitle;
    if (unknown) {
        title = l.scannerUnknown();
        subtitle = line.code;
    } else if (hasTitle(line)) {
        title = *line.preview->title;
        subtitle = line.preview->detail ? *line.preview->detail : line.code;
    } else if (line.preview && line.preview->detail) {
        subtitle = *line.preview->detail;
    }
    QLabel* titleLabel = panelText(title, unknown ? palette.warning.darker(140) : palette.foreground, 15, 600, tile);
    titleLabel->setObjectName(QStringLiteral("scanner-line-title"));
    // Here the title is the bare code, which must keep its left-to-right order in a right-to-left
    // interface.
    if (!unknown && !hasTitle(line))
        titleLabel->setLayoutDirection(Qt::LeftToRight);
    texts->addWidget(titleLabel);
    if (subtitle) {
        QLabel* sub = panelText(*subtitle, palette.mutedForeground, 12, 400, tile);
        sub->setObjectName(QStringLiteral("scanner-line-subtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);

    // The button handlers outlive this call, so they hold copies of the code and the callback, not
    // the reference to the line.
    const QString code = line.code;
    const auto round = [&](char32_t icon, const QString& label, std::function<void()> act, const QString& name) {
        auto* button = new RoundIconButton({ .icon = icon,
                                               .label = label,
                                               .diameter = 36,
                                               .onDark = false,
                                               .foreground = palette.foreground,
                                               .outline = palette.border,
                                               .onPressed = std::move(act) },
            tile);
        button->setObjectName(name);
        row->addWidget(button);
        return button;
    };
    if (!unknown) {
        // Stays empty at quantity 1, in line with MultiScanSession::decrement(), which never goes
        // below 1; taking the line away is left to the remove button.
        std::function<void()> less;
        if (line.quantity >= 2 && m_input.less)
            less = [f = m_input.less, code] { f(code); };
        round(camera_icons::minus, l.scannerLess(), less, QStringLiteral("scanner-less"));
        QLabel* quantity = panelText(QString::number(line.quantity), palette.foreground, 15, 700, tile);
        quantity->setObjectName(QStringLiteral("scanner-line-quantity"));
        quantity->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(quantity);
        // The panel checks no upper limit; the 9999 cap is kept in MultiScanSession.
        round(camera_icons::plus, l.scannerMore(),
            m_input.more ? std::function<void()>([f = m_input.more, code] { f(code); }) : std::function<void()>(),
            QStringLiteral("scanner-more"));
    } else if (m_input.allowCreate && m_input.create) {
        // Stands in place of the quantity controls, and needs both the permission and a callback.
        auto* create = new ui::AppButton({ .label = l.scannerCreate(),
                                             .onPressed = [f = m_input.create, code] { f(code); },
                                             .variant = ui::AppButtonVariant::tertiary },
            tile);
        create->setObjectName(QStringLiteral("scanner-line-create"));
        row->addWidget(create);
    }
    // Outside the branches above, so known and unknown lines alike can be removed.
    round(camera_icons::trash, l.scannerLineRemove(),
        m_input.remove ? std::function<void()>([f = m_input.remove, code] { f(code); }) : std::function<void()>(),
        QStringLiteral("scanner-remove"));
    return tile;
}

void ScanListPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor surface = ui::themeOf(this).palette().card;
    if (m_input.atSide) {
        painter.fillRect(rect(), surface);
        return;
    }
    QPainterPath path;
    // The shape reaches 16 below the widget, so its lower rounded corners are cut off and only the
    // upper two show. For a height of 300 the path is 316 high.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
    painter.fillPath(path, surface);
}

} // namespace tarlex::scanner
