/*
 * Draws the scanner test's card for one state: an invitation to scan when there is no record,
 * otherwise the code, its kind, its source and the product found. The constructor builds all of it
 * and nothing updates it later, so a changed record needs a new card. While it adds the widgets it
 * also gathers their texts into `m_summary`, which becomes the card's accessible name.
 * `ProductLine` places the product row by hand, because its label moves from beside the content to
 * above it when the row is narrow.
 */
#include "features/scanner_settings/view/scan_test_card.h"

#include "core/i18n_field.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/icon_circle.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::scanner_settings {

namespace {

constexpr char32_t kScanIcon = 0xE535; // scan-barcode
constexpr char32_t kCameraIcon = 0xE064;

QFrame* testDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, ui::themeOf(parent).palette().border);
    line->setPalette(p);
    return line;
}

// The icon is a character of the icon font, so it is coloured through the text colour of the
// label. Plain text format keeps QLabel from examining the string for markup.
QLabel* glyph(char32_t icon, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUcs4(&icon, 1), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui::iconFont(size));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QWidget* infoRow(const QString& label, const QString& value, const QString& name, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* key = ui::plainTextLabel(label, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row);
    layout->addWidget(key);
    // The stretch takes the spare width, which puts the value at the far end of the row; the row
    // follows the layout direction.
    layout->addStretch(1);
    QLabel* shown = ui::plainTextLabel(value, theme.text().bodyMedium.withColor(theme.palette().foreground), row);
    shown->setObjectName(name + QStringLiteral("-value"));
    layout->addWidget(shown);
    return row;
}

} // namespace

QString symbologyLabel(const AppLocalizations& l, Symbology symbology)
{
    // Kinds with a fixed name need no translation. Of the rest, the weight label has its own text
    // and any other kind is shown with the QR text, so a new symbology without a fixed name would
    // appear as QR until it gets a case here.
    if (const std::optional<QString> name = symbologyFixedName(symbology))
        return *name;
    return symbology == Symbology::weightLabel ? l.scannerhwSymWeight() : l.scannerhwSymQr();
}

QString scanSourceLabel(const AppLocalizations& l, scanner::ScanSource source)
{
    // The keyboard case leaves the switch and shares the final return, which also covers a value
    // outside the enumeration.
    switch (source) {
    case scanner::ScanSource::builtIn:
        return l.scannerhwSourceBuiltIn();
    case scanner::ScanSource::camera:
        return l.scannerhwSourceCamera();
    case scanner::ScanSource::keyboard:
        break;
    }
    return l.scannerhwSourceKeyboard();
}

QString matchKindLabel(const AppLocalizations& l, ScanMatchKind kind)
{
    switch (kind) {
    case ScanMatchKind::packBarcode:
        return l.scannerhwViaPack();
    case ScanMatchKind::sku:
        return l.scannerhwViaSku();
    case ScanMatchKind::scaleLabel:
        return l.scannerhwViaScale();
    case ScanMatchKind::barcode:
        break;
    }
    return l.scannerhwViaBarcode();
}

// Takes both widgets as children, whatever parent they were created with. There is no layout here:
// their geometry comes only from `arrange`.
ProductLine::ProductLine(QWidget* label, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_content(content)
{
    m_label->setParent(this);
    m_content->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Measures the row for a width and, with `apply`, also places the two widgets. Measuring and
// placing share this one calculation, so the height reported for a width is the height the placed
// row needs. Without `apply` no member and no geometry changes.
int ProductLine::arrange(int width, bool apply)
{
    // From 520 pixels on, the label stands beside the content with 36 percent of the width,
    // rounded down. At 520 that is 187 for the label and 333 for the content; at 519 the two are
    // stacked.
    const bool beside = width >= 520;
    int height = 0;
    if (beside) {
        const int labelWidth = static_cast<int>(width * 0.36);
        const int contentWidth = width - labelWidth;
        const int labelHeight
            = m_label->hasHeightForWidth() ? m_label->heightForWidth(labelWidth) : m_label->sizeHint().height();
        const int contentHeight
            = m_content->hasHeightForWidth() ? m_content->heightForWidth(contentWidth) : m_content->sizeHint().height();
        height = std::max({ 44, labelHeight, contentHeight });
        if (apply) {
            // Geometry set by hand is not mirrored by Qt, so right-to-left is worked out here: at
            // width 520 the label starts at 333 and the content at 0.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            m_label->setGeometry(rtl ? width - labelWidth : 0, 0, labelWidth, labelHeight);
            m_content->setGeometry(rtl ? 0 : labelWidth, 0, contentWidth, contentHeight);
        }
    } else {
        const int labelHeight = m_label->sizeHint().height();
        const int contentHeight
            = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
        // Stacked, the row is the label, a gap of 4 and the content, but at least 44 high. Heights
        // of 20 and 36 give 60; heights of 20 and 16 give 40, raised to 44.
        height = std::max(44, labelHeight + 4 + contentHeight);
        if (apply) {
            m_label->setGeometry(0, 0, width, labelHeight);
            m_content->setGeometry(0, labelHeight + 4, width, contentHeight);
        }
    }
    if (apply)
        m_beside = beside;
    return height;
}

QSize ProductLine::sizeHint() const
{
    // The hint is measured at width 400, which is below 520 and so gives the stacked height. The
    // cast is sound because `arrange` changes nothing when `apply` is false.
    return { 400, const_cast<ProductLine*>(this)->arrange(400, false) };
}

QSize ProductLine::minimumSizeHint() const
{
    return { 200, 44 };
}

int ProductLine::heightForWidth(int width) const
{
    return const_cast<ProductLine*>(this)->arrange(width, false);
}

void ProductLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children are placed again for each new width, which is also when the row switches
    // between beside and stacked.
    arrange(width(), true);
}

ScanTestCard::ScanTestCard(std::optional<ScanRecord> record, std::function<void()> camera,
    std::function<void(const QString&)> create, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanner-test-card"));
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    // Both forms of the card call this at their own place in the column. Without a camera callback
    // it adds nothing. It captures by reference, so it may run only inside this constructor; the
    // button gets its own copy of the callback.
    const auto cameraButton = [&] {
        if (!camera)
            return;
        auto* button = new ui::AppButton({ .label = l.scannerhwCamera(),
                                             .onPressed = camera,
                                             .variant = ui::AppButtonVariant::secondary,
                                             .icon = kCameraIcon },
            this);
        button->setObjectName(QStringLiteral("scanner-test-camera"));
        column->addWidget(button, 0, Qt::AlignHCenter);
    };

    if (!record) {
        auto* icon = new ui::IconCircle(56, palette.tint(palette.primary), kScanIcon, 28, palette.primary, this);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title = ui::plainTextLabel(l.scannerhwTestTitle(), theme.text().titleMedium, this);
        title->setObjectName(QStringLiteral("scanner-test-title"));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* hint = ui::plainTextLabel(
            l.scannerhwTestHint(), theme.text().bodyMedium.withColor(palette.mutedForeground), this);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        // The limit keeps the wrapped hint to a readable column on a wide card.
        hint->setMaximumWidth(420);
        // Centred in a row of its own, so that it wraps at the width it gets instead of
        // keeping its one-line width.
        auto* hintRow = new QHBoxLayout;
        hintRow->addStretch(0);
        hintRow->addWidget(hint, 1);
        hintRow->addStretch(0);
        column->addLayout(hintRow);
        cameraButton();
        m_summary = l.scannerhwTestTitle() + QStringLiteral(". ") + l.scannerhwTestHint();
    } else {
        auto* badge = new ui::StatusBadge(ui::StatusTone::ok, l.scannerhwReceived(), std::nullopt, this);
        badge->setObjectName(QStringLiteral("scanner-test-received"));
        column->addWidget(badge, 0, Qt::AlignLeading);
        auto* code = new ui::LtrText(record->code,
            { .style = theme.text().headlineSmall.withWeight(600), .mono = true, .selectable = true }, this);
        code->setObjectName(QStringLiteral("scanner-test-code"));
        code->setWordWrap(true);
        // The accessible name puts the field's label before the code, since the code is shown
        // without a label of its own.
        code->setAccessibleName(l.scannerhwCodeLabel() + QStringLiteral(": ") + record->code);
        column->addWidget(code);
        column->addWidget(testDivider(this));
        const QString kind = symbologyLabel(l, record->symbology);
        const QString source = scanSourceLabel(l, record->source);
        column->addWidget(infoRow(l.scannerhwKind(), kind, QStringLiteral("scanner-test-kind"), this));
        column->addWidget(infoRow(l.scannerhwSource(), source, QStringLiteral("scanner-test-source"), this));

        QLabel* productLabel = ui::plainTextLabel(
            l.scannerTestProduct(), theme.text().bodyMedium.withColor(palette.mutedForeground), this);
        auto* content = new QWidget(this);
        content->setObjectName(QStringLiteral("scanner-test-product"));
        auto* contentLayout = new QHBoxLayout(content);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(8);
        QString productText;
        // Each of the three branches sets `productText` to what it shows, so the summary built at
        // the end says the same as the row.
        if (record->state == ScanLookupState::searching) {
            productText = l.scannerhwProductSearching();
            contentLayout->addWidget(
                ui::plainTextLabel(productText, theme.text().bodyMedium.withColor(palette.mutedForeground), content));
        } else if (record->state == ScanLookupState::found && record->match) {
            // Both the state and the match are tested because the match is read below. `withMatch`
            // sets them together, so a record made by it passes both tests or neither.
            contentLayout->addWidget(glyph(ui::icons::check.codePoint, palette.success, 18, content), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            const QString name = pickI18n(record->match->product.nameI18n, l.localeName());
            QLabel* nameLabel = ui::plainTextLabel(name, theme.text().bodyMedium.withWeight(600), content);
            nameLabel->setObjectName(QStringLiteral("scanner-test-product-name"));
            // Wrapping makes the content's height depend on its width, and `ProductLine` then
            // measures it with `heightForWidth` instead of the size hint.
            nameLabel->setWordWrap(true);
            texts->addWidget(nameLabel);
            const QString via = matchKindLabel(l, record->match->kind);
            QLabel* viaLabel
                = ui::plainTextLabel(via, theme.text().bodySmall.withColor(palette.mutedForeground), content);
            viaLabel->setObjectName(QStringLiteral("scanner-test-product-via"));
            texts->addWidget(viaLabel);
            contentLayout->addLayout(texts, 1);
            productText = name + QStringLiteral(", ") + via;
        } else {
            productText = l.scannerhwProductNone();
            // A factor of 130 divides the colour's brightness by 1.3, so a value of 208 becomes
            // 160. Icon and text share the result.
            const QColor warning = palette.warning.darker(130);
            contentLayout->addWidget(glyph(ui::icons::triangleAlert.codePoint, warning, 18, content));
            QLabel* none = ui::plainTextLabel(productText, theme.text().bodyMedium.withColor(warning), content);
            none->setObjectName(QStringLiteral("scanner-test-product-none"));
            contentLayout->addWidget(none, 1);
        }
        contentLayout->addStretch(0);
        // The label and the content were created as children of the card; `ProductLine` takes them
        // over here.
        column->addWidget(new ProductLine(productLabel, content, this));
        // Creating a product is offered only once the lookup has ended with none. While it is
        // still searching there is no button, as the product may yet be found.
        if (record->state == ScanLookupState::none && create) {
            auto* button = new ui::AppButton({ .label = l.scannerhwCreate(),
                                                 .onPressed = [create, code = record->code] { create(code); },
                                                 .variant = ui::AppButtonVariant::primary,
                                                 .icon = ui::icons::plus.codePoint },
                this);
            button->setObjectName(QStringLiteral("scanner-test-create"));
            column->addWidget(button, 0, Qt::AlignLeading);
        }
        column->addWidget(testDivider(this));
        QLabel* again = ui::plainTextLabel(
            l.scannerhwScanAgain(), theme.text().bodySmall.withColor(palette.mutedForeground), this);
        again->setWordWrap(true);
        column->addWidget(again);
        cameraButton();
        // A found product reads as one line of text, with the parts in the order shown on the card
        // and the product last, as its name, a comma and the way it was matched.
        m_summary = l.scannerhwReceived() + QStringLiteral(". ") + l.scannerhwCodeLabel() + QStringLiteral(": ")
            + record->code + QStringLiteral(". ") + l.scannerhwKind() + QStringLiteral(": ") + kind
            + QStringLiteral(". ") + l.scannerhwSource() + QStringLiteral(": ") + source + QStringLiteral(". ")
            + l.scannerTestProduct() + QStringLiteral(": ") + productText;
    }
    // The name holds the whole result, so an assistive tool can read the card without going
    // through its children.
    setAccessibleName(m_summary);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void ScanTestCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainterPath path;
    // A pen one pixel wide is centred on its path. The inset of half a pixel keeps the whole
    // stroke inside the widget; without it the outer half of the border would be cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, palette.card);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
}

} // namespace tarlex::scanner_settings
