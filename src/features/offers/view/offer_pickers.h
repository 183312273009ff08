#pragma once

// The pickers of the offer window: the day, from 1 January of last year to 1 January five
// years on (days past that end are not taken), and the time as hour and minute.

#include <QString>

#include <functional>

class QWidget;

namespace tarlex::offers {

// `done` hears a picked day key; a dismissed sheet says nothing.
void showOfferDayPicker(
    QWidget* context, const QString& current, const QString& today, std::function<void(const QString&)> done);
// `done` hears the picked hour and minute; a dismissed sheet says nothing.
void showOfferTimePicker(QWidget* context, int hour, int minute, std::function<void(int, int)> done);

} // namespace tarlex::offers
