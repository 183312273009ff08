/*
 * Builds the whole card in the constructor: a head row with badge, title, scanned code, its length
 * and a close button, then the explanation and the action buttons. The class keeps no members of
 * its own. The callbacks are copied into the buttons or their connections, so the options need not
 * outlive the construction. Painting is limited to the rounded ground and its border, and the
 * child widgets draw themselves on top. Label colours are taken from the parent's theme once,
 * while the badge and the ground look up the palette at each paint.
 */
#include "features/pos/view/products/scan_not_found_card.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/elevation.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

// The round badge in the warning colours.
class WarnBadge final : public QWidget {
public:
    explicit WarnBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), ui::StatusTone::warn);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawEllipse(QRectF(rect()));
        drawIcon(painter, rect(), pos_icons::notFound, 20, colors.foreground);
    }
};

} // namespace

// The pattern is anchored, so one other character anywhere makes the code count as characters:
// "40063" gives five digits, "40-06" gives five characters. An empty code has no digit to match
// and takes the characters branch with length 0.
QString scanCodeLengthText(const AppLocalizations& l, const QString& code)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    const int64_t length = code.size();
    return digits.match(code).hasMatch() ? l.posNotFoundDigits(length) : l.posNotFoundChars(length);
}

// The texts and theme come from the parent, whose scope the card is being placed in. The
// direction, by contrast, is asked of the card itself.
ScanNotFoundCard::ScanNotFoundCard(Options options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-scan-not-found"));
    setAccessibleName(ui::catalogueOf(parent).posNotFoundTitle());
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& palette = theme.palette();
    ui::applyElevation(*this, 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new WarnBadge(this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        ui::plainTextLabel(l.posNotFoundTitle(), theme.text().titleSmall.withColor(palette.foreground), this));
    QLabel* code = ui::plainTextLabel(
        options.code, ui::tarlexOf(this).mono.withSize(theme.text().titleMedium.size).withWeight(600), this);
    code->setObjectName(QStringLiteral("pos-scan-code"));
    // Read left to right, yet standing at the start side of the card like the title above it.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    code->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute makes left and right physical sides, so the label's own forced direction plays
    // no part. In a right-to-left card the code stands at the right edge while its characters
    // still run left to right.
    code->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    code->setMinimumWidth(0);
    // With the width hint ignored, a long code cannot push the card wider or squeeze out the close
    // button.
    code->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The cut is measured against a fixed 320 pixels because the label has no laid-out width yet
    // in the constructor. The tooltip keeps the entire code.
    code->setText(code->fontMetrics().elidedText(options.code, Qt::ElideRight, 320));
    code->setToolTip(options.code);
    texts->addWidget(code);
    const ui::TarlexTextStyle small = theme.text().bodySmall.withColor(palette.mutedForeground);
    QLabel* length = ui::plainTextLabel(scanCodeLengthText(l, options.code), small, this);
    length->setObjectName(QStringLiteral("pos-scan-length"));
    texts->addWidget(length);
    head->addLayout(texts, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("pos-scan-close"));
    close->setAutoRaise(true);
    close->setFixedSize(44, 44);
    close->setFont(ui::iconFont(18));
    close->setText(ui::iconText(pos_icons::close.codePoint));
    close->setToolTip(l.commonClose());
    close->setAccessibleName(l.commonClose());
    // The callback is copied into the connection and tested at the click, since calling an empty
    // std::function throws.
    connect(close, &QToolButton::clicked, this, [callback = options.onClose] {
        if (callback)
            callback();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    QLabel* body = ui::plainTextLabel(l.posNotFoundBody(), small, this);
    body->setWordWrap(true);
    layout->addWidget(body);

    // The actions wrap onto a second row on a narrow results area rather than being cut.
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("pos-scan-actions"));
    auto* buttons = new ui::WrapLayout(actions, 8, 8, Qt::AlignLeading);
    buttons->setContentsMargins(0, 0, 0, 0);
    // An unset callback means that no create button exists at all; the search button below is
    // added in either case.
    if (options.onCreate) {
        auto* create = new ui::AppButton({ .label = l.posCreateWithCode(),
                                             .onPressed = options.onCreate,
                                             .variant = ui::AppButtonVariant::secondary,
                                             .icon = pos_icons::create.codePoint },
            actions);
        create->setObjectName(QStringLiteral("pos-scan-create"));
        buttons->addWidget(create);
    }
    auto* search = new ui::AppButton({ .label = l.commonSearch(),
                                         .onPressed = options.onSearch,
                                         .variant = ui::AppButtonVariant::tertiary,
                                         .icon = pos_icons::search.codePoint },
        actions);
    search->setObjectName(QStringLiteral("pos-scan-search"));
    buttons->addWidget(search);
    layout->addWidget(actions);
}

void ScanNotFoundCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    painter.setPen(QPen(ui::withAlpha(palette.warning, 0.4), 1));
    painter.setBrush(palette.card);
    // The 1 pixel pen is centred on the path, so the half pixel inset keeps the border inside the
    // widget: at a width of 300 the path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace tarlex::pos
