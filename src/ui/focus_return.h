#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace tarlex::ui {

// The first control inside `area`, in the focus chain's order, that the user could tab to now;
// none when there is none.
QWidget* firstControlIn(QWidget& area);

// The first control of `page`'s own that the user could tab to now, in the focus chain's order,
// past the shell's actions that its page bar carries; none when there is none.
QWidget* firstPageControlIn(QWidget& page);

// A part of a page made after the parts around it (a card made again alone, the rest of a
// page made over several turns) stands at the end of the window's keys' order, and Tab from
// its last control goes back to the sidebar. The controls inside `part` that Tab stops at go
// right after the last such control of the nearest of `above` (the parts before it on the page,
// in their order; empty ones are skipped) that has any.
void placeKeysAfter(QWidget& part, const std::vector<QWidget*>& above);

// Gives the keys to the page's first control of its own. A page that has none yet (its content
// still loading) takes them itself, and hands them to its first control as soon as one shows,
// unless the keys have gone elsewhere meanwhile.
void givePageTheKeys(QWidget& page);
// The same for a page built anew (in another language): the keys go to its control named
// `name` (the one that had them in the old build) once it shows, or else to its first control.
void givePageTheKeys(QWidget& page, const QString& name);

// Where the keyboard focus was when an overlay (a sheet, a confirmation) opened, so that it
// goes back there when the overlay closes and the keys work on the page as before. The page
// may have rebuilt that control meanwhile (a removed cart line, a refreshed list): the focus
// then goes to the nearest former ancestor that still shows, into its first control that
// takes the focus, or onto the ancestor itself so that its screen's keys still arrive.
class FocusReturn final {
public:
    // Remembers the present focus; `overlay` is the surface that is about to take it.
    explicit FocusReturn(QWidget& overlay);

    // Gives the focus back at once, and once more after the overlay's owner has acted on its
    // answer (a rebuild of the page happens in the next turn), unless the focus has found a
    // place of its own by then (a further sheet the answer opened).
    void restore();

private:
    static bool lost(const QWidget* overlay);
    // After the control that had the focus back went with a rebuild: hiding the old content
    // made Qt pass the focus on to the next in the chain (the sidebar when the page ends
    // there), which is no place the user chose.
    bool displaced() const;
    // The nearest former ancestor that still shows.
    QWidget* survivor() const;
    void giveBack() const;

    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    // The control's name, to find the one the rebuild put in its place.
    QString m_focusName;
    // The focus's ancestors up to its window, nearest first.
    std::vector<QPointer<QWidget>> m_ancestors;
};

// The keys of a page that its screen builds anew under the user's hand (a switch turned, a scan
// shown): Qt hands them on to the next control in the chain as the old build goes, the
// sidebar's first entry when the page ends there, where the next Space or Enter leaves the
// page. Taken just before the old build is retired, handed on once the new one is in place.
class KeysAcrossRebuild final {
public:
    // `screen` holds both builds; `old` is the build about to go (none on the first build), or
    // the screen itself when the parts it holds are rebuilt in place.
    KeysAcrossRebuild(QWidget& screen, const QWidget* old);

    // To the control of the same name in `rebuilt` when it can take them now, else onto the
    // screen itself, so that its keys still arrive; nothing when the keys were not in the screen.
    // When that control is gone, to `standIn`: the control the rebuild put in its place ("Done"
    // for the "Reorder" pressed).
    void handOn(QWidget& rebuilt, const QString& standIn = {}) const;

private:
    QPointer<QWidget> m_screen;
    bool m_held = false;
    QString m_name;
    // The old build's size: at it the new one builds its sections at once.
    QSize m_size;
};

} // namespace tarlex::ui
