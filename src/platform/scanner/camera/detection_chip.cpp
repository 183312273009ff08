/*
 * Turns the data of one detection into a coloured chip, and a camera status into a centred panel
 * of icon, texts and buttons that can carry such a chip on top. The tone is worked out first and
 * decides the chip's wording, colours and icon, and whether a create button can appear. The
 * wording is made as separate parts, which feed both the visible labels and the accessible name.
 * Both widgets build their children in the constructor from the data passed in.
 */
#include "platform/scanner/camera/detection_chip.h"

#include "platform/scanner/camera/camera_widgets.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::scanner {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// U+2066 opens a left-to-right isolate and U+2069 closes it, so a code or a count keeps its own
// order inside right-to-left text and does not disturb its neighbours.
QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QColor chipBackground(ChipTone tone)
{
    switch (tone) {
    case ChipTone::message:
        return QColor::fromRgba(0xE60F172A);
    case ChipTone::unknown:
        return QColor::fromRgba(0xFFF59E0B);
    case ChipTone::detected:
        break;
    }
    return QColor::fromRgba(0xFF047857);
}

QColor chipForeground(ChipTone tone)
{
    return tone == ChipTone::unknown ? QColor::fromRgba(0xFF020617) : QColor(Qt::white);
}

char32_t chipIcon(ChipTone tone)
{
    switch (tone) {
    case ChipTone::message:
        return camera_icons::message;
    case ChipTone::unknown:
        return camera_icons::warning;
    case ChipTone::detected:
        break;
    }
    return camera_icons::detected;
}

// The parts as plain labels in a wrapping row, the bold ones in bold: a code is never markup.
QWidget* chipTextRow(const std::vector<ChipPart>& parts, const QColor& foreground, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("scanner-chip-text"));
    auto* flow = new ui::WrapLayout(row, 0, 2, Qt::AlignLeading);
    flow->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator belongs to the part that follows it, so it takes that part's weight and
        // stays with it when the row wraps.
        const QString text = (i > 0 ? kSeparator : QString()) + parts[i].text;
        QLabel* label = makeCameraText(text, foreground, 15, parts[i].bold ? 700 : 500, row);
        label->setProperty("bold", parts[i].bold);
        flow->addWidget(label);
    }
    return row;
}

} // namespace

// A message wins over any preview. Without a preview the code counts as detected; only a preview
// whose `found` is false makes it unknown.
ChipTone chipToneOf(const DetectionChipData& chip)
{
    if (chip.message)
        return ChipTone::message;
    if (chip.preview && !chip.preview->found)
        return ChipTone::unknown;
    return ChipTone::detected;
}

// A known code shows its title in place of the code, then the detail, then the count if above 1:
// title "Milk", detail "1 l" and count 3 give the detected word, "Milk", "1 l" and "×3". An
// unknown code gets just the unknown word and the code, whatever its count, and a message stands
// alone.
std::vector<ChipPart> chipParts(const DetectionChipData& chip, const QString& detected, const QString& unknown)
{
    const ChipTone tone = chipToneOf(chip);
    if (tone == ChipTone::message)
        return { { *chip.message, false } };
    std::vector<ChipPart> parts;
    parts.push_back({ tone == ChipTone::unknown ? unknown : detected, true });
    const bool known = tone == ChipTone::detected;
    if (known && chip.preview && chip.preview->title)
        parts.push_back({ *chip.preview->title, false });
    else
        parts.push_back({ isolated(chip.code), false });
    if (known && chip.preview && chip.preview->detail)
        parts.push_back({ *chip.preview->detail, true });
    if (known && chip.count > 1)
        parts.push_back({ isolated(QStringLiteral("×") + QString::number(chip.count)), true });
    return parts;
}

DetectionChip::DetectionChip(DetectionChipData chip, std::function<void(const QString&)> create, QWidget* parent)
    : QWidget(parent)
    , m_tone(chipToneOf(chip))
{
    setObjectName(QStringLiteral("scanner-chip"));
    setMaximumWidth(kMaxWidth);
    const AppLocalizations l = ui::catalogueOf(this);
    const std::vector<ChipPart> parts = chipParts(chip, l.scannerDetected(), l.scannerUnknown());
    for (size_t i = 0; i < parts.size(); ++i)
        m_text += (i > 0 ? kSeparator : QString()) + parts[i].text;

    const QColor foreground = chipForeground(m_tone);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = makeCameraText(QString(), foreground, 18, 400, this);
    const char32_t glyph = chipIcon(m_tone);
    icon->setText(QString::fromUcs4(&glyph, 1));
    icon->setFont(ui::iconFont(18));
    row->addWidget(icon, 0, Qt::AlignTop);
    QWidget* text = chipTextRow(parts, foreground, this);
    // Caps the text at about two lines: a line spacing of 18 gives 2 * (18 + 4) = 44 pixels.
    text->setMaximumHeight(2 * (text->fontMetrics().lineSpacing() + 4));
    row->addWidget(text, 1);
    column->addLayout(row);
    if (m_tone == ChipTone::unknown && chip.canCreate && create) {
        // The callback and the code are copied into the lambda because the constructor's
        // parameters are gone by the time the button is pressed.
        auto* button = new ui::AppButton({ .label = l.scannerCreate(),
                                             .onPressed = [create, code = chip.code] { create(code); },
                                             .variant = ui::AppButtonVariant::primary,
                                             .icon = camera_icons::plus },
            this);
        button->setObjectName(QStringLiteral("scanner-chip-create"));
        column->addWidget(button, 0, Qt::AlignTrailing);
    }
    setAccessibleName(m_text);
    setAccessibleDescription(QString());
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void DetectionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The uneven margins leave room for the shadow, which lies 2 pixels lower: in a widget 60 high
    // the body spans 2 to 56 and the shadow 4 to 58, so neither is cut off.
    const QRectF body = QRectF(rect()).adjusted(2, 2, -2, -4);
    QPainterPath shadow;
    shadow.addRoundedRect(body.translated(0, 2), body.height() / 2, body.height() / 2);
    painter.fillPath(shadow, QColor(0, 0, 0, 50));
    QPainterPath path;
    // A low chip has fully round ends, a taller one stops at 24: a body 40 high gets radius 20,
    // one 80 high gets 24.
    const double radius = std::min(body.height() / 2, 24.0);
    path.addRoundedRect(body, radius, radius);
    painter.fillPath(path, chipBackground(m_tone));
}

CameraStatusView::CameraStatusView(StatusViewInput input, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanner-status"));
    const AppLocalizations l = ui::catalogueOf(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder grows with the viewport, which lets the stretches around the content centre it;
    // when the window is too low for the content, the area scrolls vertically instead.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);
    auto* centring = new QHBoxLayout(holder);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    centring->addStretch(1);
    centring->addLayout(column, 0);
    centring->addStretch(1);
    auto* content = new QWidget(holder);
    content->setMaximumWidth(420);
    column->addStretch(1);
    column->addWidget(content);
    column->addStretch(1);
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignHCenter);

    if (input.chip)
        stack->addWidget(new DetectionChip(*input.chip, input.create, content), 0, Qt::AlignHCenter);

    const bool unsupported = input.status == CameraStatus::unsupported;
    QString title;
    QString body;
    if (input.status == CameraStatus::permissionDenied) {
        // The fallback applies only when statusTitle is unset; an empty string given there would
        // be shown as it is. The body text cannot be overridden.
        title = input.statusTitle.value_or(l.scannerPermissionTitle());
        body = l.scannerPermissionHow();
    } else if (input.status == CameraStatus::unavailable) {
        title = input.statusTitle.value_or(l.scannerUnavailable());
        body = l.scannerUnavailableHint();
    } else {
        // Takes every status that is neither denied nor unavailable, and ignores statusTitle. The
        // icon and the retry button below test for unsupported itself.
        title = l.scannerDesktopTitle();
        body = l.scannerDesktopBody();
    }
    auto* icon = makeCameraText(QString(), Qt::white, 56, 400, content);
    const char32_t glyph = unsupported ? camera_icons::desktop : camera_icons::cameraOff;
    icon->setText(QString::fromUcs4(&glyph, 1));
    icon->setFont(ui::iconFont(56));
    icon->setAlignment(Qt::AlignCenter);
    stack->addWidget(icon);
    auto* titleLabel = makeCameraText(title, Qt::white, 20, 600, content);
    titleLabel->setObjectName(QStringLiteral("scanner-status-title"));
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    stack->addWidget(titleLabel);
    auto* bodyLabel = makeCameraText(body, QColor(255, 255, 255, 190), 15, 400, content);
    bodyLabel->setObjectName(QStringLiteral("scanner-status-body"));
    bodyLabel->setWordWrap(true);
    bodyLabel->setAlignment(Qt::AlignCenter);
    stack->addWidget(bodyLabel);

    // Captures by reference, so it may be called only within this constructor. Buttons are stacked
    // in the order of the calls.
    const auto addButton = [&](const QString& name, const QString& label, bool primary, std::function<void()> act) {
        auto* button = new ui::AppButton(
            { .label = label,
                .onPressed = std::move(act),
                .variant = primary ? ui::AppButtonVariant::primary : ui::AppButtonVariant::secondary },
            content);
        button->setObjectName(name);
        button->setMinimumWidth(220);
        stack->addWidget(button, 0, Qt::AlignHCenter);
    };
    // Retrying is not offered where scanning is unsupported. The emphasis then passes to typing
    // the code, so at most one of these two buttons is primary, and neither is when emphasis is
    // false.
    if (!unsupported)
        addButton(QStringLiteral("scanner-retry"), l.commonRetry(), input.emphasis, input.retry);
    addButton(QStringLiteral("scanner-type-code"), l.scannerTypeCode(), unsupported && input.emphasis, input.typeCode);
}

} // namespace tarlex::scanner
