/*
 * Provides a coloured note and a group of password fields that are hidden or shown together. The
 * note has one path for its text, setText(), and one for its colours, colour(), while its
 * background is painted from the stored tone. The group keeps a single flag, and apply() copies it
 * to the fields and the button after each change.
 */
#include "features/settings/view/account/account_parts.h"

#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tarlex::settings_account {

namespace {

constexpr char32_t kEyeOpen = 0xE0BA;
constexpr char32_t kEyeClosed = 0xE0BB;

char32_t toneGlyph(ui::StatusTone tone)
{
    // Warn and danger share a glyph and differ only in colour; a tone not named here gets the
    // information glyph.
    switch (tone) {
    case ui::StatusTone::ok:
        return ui::icons::circleCheck.codePoint;
    case ui::StatusTone::warn:
    case ui::StatusTone::danger:
        return ui::icons::circleAlert.codePoint;
    default:
        return ui::icons::info.codePoint;
    }
}

} // namespace

void announce(QWidget* widget)
{
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

AccountNote::AccountNote(ui::StatusTone tone, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_icon = ui::plainTextLabel(QString(), theme.text().bodyMedium, this);
    m_icon->setFont(ui::iconFont(18));
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = ui::plainTextLabel(QString(), theme.text().bodySmall, this);
    m_text->setObjectName(QStringLiteral("account-note-text"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    colour();
    setText(text);
}

void AccountNote::setText(const QString& text)
{
    // Compared before the label changes, since afterwards the two texts would be equal. Setting
    // the same text again, or clearing it, is not announced. The announcement comes last, when the
    // note already has its text and is visible.
    const bool appeared = !text.isEmpty() && text != m_text->text();
    m_text->setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    if (appeared)
        announce(this);
}

void AccountNote::setTone(ui::StatusTone tone)
{
    m_tone = tone;
    colour();
    // colour() reaches only the two labels; the background is drawn in paintEvent() and needs this
    // repaint.
    update();
}

QString AccountNote::text() const
{
    return m_text->text();
}

void AccountNote::colour()
{
    const ui::StatusColors colors = ui::statusColors(ui::paletteOf(parentWidget() ? parentWidget() : this), m_tone);
    m_icon->setText(ui::iconText(toneGlyph(m_tone)));
    for (QLabel* label : { m_icon, m_text }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colors.foreground);
        label->setPalette(palette);
    }
}

void AccountNote::paintEvent(QPaintEvent*)
{
    const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), m_tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, colors.background);
}

SecretFields::SecretFields(QObject* parent)
    : QObject(parent)
{
}

// The group follows one button: another call makes the new button the one that apply() updates.
// Fields and button may be added in either order, since both ways end in apply().
QToolButton* SecretFields::makeReveal(const QString& objectName, QWidget* parent)
{
    auto* reveal = new QToolButton(parent);
    reveal->setObjectName(objectName);
    reveal->setAutoRaise(true);
    // Reached with the Tab key only, so a click on it leaves the keyboard focus in the password
    // field.
    reveal->setFocusPolicy(Qt::TabFocus);
    reveal->setFont(ui::iconFont(20));
    QObject::connect(reveal, &QToolButton::clicked, this, [this] { toggle(); });
    m_reveal = reveal;
    apply();
    return reveal;
}

void SecretFields::add(ui::KTextField* field)
{
    m_fields.emplace_back(field);
    apply();
}

void SecretFields::toggle()
{
    m_obscured = !m_obscured;
    apply();
}

void SecretFields::apply()
{
    // The group does not own the fields. Those already destroyed have become null and are skipped.
    for (const QPointer<ui::KTextField>& field : m_fields)
        if (field && field->lineEdit())
            field->lineEdit()->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_reveal) {
        const AppLocalizations l = ui::catalogueOf(m_reveal);
        // The glyph and the tooltip name what a click will do, not the present state: the open eye
        // stands there while the text is hidden.
        m_reveal->setText(ui::iconText(m_obscured ? kEyeOpen : kEyeClosed));
        m_reveal->setToolTip(m_obscured ? l.syncShowPassword() : l.syncHidePassword());
        m_reveal->setAccessibleName(m_reveal->toolTip());
    }
}

} // namespace tarlex::settings_account
