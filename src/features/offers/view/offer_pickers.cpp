/*
 * Asks for an offer's day or time in an adaptive sheet and hands the answer to a callback. In both
 * functions a builder makes the content, the content closes the sheet with a QVariant, and the
 * result handler turns that value back into arguments for `done`. The handlers own what they
 * capture, so they do not depend on the caller's arguments staying alive.
 */
#include "features/offers/view/offer_pickers.h"

#include "features/offers/flow/offer_form.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/forms/calendar.h"
#include "ui/kit_icons.h"

#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarlex::offers {

void showOfferDayPicker(
    QWidget* context, const QString& current, const QString& today, std::function<void(const QString&)> done)
{
    const DayRange range = offerDayRange(today);
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).promotionsDateLabel();
    options.maxWidth = 420;
    options.builder = [=](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // The calendar is bounded by whole years, and opens on the month of `current`: 2025-03-17
        // keeps "2025-03-" and gains "01".
        ui::KCalendarOptions calendar { .selected = current,
            .month = current.left(8) + QStringLiteral("01"),
            .today = today,
            .minYear = range.first.left(4).toInt(),
            .maxYear = range.last.left(4).toInt(),
            .onPicked = [&sheet](const QString& key) { sheet.close(QVariant(key)); } };
        auto* widget = new ui::KCalendar(std::move(calendar), &parent);
        widget->setObjectName(QStringLiteral("offer-day-picker"));
        return widget;
    };
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done), range](std::optional<QVariant> value) {
        // A day in the last year but past the range's end can still come back from the calendar,
        // so the exact range is checked here; such a day closes the sheet without calling `done`.
        if (value && range.contains(value->toString()))
            done(value->toString());
    });
}

void showOfferTimePicker(QWidget* context, int hour, int minute, std::function<void(int, int)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).promotionsTimeLabel();
    options.maxWidth = 360;
    options.builder = [=](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        auto* box = new QWidget(&parent);
        box->setObjectName(QStringLiteral("offer-time-picker"));
        // Keeps the hour left of the minute in right-to-left languages too.
        box->setLayoutDirection(Qt::LeftToRight);
        auto* column = new QVBoxLayout(box);
        auto* row = new QHBoxLayout();
        auto* hours = new QSpinBox(box);
        hours->setObjectName(QStringLiteral("offer-time-hour"));
        hours->setRange(0, 23);
        hours->setValue(hour);
        hours->setWrapping(true);
        auto* minutes = new QSpinBox(box);
        minutes->setObjectName(QStringLiteral("offer-time-minute"));
        minutes->setRange(0, 59);
        minutes->setValue(minute);
        minutes->setWrapping(true);
        row->addWidget(hours);
        row->addWidget(minutes);
        column->addLayout(row);
        ui::AppButtonOptions ok;
        ok.label = ui::catalogueOf(box).commonSave();
        ok.icon = ui::icons::check.codePoint;
        // Both numbers travel as one count of minutes: 14:35 becomes 875, which the handler splits
        // into 875 / 60 = 14 and 875 % 60 = 35.
        ok.onPressed = [&sheet, hours, minutes] { sheet.close(QVariant(hours->value() * 60 + minutes->value())); };
        auto* confirm = new ui::AppButton(std::move(ok), box);
        confirm->setObjectName(QStringLiteral("offer-time-confirm"));
        column->addWidget(confirm);
        return box;
    };
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        // Tests for a value, not for non-zero, because midnight is 0.
        if (value)
            done(value->toInt() / 60, value->toInt() % 60);
    });
}

} // namespace tarlex::offers
