/*
 * Shows the band that is there while the session is a demo, and holds two small widgets that other
 * demo screens embed. A change of the session provider runs refresh(), which either drops the
 * content and hides the band or has build() make a new row of widgets. resizeEvent() rebuilds that
 * row when the width crosses the limit between the two layouts. Taps go on to confirmLeaveDemo()
 * and createAccountFromDemo(), which ask the user first. The row is replaced as a whole, so
 * nothing may keep m_content or m_chip across a build().
 */
#include "features/onboarding/face/demo_bar.h"
#include "features/onboarding/face/demo_exits.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "services/demo/demo_register_service.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace tarlex::onboarding {

namespace {

constexpr char32_t kLogOutIcon = 0xE10E;
constexpr char32_t kUserPlusIcon = 0xE1A2;
constexpr int kBarHeight = 44;
constexpr int kChipHeight = 30;

} // namespace

// The container is kept by reference and read again on later session changes and taps, so it must
// outlive the bar. `go` may be empty: the dialogs test it before calling it.
DemoBar::DemoBar(state::ProviderContainer& container, DemoGo go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("demo-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::sessionProvider);
    // With m_started still false, this first call can't take the early return. Outside a demo
    // m_shown and the session already agree, and the return would skip hide().
    refresh();
    // From here on the bar shows itself when demo mode begins; until now its parent's layout
    // does, also after the till's header has taken it over.
    m_started = true;
}

QSize DemoBar::sizeHint() const
{
    if (!m_shown)
        return { 0, 0 };
    return { QWidget::sizeHint().width(), std::max(kBarHeight, QWidget::sizeHint().height()) };
}

QSize DemoBar::minimumSizeHint() const
{
    if (!m_shown)
        return { 0, 0 };
    // The width of 0 lets the parent make the bar narrower than its row of widgets. With the row's
    // real minimum, the wide layout could hold the bar open and keep it from reaching the narrow
    // one.
    return { 0, std::max(kBarHeight, QWidget::minimumSizeHint().height()) };
}

void DemoBar::refresh()
{
    const bool demo = m_container.read(app_state::sessionProvider).isDemo();
    if (m_started && demo == m_shown)
        return;
    m_shown = demo;
    if (!demo) {
        if (m_content) {
            ui::retireWidget(m_content, ui::Retire::detached);
        }
        m_content = nullptr;
        m_chip = nullptr;
        // Takes back the floor of 44 set below: an explicit minimum height would outrank the zero
        // size hints.
        setMinimumHeight(0);
        hide();
        return;
    }
    setMinimumHeight(kBarHeight);
    // A width of 0 says nothing yet and counts as wide: 439 gives the narrow layout, 440 the wide
    // one. resizeEvent() decides again when the width changes.
    m_narrow = width() > 0 && width() < kDemoBarWideFrom;
    build();
    if (m_started)
        show();
    if (!m_referralChecked) {
        // Set before the timer fires, so a demo that ends and starts again meanwhile queues no
        // second check. The timer is bound to the bar and does nothing once the bar is gone.
        m_referralChecked = true;
        // After the frame that first shows the bar, once per bar.
        QTimer::singleShot(0, this, [this] { checkReferralNotice(); });
    }
}

void DemoBar::build()
{
    if (m_content) {
        // The tap that led here may still run inside the old content.
        ui::retireWidget(m_content, ui::Retire::detached);
    }
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), ui::StatusTone::info);
    const AppLocalizations texts = ui::catalogueOf(this);
    m_content = new QWidget(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(8);

    QLabel* icon = ui::plainTextLabel(
        ui::iconText(ui::icons::info.codePoint), theme.text().bodyMedium.withColor(colors.foreground), m_content);
    icon->setFont(ui::iconFont(18));
    row->addWidget(icon);
    QLabel* title = nullptr;
    if (m_narrow) {
        // The short title says little on its own: the icon carries the full name for a reader.
        icon->setAccessibleName(texts.onboardingDemoBar());
        title = ui::plainTextLabel(
            texts.demoStartBarShort(), theme.text().labelLarge.withWeight(700).withColor(colors.foreground), m_content);
        title->setObjectName(QStringLiteral("demo-bar-short"));
    } else {
        title = ui::plainTextLabel(
            texts.onboardingDemoBar(), theme.text().labelLarge.withWeight(600).withColor(colors.foreground), m_content);
        title->setObjectName(QStringLiteral("demo-bar-title"));
    }
    row->addWidget(title);
    row->addStretch(1);

    QPointer<DemoBar> self(this);
    m_chip = new CreateAccountChip(texts.onboardingCreateAccount(), !m_narrow, m_content);
    m_chip->setObjectName(QStringLiteral("demo-bar-create-account"));
    // Capped at 55 % of the bar, so a long label is cut before it crowds out the exit: 220 pixels
    // in a bar of 400.
    m_chip->setMaximumWidth(std::max(0, int(width() * 0.55)));
    connect(m_chip, &QPushButton::clicked, this, [this] { createAccountFromDemo(this, m_container, m_go); });
    row->addWidget(m_chip);

    QWidget* exit = nullptr;
    if (m_narrow) {
        auto* button = new QToolButton(m_content);
        button->setText(ui::iconText(kLogOutIcon));
        button->setFont(ui::iconFont(20));
        button->setAutoRaise(true);
        button->setMinimumSize(40, 40);
        button->setToolTip(texts.demoExit());
        button->setAccessibleName(texts.demoExit());
        connect(button, &QToolButton::clicked, this, [this] { confirmLeaveDemo(this, m_container, m_go); });
        exit = button;
    } else {
        exit = new ui::AppButton({ .label = texts.demoExit(),
                                     .onPressed = [this] { confirmLeaveDemo(this, m_container, m_go); },
                                     .variant = ui::AppButtonVariant::tertiary },
            m_content);
    }
    exit->setObjectName(QStringLiteral("demo-bar-exit"));
    row->addWidget(exit);
    layout()->addWidget(m_content);
    m_content->show();
    // The size hints follow the content, so the parent's layout has to ask for them again.
    updateGeometry();
}

void DemoBar::checkReferralNotice()
{
    bool due = false;
    try {
        due = m_container.read(services::demoRegisterServiceProvider)->takeReferralUnknownNotice();
    } catch (const std::exception&) {
        // The service reports its own errors; without it there is no notice.
    }
    if (due)
        ui::showNotice(this, ui::catalogueOf(this).demoStartReferralUnknown(), ui::NoticeKind::info);
}

void DemoBar::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), ui::statusColors(ui::themeOf(this).palette(), ui::StatusTone::info).background);
}

void DemoBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_shown)
        return;
    const bool narrow = width() < kDemoBarWideFrom;
    // Only crossing 440 swaps the widgets. From 460 to 430 the row is rebuilt; from 430 to 400 it
    // stays, and just the chip's cap moves from 236 to 220.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        build();
    } else if (m_chip) {
        m_chip->setMaximumWidth(std::max(0, int(width() * 0.55)));
    }
}

CreateAccountChip::CreateAccountChip(const QString& label, bool withIcon, QWidget* parent)
    : QPushButton(label, parent)
    , m_withIcon(withIcon)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setFont(ui::themeOf(this).text().labelMedium.withWeight(600).font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CreateAccountChip::sizeHint() const
{
    const int iconWidth = m_withIcon ? 16 + 6 : 0;
    // The fractional advance, rounded up: a shaped (Arabic) label can be a fraction wider than
    // its whole-pixel advance, and would be cut to an ellipsis in a chip of exactly that width.
    const int label = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
    // A label of 80.3 pixels counts as 82: rounded up, plus one. With the icon that makes 82 + 22
    // + 24 = 128, and paintEvent() takes off the same 24 and 22, leaving the label its 82. The
    // numbers in both methods must change together.
    return { label + iconWidth + 24, kChipHeight };
}

QSize CreateAccountChip::minimumSizeHint() const
{
    return { 24 + fontMetrics().horizontalAdvance(QStringLiteral("…")), kChipHeight };
}

void CreateAccountChip::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, isDown() ? p.primary.darker(115) : underMouse() ? p.primary.lighter(108) : p.primary);
    if (hasFocus()) {
        painter.setPen(QPen(p.ring, 2));
        painter.drawPath(shape);
    }
    painter.setPen(p.primaryForeground);
    QRect inner = rect().adjusted(12, 0, -12, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_withIcon) {
        // QRect::right() is the last pixel inside, so a box of 16 that ends there starts at
        // right() - 15. In a chip 128 wide the icon covers 100 to 115 from right to left, 12 to 27
        // otherwise.
        const QRect iconBox = rtl ? QRect(inner.right() - 15, inner.center().y() - 8, 16, 16)
                                  : QRect(inner.left(), inner.center().y() - 8, 16, 16);
        painter.setFont(ui::iconFont(15));
        painter.drawText(iconBox, Qt::AlignCenter, ui::iconText(kUserPlusIcon));
        inner = rtl ? inner.adjusted(0, 0, -22, 0) : inner.adjusted(22, 0, 0, 0);
    }
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, inner.width());
    // The side is already chosen from the layout direction; AlignAbsolute keeps Qt from mirroring
    // it a second time.
    painter.drawText(inner, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, shown);
}

DemoExitButton::DemoExitButton(state::ProviderContainer& container, DemoGo go, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("demo-exit-button"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    state::ProviderContainer* c = &container;
    m_button = new ui::AppButton({ .label = ui::catalogueOf(this).demoExit(),
                                     .onPressed = [this, c, go] { confirmLeaveDemo(this, *c, go); },
                                     .variant = ui::AppButtonVariant::secondary,
                                     .icon = kLogOutIcon },
        this);
    layout->addWidget(m_button, 0, Qt::AlignLeading);
}

DemoForgetOption::DemoForgetOption(std::shared_ptr<bool> value, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_box = new QCheckBox(ui::catalogueOf(this).demoStartForgetOption(), this);
    m_box->setObjectName(QStringLiteral("demo-forget-option"));
    // Set before the signal is connected, so showing the starting value writes nothing back.
    // Without a flag the box starts unchecked and toggling it changes nothing else.
    m_box->setChecked(m_value && *m_value);
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        if (m_value)
            *m_value = on;
    });
    layout->addWidget(m_box);
}

} // namespace tarlex::onboarding
