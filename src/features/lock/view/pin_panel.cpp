/*
 * Shows the chosen member's avatar, name and role badge above either a PIN pad or a pause notice,
 * and builds a separate card with the demo PINs. The panel's constructor lays out the fixed upper
 * part and then calls setAttempts, which can be called again with each new attempt state and swaps
 * the lower part. The panel counts no attempts itself: a typed PIN goes out through the verify
 * callback, and the pause and the hint come in through setAttempts.
 */
#include "features/lock/view/pin_panel.h"

#include "data/demo/demo_members.h"
#include "features/onboarding/face/demo_bar.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/controls/icon_circle.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::lock {

namespace {

// Pads with a leading zero, so 5 becomes "05" while 12 stays "12".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString pauseText(const AppLocalizations& texts, int secondsLeft)
{
    if (secondsLeft <= 59) {
        return texts.lockPaused(secondsLeft);
    }
    // From here the count is at least 60. For example, 60 gives "1:00", and 3725 gives 1 hour, 2
    // minutes and 5 seconds, shown as "1:02:05". The leading part is left unpadded.
    const int hours = secondsLeft / 3600;
    const int minutes = (secondsLeft % 3600) / 60;
    const int seconds = secondsLeft % 60;
    const QString time = hours > 0
        ? QStringLiteral("%1:%2:%3").arg(QString::number(hours), twoDigits(minutes), twoDigits(seconds))
        : QStringLiteral("%1:%2").arg(QString::number(minutes), twoDigits(seconds));
    // U+2066 and U+2069 are the Unicode left-to-right isolate and its end mark. Without them,
    // right-to-left text around the time could reorder its parts.
    return texts.lockPausedFor(QChar(0x2066) + time + QChar(0x2069));
}

QWidget* makeRoleBadge(const QString& roleKey, QWidget* parent)
{
    // A role key other than these two gets the last icon, so an unknown role still has a badge.
    const char32_t icon = roleKey == u"OWNER" ? 0xE1D6 : roleKey == u"MANAGER" ? 0xE1FF : 0xE19F;
    auto* badge
        = new ui::StatusBadge(ui::StatusTone::pending, storeRoleLabel(ui::catalogueOf(parent), roleKey), icon, parent);
    badge->setObjectName(QStringLiteral("role-badge"));
    return badge;
}

PinPanel::PinPanel(Options options, int pauseLeft, bool hint, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pin-panel"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // From here on the member is read from m_options, because the options parameter has been moved
    // from.
    m_column->addWidget(new ui::KAvatar(m_options.member.name, 64, false, std::nullopt, this), 0, Qt::AlignHCenter);
    QLabel* name = ui::plainTextLabel(
        m_options.member.name, theme.text().titleLarge.withColor(theme.palette().foreground), this);
    name->setObjectName(QStringLiteral("pin-panel-name"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    // Leaves room for two wrapped lines plus two pixels of slack, so a line height of 28 allows
    // 58. A longer name cannot push the pad further down.
    name->setMaximumHeight(int(theme.text().titleLarge.lineHeight() * 2) + 2);
    m_column->addWidget(name);
    m_column->addWidget(makeRoleBadge(m_options.member.roleKey, this), 0, Qt::AlignHCenter);
    // Comes last because it appends to m_column: the pad or the notice has to land below the name
    // and the badge.
    setAttempts(pauseLeft, hint);
}

// Keeps at most one of m_pad and m_pause set. A null pointer means that the part must be built, so
// each pointer is cleared as soon as its widget is retired. During a pause the hint is not shown.
void PinPanel::setAttempts(int pauseLeft, bool hint)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    if (pauseLeft >= 1) {
        if (m_pad) {
            ui::retireWidget(m_pad, ui::Retire::nameless);
            m_pad = nullptr;
        }
        // The notice is built once per pause. Later calls, such as one for each second of a
        // countdown, only replace its text.
        if (!m_pause) {
            const ui::TarlexTheme& theme = ui::themeOf(this);
            const ui::TarlexPalette& p = theme.palette();
            m_pause = new QWidget(this);
            m_pause->setObjectName(QStringLiteral("pin-pause"));
            // The fixed size keeps the layout still while the text changes, for instance from
            // "1:00" to the count of 59 seconds.
            m_pause->setFixedSize(360, 330);
            auto* column = new QVBoxLayout(m_pause);
            column->setAlignment(Qt::AlignCenter);
            column->setSpacing(16);
            const QColor fill = p.tint(p.warning, theme.isDark() ? 0.18 : 0.12);
            column->addWidget(
                new ui::IconCircle(64, fill, 0xE1E0, 32, p.warningForeground, m_pause), 0, Qt::AlignHCenter);
            m_pauseText = ui::plainTextLabel(QString(), theme.text().titleSmall.withColor(p.foreground), m_pause);
            m_pauseText->setObjectName(QStringLiteral("pin-pause-text"));
            m_pauseText->setAlignment(Qt::AlignCenter);
            m_pauseText->setWordWrap(true);
            column->addWidget(m_pauseText);
            m_column->addWidget(m_pause, 0, Qt::AlignHCenter);
        }
        m_pauseText->setText(pauseText(texts, pauseLeft));
        m_pauseText->setAccessibleName(m_pauseText->text());
        return;
    }
    if (m_pause) {
        ui::retireWidget(m_pause, ui::Retire::nameless);
        m_pause = nullptr;
        // The label is a child of the notice, so its pointer must not outlive m_pause.
        m_pauseText = nullptr;
    }
    const QString error = hint ? texts.uiPinWrong() : QString();
    // An existing pad is kept and only its error changes, so a new attempt state does not replace
    // the pad in use.
    if (m_pad) {
        m_pad->setError(error);
        return;
    }
    // The callbacks stay in m_options and are not moved out, because the pad built after the next
    // pause needs them again.
    m_pad = new ui::PinPad({ .onSubmit = m_options.verify,
                               .onChanged =
                                   [this](const QString&) {
                                       // Calling an empty std::function throws, so a panel without
                                       // this callback has to skip the call.
                                       if (m_options.clearHint) {
                                           m_options.clearHint();
                                       }
                                   },
                               .title = texts.uiPinTitle(),
                               .error = error,
                               .minLength = 4,
                               .maxLength = 6,
                               .autofocus = true },
        this);
    m_pad->setObjectName(QStringLiteral("pin-") + m_options.member.userId);
    m_column->addWidget(m_pad, 0, Qt::AlignHCenter);
    // During construction the panel is not visible yet and the pad appears together with it. After
    // a pause the panel is already on screen, so the pad is shown at once and then takes the
    // keyboard focus.
    if (isVisible()) {
        m_pad->show();
        m_pad->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* makeDemoPinsCard(state::ProviderContainer& container, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("lock-demo-pins"));
    // A plain child widget paints its palette's window colour only with this switched on; the
    // chips below need it too.
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, p.tint(p.info, theme.isDark() ? 0.16 : 0.08));
    card->setPalette(palette);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel* icon = ui::plainTextLabel(ui::iconText(0xE0F9), theme.text().bodyMedium.withColor(p.infoForeground), card);
    // Replaces the text font of the label, since the code point stands for a glyph of the icon
    // font.
    icon->setFont(ui::iconFont(20));
    head->addWidget(icon);
    head->addWidget(
        ui::plainTextLabel(texts.lockDemoTitle(), theme.text().titleSmall.withColor(p.foreground), card), 1);
    column->addLayout(head);

    std::vector<DemoMember> sorted = demoMembers();
    const auto rank = [](const QString& role) {
        return role == u"OWNER" ? 0 : role == u"MANAGER" ? 1 : role == u"CASHIER" ? 2 : 3;
    };
    // The stable sort keeps members of equal rank in the order demoMembers gave them, and roles
    // outside the three named ones go last.
    std::stable_sort(sorted.begin(), sorted.end(),
        [&](const DemoMember& a, const DemoMember& b) { return rank(a.roleKey) < rank(b.roleKey); });
    auto* chips = new QWidget(card);
    auto* wrap = new ui::WrapLayout(chips, 8, 8, Qt::AlignLeading);
    for (const DemoMember& pin : sorted) {
        auto* chip = new QWidget(chips);
        chip->setObjectName(QStringLiteral("lock-demo-pin-") + pin.roleKey);
        chip->setAutoFillBackground(true);
        QPalette chipPalette = chip->palette();
        chipPalette.setColor(QPalette::Window, p.card);
        chip->setPalette(chipPalette);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(8);
        row->addWidget(ui::plainTextLabel(
            storeRoleLabel(texts, pin.roleKey), theme.text().bodySmall.withColor(p.mutedForeground), chip));
        row->addWidget(new ui::LtrText(
            pin.pin, { .style = theme.text().bodyLarge.withWeight(600).withColor(p.foreground), .mono = true }, chip));
        wrap->addWidget(chip);
    }
    column->addWidget(chips);
    column->addWidget(new onboarding::DemoExitButton(container, {}, card), 0, Qt::AlignLeading);
    return card;
}

} // namespace tarlex::lock
