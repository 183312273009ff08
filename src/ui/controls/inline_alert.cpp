/*
 * Lays out an icon beside a column of title, message and action in the constructor, and paints the
 * rounded box behind them in paintEvent. The icon and text colours are taken from the theme once,
 * at construction, while the background is looked up again at each paint from the tone kept in the
 * options.
 */
#include "ui/controls/inline_alert.h"

#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::ui {

InlineAlert::InlineAlert(InlineAlertOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), m_options.tone);
    setAccessibleName(m_options.message);
    setAccessibleDescription(m_options.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* icon = new QLabel(ui::iconText(m_options.icon.value_or(ui::statusToneIcon(m_options.tone))), this);
    icon->setFont(ui::iconFont(20));
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::WindowText, colors.foreground);
    icon->setPalette(iconPalette);
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    const QColor text = theme.palette().foreground;
    // Without a title neither the label nor its gap of 4 is added, so the message starts level
    // with the icon.
    if (!m_options.title.isEmpty()) {
        QLabel* title
            = ui::plainTextLabel(m_options.title, theme.text().titleSmall.withWeight(600).withColor(text), this);
        title->setWordWrap(true);
        column->addWidget(title);
        column->addSpacing(4);
    }
    m_message = ui::plainTextLabel(m_options.message, theme.text().bodyMedium.withColor(text), this);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    if (m_options.action) {
        column->addSpacing(12);
        // From here on the alert is the action's parent and deletes it with its other children.
        m_options.action->setParent(this);
        column->addWidget(m_options.action, 0, Qt::AlignLeading);
    }
    // The stretch gives the column all the width the icon leaves, which the word-wrapped labels
    // need to break their lines late.
    row->addLayout(column, 1);
}

QString InlineAlert::message() const
{
    return m_message->text();
}

void InlineAlert::paintEvent(QPaintEvent*)
{
    const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), m_options.tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, colors.background);
}

} // namespace tarlex::ui
