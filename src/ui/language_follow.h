#pragma once

// Widgets built once in the window's language and kept while they are open (a sheet, a
// dialog, a notice) follow a language switch in place: every text of theirs that is a message
// of the language they were built in is said again in the new one, and what the user typed,
// chose or scrolled to stays as it is.

#include <functional>

class QLabel;
class QString;
class QWidget;

namespace tarlex::ui {

// From now on, each language change of the window re-texts `root` and the widgets under it;
// `after` runs once they are re-texted (to lay out again what depends on the texts).
void followLanguageSwitch(QWidget& root, std::function<void()> after = {});

// Re-texts `root` and the widgets under it from the language `from` to the language `to`
// (catalogue codes): labels, buttons, placeholders, list choices, tooltips and accessible names.
void retextWidgets(QWidget& root, const QString& from, const QString& to);

// Marks `widget` as showing what the user typed or named (a reason, a name): a switch leaves
// its texts as they are even where they read as a message of the old language ("Kunde").
void keepOwnText(QWidget& widget);

// Gives `label` the text `make` returns now and again on each language change of the window,
// for a text worked out from values that reads two ways once written (an English "29.12" is a
// day and a number alike): `make` reads the language from the label's place when it runs. A
// later call replaces the earlier `make`.
void setRemadeText(QLabel& label, std::function<QString()> make);

} // namespace tarlex::ui
