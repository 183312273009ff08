/*
 * Three line edits for a label's width, height and gap in millimetres, which report each usable
 * value while it is being typed. An edit goes from the text through the parser and a range check
 * to the change callback, as a change that sets just that one length. The stored settings come
 * back through setSettings, and resync writes them into the fields that don't have the focus. The
 * owner has to pass accepted changes back this way, because a field shows the last settings given
 * here once it loses the focus.
 */
#include "features/labels/view/label_size_fields.h"

#include "core/labels/label_units.h"
#include "ui/catalogue.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <charconv>

namespace tarlex::labels {

namespace {

// The typed text as a length: trimmed, "," read as ".", a plain decimal number.
std::optional<double> parseMm(const QString& text)
{
    // Both decimal signs work: "12,5" is read as 12.5.
    const QByteArray bytes = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The whole text must be the number: "1.2.3" stops at the second point and gives nothing,
    // while "12." counts as 12.
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

LabelSizeFields::LabelSizeFields(const LabelSettings& settings, std::function<void(LabelSizeChange)> onChanged,
    std::function<void()> onLeft, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_onChanged(std::move(onChanged))
    , m_onLeft(std::move(onLeft))
{
    setObjectName(QStringLiteral("label-size-fields"));
    const AppLocalizations l = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_width = field(QStringLiteral("label-width"), l.labelsSizeWidth(), kMinWidthMm, kMaxWidthMm,
        [](double v) { return LabelSizeChange { .widthMm = v }; });
    m_height = field(QStringLiteral("label-height"), l.labelsSizeHeight(), kMinHeightMm, kMaxHeightMm,
        [](double v) { return LabelSizeChange { .heightMm = v }; });
    m_gap = field(QStringLiteral("label-gap"), l.labelsSizeGap(), kMinGapMm, kMaxGapMm,
        [](double v) { return LabelSizeChange { .gapMm = v }; });
    // Each edit sits in a box with its caption, so the box goes into the row.
    for (QLineEdit* edit : { m_width, m_height, m_gap })
        row->addWidget(edit->parentWidget(), 1);
    resync();
}

QLineEdit* LabelSizeFields::field(const QString& key, const QString& label, double lowest, double highest,
    std::function<LabelSizeChange(double)> change)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::plainTextLabel(label, theme.text().labelMedium, box));
    auto* edit = new QLineEdit(box);
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // This limits the characters only; "1,2,3" can still be typed and is turned down by parseMm.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
    edit->installEventFilter(this);
    column->addWidget(edit);
    connect(edit, &QLineEdit::textEdited, this, [this, lowest, highest, change](const QString& text) {
        const std::optional<double> value = parseMm(text);
        // Both limits are allowed values. Half-typed or out-of-range text stays in the field
        // unreported.
        if (!value || *value < lowest || *value > highest)
            return;
        m_onChanged(change(*value));
    });
    return edit;
}

bool LabelSizeFields::typing() const
{
    return m_width->hasFocus() || m_height->hasFocus() || m_gap->hasFocus();
}

void LabelSizeFields::setSettings(const LabelSettings& settings)
{
    m_settings = settings;
    resync();
}

void LabelSizeFields::resync()
{
    const std::pair<QLineEdit*, double> fields[]
        = { { m_width, m_settings.widthMm }, { m_height, m_settings.heightMm }, { m_gap, m_settings.gapMm } };
    for (const auto& [edit, mm] : fields) {
        // The focused field is left alone, or "12," would turn into "12" under the cursor. setText
        // doesn't emit textEdited, so nothing is reported back.
        if (!edit->hasFocus() && edit->text() != mmText(mm))
            edit->setText(mmText(mm));
    }
}

bool LabelSizeFields::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // After the focus has moved.
        const bool left = event->type() == QEvent::FocusOut;
        // Queued, so that moving from width to height finds typing() true and doesn't count as
        // leaving.
        QMetaObject::invokeMethod(
            this,
            [this, left] {
                resync();
                // Comes last, after the fields show the stored values again.
                if (left && !typing() && m_onLeft)
                    m_onLeft();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarlex::labels
