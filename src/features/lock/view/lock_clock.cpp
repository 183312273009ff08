/*
 * Shows the store's time above its date and keeps both current. Each refresh reads the app clock
 * once, formats both labels from that one reading and starts the single-shot timer for the rest of
 * the minute, whose timeout refreshes again.
 */
#include "features/lock/view/lock_clock.h"

#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/theme_scope.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::lock {

int64_t msToNextMinute(int64_t nowMs)
{
    // The second modulo folds a negative remainder into 0 to 59999, as % keeps the sign of
    // `nowMs`: 125300 gives 5300 and a wait of 54700, -1 gives 59999 and a wait of 1. Exactly on a
    // minute the wait is 60000, not 0.
    const int64_t intoMinute = ((nowMs % 60000) + 60000) % 60000;
    return std::max<int64_t>(0, 60000 - intoMinute);
}

LockClock::LockClock(state::ProviderContainer& container, std::optional<QString> timeZone, bool large, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_zone(std::move(timeZone))
{
    setObjectName(QStringLiteral("lock-clock"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui::TarlexTextStyle timeStyle = theme.text().displayLarge.withSize(large ? 56 : 40).withWeight(600);
    timeStyle.height = 1.1;
    m_time = new ui::LtrText(QString(), { .style = timeStyle }, this);
    m_time->setObjectName(QStringLiteral("lock-clock-time"));
    column->addWidget(m_time, 0, Qt::AlignLeading);
    m_day = new QLabel(this);
    m_day->setObjectName(QStringLiteral("lock-clock-day"));
    m_day->setTextFormat(Qt::PlainText);
    m_day->setFont(theme.text().bodyLarge.font());
    QPalette palette = m_day->palette();
    palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
    m_day->setPalette(palette);
    column->addWidget(m_day, 0, Qt::AlignLeading);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LockClock::minuteReached);
    // Must come last: refresh() writes to both labels and starts the timer.
    refresh();
}

QString LockClock::timeText() const
{
    return m_time->text();
}

QString LockClock::dayText() const
{
    return m_day->text();
}

void LockClock::minuteReached()
{
    refresh();
}

void LockClock::refresh()
{
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    const QVariant instant = QVariant::fromValue(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
    m_time->setText(formatTime(instant, m_zone));
    m_day->setText(formatDay(instant, ui::catalogueOf(this).localeName(), m_zone));
    // The wait is at most 60000, so the cast to int loses nothing. If the timer fires a little
    // early, the same minute is shown again and a short wait follows.
    m_timer->start(int(msToNextMinute(now)));
}

} // namespace tarlex::lock
