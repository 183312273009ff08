#include "ui/controls/setting_switch_row.h"

#include "ui/controls/switch.h"
#include "ui/focus_ring.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::ui {

SettingSwitchRow::SettingSwitchRow(
    const QString& title, const QString& hint, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    const TarlexTheme& theme = themeOf(this);
    setMinimumHeight(48);
    // The line has the keys for its switch: the ring around the line tells where they are.
    setFocusRingShape(*this, RingBase::rounded(8));
    setText(hint.isEmpty() ? title : title + QStringLiteral(", ") + hint);
    setAccessibleName(text());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* texts = new QWidget(this);
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* titleLabel = plainTextLabel(title, theme.text().bodyLarge.withWeight(QFont::Medium), texts);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    if (!hint.isEmpty()) {
        QLabel* hintLabel
            = plainTextLabel(hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), texts);
        hintLabel->setWordWrap(true);
        column->addWidget(hintLabel);
    }
    row->addWidget(texts, 1);
    m_switch = new KSwitch(this);
    m_switch->setChecked(value);
    // The line is the one stop for the keys: its switch hands the focus to it, and Tab goes on
    // to the next setting instead of stopping twice on this one.
    m_switch->setFocusProxy(this);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    const bool enabled = static_cast<bool>(onChanged);
    setEnabled(enabled);
    m_switch->setEnabled(enabled);
    if (enabled) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this, onChanged] { onChanged(!m_value); });
        connect(m_switch, &QAbstractButton::clicked, this, [this, onChanged] { onChanged(!m_value); });
    }
}

void SettingSwitchRow::setValue(bool value)
{
    m_value = value;
    m_switch->setChecked(value);
}

QSize SettingSwitchRow::sizeHint() const
{
    return layout()->sizeHint().expandedTo({ 200, 48 });
}

} // namespace tarlex::ui
