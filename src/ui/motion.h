#pragma once

#include <chrono>

class QWidget;

namespace tarlex::ui {

// The one switch for reduced motion, per window: the host sets it from the platform's
// accessibility setting (none says so here, so it is off unless set), tests set it directly.
void setReduceMotion(QWidget& window, bool reduce);
bool reduceMotion(const QWidget* context);

// Every timed animation takes its duration through here: zero while reduced motion is on.
std::chrono::milliseconds motion(const QWidget* context, std::chrono::milliseconds duration);

} // namespace tarlex::ui
