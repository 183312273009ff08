/*
 * Opens a sheet with a calendar, gathers two taps on it and hands the two days to the caller as
 * day keys. The first tap is held in state shared by the calendar's callbacks and shown in the
 * label above; the second closes the sheet with both days as its value. The closing callback
 * unpacks that value, and a sheet closed without it gives nullopt.
 */
#include "features/orders/view/date_range_sheet.h"

#include "core/format/datetime.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/forms/calendar.h"
#include "ui/language_follow.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::orders {

void showDateRangeSheet(QWidget* context, const DateRangeRequest& request,
    std::function<void(std::optional<std::pair<QString, QString>>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.ordersRangePick();
    options.maxWidth = 460;
    options.builder = [request](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        const ui::TarlexTheme& theme = ui::themeOf(&parent);
        auto* box = new QWidget(&parent);
        box->setObjectName(QStringLiteral("orders-date-range"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // The days are written in the language the sheet shows now, also after a switch.
        auto showSpan = [](QLabel& label, const QString& a, const QString& b) {
            ui::setRemadeText(label, [&label, a, b] {
                const QString tag = ui::moneyLocaleTag(&label);
                const QString first = formatDayKey(a, tag, true);
                return a == b ? first : first + QStringLiteral(" – ") + formatDayKey(b, tag, true);
            });
        };
        QLabel* span = ui::plainTextLabel(QString(), theme.text().titleSmall, box);
        span->setObjectName(QStringLiteral("orders-date-range-span"));
        showSpan(*span, request.first, request.last);
        span->setAlignment(Qt::AlignCenter);
        column->addWidget(span);
        // Shared, because the calendar keeps its callback after this builder has returned, and the
        // first tap must still be there at the second. It is made anew per build, so a sheet
        // starts with no day tapped, whatever span the request marks.
        auto first = std::make_shared<std::optional<QString>>();
        QPointer<ui::AdaptiveSheet> open(&sheet);
        QPointer<QLabel> shown(span);
        ui::KCalendarOptions calendar;
        calendar.selected = request.last;
        // The first eight characters are year and month with their dashes: "2024-03-17" gives
        // "2024-03-" and so "2024-03-01".
        calendar.month = request.last.left(8) + QStringLiteral("01");
        calendar.today = request.today;
        calendar.minYear = request.minYear;
        calendar.maxYear = request.today.left(4).toInt();
        // Day keys put the year first and pad with zeros, so comparing them as text compares the
        // dates: with today "2024-03-15", a tap on "2024-03-20" becomes "2024-03-15".
        calendar.onPicked = [first, open, shown, showSpan, today = request.today](const QString& picked) {
            // Days after today hold no sales yet; a tap on one counts as today.
            const QString day = QString::compare(picked, today) > 0 ? today : picked;
            if (!*first) {
                *first = day;
                if (shown)
                    showSpan(*shown, day, day);
                return;
            }
            const QString a = **first;
            if (open)
                open->close(QVariant(QStringList { a, day }));
        };
        auto* picker = new ui::KCalendar(std::move(calendar), box);
        picker->setObjectName(QStringLiteral("orders-date-calendar"));
        column->addWidget(picker);
        return box;
    };
    ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
        if (!done)
            return;
        // A sheet dismissed before the second tap brings no days, which the caller sees as nullopt
        // and not as an empty pair.
        if (!value || !value->isValid()) {
            done(std::nullopt);
            return;
        }
        const QStringList days = value->toStringList();
        if (days.size() != 2) {
            done(std::nullopt);
            return;
        }
        done(std::make_pair(days[0], days[1]));
    });
}

} // namespace tarlex::orders
