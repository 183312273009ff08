#pragma once

// How a screen takes out a part it has built, to build it anew from the present state.
//
// A rebuild usually runs inside a signal of the part it replaces: the tap on a tile that
// switches a step, a provider refresh the old body subscribed to, a key on one of its fields.
// Deleting that part at once would pull the object out from under the running call, so a
// retired part goes in two steps: it is hidden now, so that nothing paints it, hits it or
// keeps the keyboard focus in it (Qt hands the focus on to the next control in the chain while
// the window still has one), and deleted once control returns to the event loop.

class QLayout;
class QWidget;

namespace tarlex::ui {

// What a retired widget gives up beside being seen, between now and its deletion.
enum class Retire {
    // It stays its parent's child until then: a click still running in it reads its theme and
    // catalogue through its parents as before.
    hidden,
    // It and everything inside it lose their object names, so that a lookup by name finds only
    // the part that replaces it (the new body repeats the old one's names).
    nameless,
    // It leaves its parent at once, so that no findChild, no layout and no walk over the
    // parent's children meets it again.
    detached,
    // It is deleted at once: only for parts in which nothing can be running, such as rows a
    // queued refresh or a field above them rebuilds.
    immediately,
};

// Takes `widget` out of sight now and deletes it once control returns to the event loop (or at
// once for Retire::immediately). A null widget is nothing to retire.
void retireWidget(QWidget* widget, Retire how = Retire::hidden);

// Takes `widget` out of `layout` first, so that the layout closes the gap in the same pass,
// then retires it.
void retireFromLayout(QLayout& layout, QWidget* widget, Retire how = Retire::hidden);

// Empties `layout`: every item goes, spacings and stretches included, and every widget in it
// is retired, those of the layouts nested in it too (a row of buttons inside a column). The
// layout itself stays, ready for the new content. `keep`, when given, stays where it is and is
// the one widget not retired (a header whose animation should run on); its layout item goes
// with the others, so the caller adds it again.
void clearLayout(QLayout& layout, Retire how = Retire::hidden, const QWidget* keep = nullptr);

// Retires every direct child widget of `holder`, whether or not a layout places it: a box
// that holds one rebuilt child, or a holder whose layout is about to be replaced.
void retireChildren(QWidget& holder, Retire how = Retire::hidden);

// Puts `next` in the place `current` held in `layout` (appended when `current` is null or not
// in it), retires `current`, shows `next` and points `current` at it.
void replaceBody(QLayout& layout, QWidget*& current, QWidget* next, Retire how = Retire::hidden);

} // namespace tarlex::ui
