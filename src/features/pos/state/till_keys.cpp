/*
 * Pure rules that turn a key event into at most one action and work out where a mark or a quantity
 * ends up. tillKeyAction gives just the kind and the direction; the mark and quantity functions
 * then compute the new position or amount from the caller's current state. Nothing is remembered
 * between calls, so that state has to be passed in fresh each time.
 */
#include "features/pos/state/till_keys.h"

#include "core/catalog/measure.h"

#include <Qt>

#include <algorithm>

namespace tarlex::pos {

QString toString(TillKeyKind kind)
{
    switch (kind) {
    case TillKeyKind::resultMove:
        return QStringLiteral("TillKeyKind.resultMove");
    case TillKeyKind::resultPick:
        return QStringLiteral("TillKeyKind.resultPick");
    case TillKeyKind::searchEnter:
        return QStringLiteral("TillKeyKind.searchEnter");
    case TillKeyKind::clearSearch:
        return QStringLiteral("TillKeyKind.clearSearch");
    case TillKeyKind::cartMove:
        return QStringLiteral("TillKeyKind.cartMove");
    case TillKeyKind::cartStep:
        return QStringLiteral("TillKeyKind.cartStep");
    case TillKeyKind::cartRemove:
        return QStringLiteral("TillKeyKind.cartRemove");
    case TillKeyKind::toSearch:
        return QStringLiteral("TillKeyKind.toSearch");
    case TillKeyKind::help:
        return QStringLiteral("TillKeyKind.help");
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind is not handled.
    return {};
}

std::optional<TillKeyAction> tillKeyAction(const TillKeyInput& in)
{
    // The second and later keys of a fast burst are a scanner's, whatever they look like.
    if (in.alt || in.ctrlOrMeta || in.burstRun >= 2)
        return std::nullopt;
    const bool hasText = !in.searchText.isEmpty();
    // Spaces count as text here, so plus, minus and Delete stay ordinary input until the search
    // field is completely empty.
    const bool cartShortcut = !hasText && in.cartLines > 0;
    if (in.key == Qt::Key_Down || in.key == Qt::Key_Up) {
        const int step = in.key == Qt::Key_Down ? 1 : -1;
        // The arrows go by the trimmed text instead: with only spaces typed they move through the
        // cart. With real text but no results they do nothing, rather than moving a cart line out
        // of sight of the search.
        if (!in.searchText.trimmed().isEmpty()) {
            if (in.resultCount > 0)
                return TillKeyAction { step, TillKeyKind::resultMove };
            return std::nullopt;
        }
        if (in.cartLines > 0)
            return TillKeyAction { step, TillKeyKind::cartMove };
        return std::nullopt;
    }
    if (in.key == Qt::Key_Return || in.key == Qt::Key_Enter) {
        // A marked result wins over the typed text. Without focus in the search field, Enter is
        // left to whatever has it.
        if (in.searchFocused && hasText)
            return TillKeyAction { 0, in.hasMark ? TillKeyKind::resultPick : TillKeyKind::searchEnter };
        return std::nullopt;
    }
    // Pressed twice, Escape first clears the text and then, with the field empty, leads to the
    // search.
    if (in.key == Qt::Key_Escape)
        return TillKeyAction { 0, hasText ? TillKeyKind::clearSearch : TillKeyKind::toSearch };
    // The character is tested as well as the key, because on some layouts the sign comes from
    // another key.
    if (in.key == Qt::Key_Plus || in.character == QLatin1String("+")) {
        if (cartShortcut)
            return TillKeyAction { 1, TillKeyKind::cartStep };
        return std::nullopt;
    }
    if (in.key == Qt::Key_Minus || in.character == QLatin1String("-")) {
        if (cartShortcut)
            return TillKeyAction { -1, TillKeyKind::cartStep };
        return std::nullopt;
    }
    if (in.key == Qt::Key_Delete) {
        if (cartShortcut)
            return TillKeyAction { 0, TillKeyKind::cartRemove };
        return std::nullopt;
    }
    // The second character is the Arabic question mark.
    if (in.character == QLatin1String("?") || in.character == QStringLiteral("\u061F")) {
        if (!hasText)
            return TillKeyAction { 0, TillKeyKind::help };
        return std::nullopt;
    }
    return std::nullopt;
}

int moveMark(int current, int step, int count)
{
    if (count < 1)
        return -1;
    // With 5 results and no mark, Up gives 4 and Down gives 0.
    if (current < 0 || current >= count)
        return step < 1 ? count - 1 : 0;
    // No wrapping: Down on the last of 5 results stays at 4.
    return std::clamp(current + step, 0, count - 1);
}

std::optional<QString> moveCartMark(const QStringList& lineIds, const std::optional<QString>& currentId, int step)
{
    if (lineIds.isEmpty())
        return std::nullopt;
    // A line that has left the cart gives -1, the same as no selection.
    const qsizetype at = currentId ? lineIds.indexOf(*currentId) : -1;
    if (at < 0)
        return step < 0 ? lineIds.last() : lineIds.first();
    return lineIds.at(std::clamp<qsizetype>(at + step, 0, lineIds.size() - 1));
}

int64_t quantityStepMilli(const QString& unitKey, bool decimalPiece)
{
    if (unitKey == QLatin1String("kg"))
        return 50;
    if (unitKey == QLatin1String("g") || unitKey == QLatin1String("ml"))
        return 10000;
    if (unitKey == QLatin1String("liter"))
        return 100;
    if (unitKey == QLatin1String("meter"))
        return 1000;
    // Measured units have returned by now, so decimalPiece has no effect on them.
    return decimalPiece ? 100 : 1000;
}

int64_t steppedQuantityMilli(const QString& unitKey, int64_t quantityMilli, int step, bool decimalPiece)
{
    const int64_t size = quantityStepMilli(unitKey, decimalPiece);
    const int64_t next = quantityMilli + step * size;
    // For "kg" the step is 50: 120 goes down to 70, but from 70 the next would be 20, so 70 stays.
    if (isMeasured(unitKey) || decimalPiece)
        return next < size ? quantityMilli : next;
    // A counted line of 1500 goes to 500 and then to 0, not to -500.
    return std::max<int64_t>(next, 0);
}

} // namespace tarlex::pos
