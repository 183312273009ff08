/*
 * Lets the user set a time of day with two spin boxes and reports it as minutes since midnight.
 * The save button and Return in either box both lead to pick(), which joins the two values. The
 * sheet function closes its sheet with that number and passes it to the caller, or passes none
 * when the sheet ends without a pick.
 */
#include "features/tables/reservations/view/time_pick_sheet.h"

#include "ui/autofocus.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarlex::tables_screens {

namespace {

// A clock field: "20:05", never "20:5". Return takes what was typed into it, then picks the
// time, as the sheet's button does: a spin box lets Return pass by, and it would end nowhere.
class ClockSpinBox final : public QSpinBox {
public:
    ClockSpinBox(std::function<void()> onReturn, QWidget* parent)
        : QSpinBox(parent)
        , m_onReturn(std::move(onReturn))
    {
    }

protected:
    // Pads to two digits in base 10, so 5 is shown as "05".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The base class goes first because it turns the typed text into the value; calling back
        // earlier could pick the old time.
        QSpinBox::keyPressEvent(event);
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_onReturn) {
            // The base class leaves Return ignored, so accepting it keeps it from travelling on to
            // the parent. The callback comes last, as it may close the sheet this box is in.
            event->accept();
            m_onReturn();
        }
    }

private:
    std::function<void()> m_onReturn;
};

} // namespace

// Takes the starting time as minutes since midnight.
TimePickBody::TimePickBody(int64_t minutes, std::function<void(int64_t)> onPicked, QWidget* parent)
    : QWidget(parent)
    , m_onPicked(std::move(onPicked))
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* rowWidget = new QWidget(this);
    // Clock times read left to right in every language.
    rowWidget->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    m_hours = new ClockSpinBox([this] { pick(); }, rowWidget);
    m_hours->setObjectName(QStringLiteral("time-hours"));
    m_hours->setRange(0, 23);
    // Each box wraps on its own: minutes passing 59 don't move the hour.
    m_hours->setWrapping(true);
    // 1205 gives 1205 / 60 = 20 hours and 1205 % 60 = 5 minutes, shown as 20:05. The % 24 brings
    // later values back into one day, so 1500 becomes 01:00.
    m_hours->setValue(static_cast<int>(minutes / 60 % 24));
    m_minutes = new ClockSpinBox([this] { pick(); }, rowWidget);
    m_minutes->setObjectName(QStringLiteral("time-minutes"));
    m_minutes->setRange(0, 59);
    m_minutes->setWrapping(true);
    // The arrows move by five minutes, but any minute can still be typed.
    m_minutes->setSingleStep(5);
    m_minutes->setValue(static_cast<int>(minutes % 60));
    for (QSpinBox* box : { m_hours, m_minutes }) {
        box->setFont(theme.text().headlineSmall.font());
        box->setAlignment(Qt::AlignCenter);
        box->setMinimumHeight(56);
    }
    m_hours->setDisplayIntegerBase(10);
    // The keys start on the hours, so that the time is set with arrows, Tab and Return.
    ui::autofocusSoon(*m_hours);
    m_minutes->setDisplayIntegerBase(10);
    row->addStretch(1);
    row->addWidget(m_hours);
    row->addWidget(ui::plainTextLabel(QStringLiteral(":"), theme.text().headlineSmall, rowWidget));
    row->addWidget(m_minutes);
    row->addStretch(1);
    column->addWidget(rowWidget);
    auto* ok = new ui::AppButton({ .label = l.commonSave(), .onPressed = [this] { pick(); }, .expand = true }, this);
    ok->setObjectName(QStringLiteral("time-save"));
    column->addWidget(ok);
}

// Reports 20:05 as 20 * 60 + 5 = 1205; the box ranges keep the result within 0 to 1439. It doesn't
// close anything itself.
void TimePickBody::pick()
{
    if (m_onPicked)
        m_onPicked(static_cast<int64_t>(m_hours->value()) * 60 + m_minutes->value());
}

void showTimePickSheet(QWidget* context, int64_t minutes, std::function<void(std::optional<int64_t>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).tablesStartsAt();
    options.maxWidth = 360;
    options.builder = [minutes](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // The body's callback holds the sheet weakly, so a pick after the sheet is gone does
        // nothing.
        QPointer<ui::AdaptiveSheet> alive(&sheet);
        return new TimePickBody(
            minutes,
            [alive](int64_t picked) {
                if (alive)
                    alive->close(QVariant(static_cast<qlonglong>(picked)));
            },
            &parent);
    };
    // An empty result means the sheet was dismissed and is passed on as none, which keeps it apart
    // from midnight, a picked 0.
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> v) {
        if (done)
            done(v ? std::optional<int64_t>(v->toLongLong()) : std::nullopt);
    });
    // Without a sheet no pick can follow, so the caller gets its answer here.
    if (!sheet && done)
        done(std::nullopt);
}

} // namespace tarlex::tables_screens
