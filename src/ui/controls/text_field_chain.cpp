/*
 * Works out which text input Return leads to. textFieldsAround() gathers the inputs that share a
 * sheet or window with the focused one and sorts them by their place in it, and nextTextField()
 * takes the entry after it. The list is built anew on each call, so fields shown, hidden or moved
 * in between are taken into account.
 */
#include "ui/controls/text_field_chain.h"

#include "ui/controls/adaptive_sheet.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace tarlex::ui {

namespace {

bool isTextInput(const QWidget* w)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        return !line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        return !plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
        return !rich->isReadOnly();
    }
    return false;
}

// Starts at `w` itself, so a sheet or a window is its own scope.
QWidget* scopeOf(QWidget* w)
{
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<AdaptiveSheet*>(p) || p->isWindow()) {
            return p;
        }
    }
    return nullptr;
}

// isVisible() is also false when a parent is hidden, which drops the fields of a folded section.
bool takesFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

QList<QWidget*> textFieldsAround(QWidget* focus)
{
    QWidget* scope = focus ? scopeOf(focus) : nullptr;
    if (!scope) {
        return {};
    }
    struct Entry {
        QWidget* widget;
        QRect box;
    };
    std::vector<Entry> entries;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        // Inputs of a sheet above the scope belong to that sheet.
        if (isTextInput(w) && takesFocus(w) && scopeOf(w) == scope) {
            entries.push_back({ w, QRect(w->mapTo(scope, QPoint(0, 0)), w->size()) });
        }
    }
    if (std::none_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.widget == focus; })) {
        return {};
    }
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.box.top() < b.box.top(); });
    const bool rtl = scope->layoutDirection() == Qt::RightToLeft;
    QList<QWidget*> ordered;
    for (size_t start = 0; start < entries.size();) {
        // One row: the inputs whose top lies above the bottom of the row's first input.
        size_t end = start + 1;
        // A first input with top 0 and height 48 has its bottom at 47: one with top 10 joins the
        // row, one with top 60 starts the next.
        while (end < entries.size() && entries[end].box.top() < entries[start].box.bottom()) {
            ++end;
        }
        std::stable_sort(entries.begin() + qsizetype(start), entries.begin() + qsizetype(end),
            [rtl](const Entry& a, const Entry& b) {
                return rtl ? a.box.left() > b.box.left() : a.box.left() < b.box.left();
            });
        for (size_t i = start; i < end; ++i) {
            ordered << entries[i].widget;
        }
        start = end;
    }
    return ordered;
}

QWidget* nextTextField(QWidget* focus)
{
    const QList<QWidget*> fields = textFieldsAround(focus);
    const qsizetype at = fields.indexOf(focus);
    // A `focus` outside the list is found at -1 and so has no next field.
    return at >= 0 && at + 1 < fields.size() ? fields[at + 1] : nullptr;
}

} // namespace tarlex::ui
