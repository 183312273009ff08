/*
 * Decides for a key press whether the till acts on it or leaves it to the search field. A press
 * first feeds the burst tracker, and an Enter that ends a burst becomes a scan; then the screen's
 * own keys are tried, and last the key map, which weighs the search text, the results and the
 * cart. That order matters, because the key map reads the burst's current run. Work that finishes
 * later is wrapped so that it does nothing once the screen has gone, and the result mark counts
 * only for the filter text it was set under.
 */
#include "features/pos/view/screen/pos_screen_keys.h"

#include "app_state/timer/app_timer.h"
#include "core/i18n_field.h"
#include "core/pos/scanner_char.h"
#include "core/state/provider_container.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/state/human_query_gate.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/till_keys.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/keys/key_help_sheet.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/forms/text_controller.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <utility>
#include <vector>

namespace tarlex::pos {

// Nested in the class so that these helpers reach its private members without the header having to
// declare them.
struct PosScreenKeys::Impl {
    // Runs `f` only while this object lives and the screen is shown.
    template <class F> static auto live(PosScreenKeys& k, F f)
    {
        // The token is tested before `self` is touched: once it has expired the pointer dangles,
        // and the || keeps mounted() from being called on it.
        return [token = std::weak_ptr<bool>(k.m_alive), self = &k, f = std::move(f)](auto&&... args) mutable {
            if (token.expired() || !self->mounted())
                return;
            f(std::forward<decltype(args)>(args)...);
        };
    }

    // After the current event-loop turn, while the screen is still shown.
    template <class F> static void afterFrame(PosScreenKeys& k, F f)
    {
        QTimer::singleShot(0, k.m_frame.get(), live(k, std::move(f)));
    }

    static QWidget* context(const PosScreenKeys& k)
    {
        // The parent of the focus widget serves as the place to open sheets and look up texts;
        // null when the till has no focus widget.
        QWidget* focus = k.m_actions.context().tillFocus();
        return focus ? focus->parentWidget() : nullptr;
    }

    static QString language(const PosScreenKeys& k)
    {
        // Without a focus widget the search field decides the language.
        const QWidget* where = context(k);
        return ui::catalogueOf(where ? static_cast<const QObject*>(where) : k.searchWidget()).localeName();
    }

    static AppLocalizations texts(const PosScreenKeys& k)
    {
        const QWidget* where = context(k);
        return ui::catalogueOf(where ? static_cast<const QObject*>(where) : k.searchWidget());
    }

    // Read anew at each call; callers compare the returned pointers to learn whether the cart has
    // changed in between.
    static PosCartPtr cart(const PosScreenKeys& k) { return k.m_container.read(posCartProvider); }
    static PosCartController& controller(PosScreenKeys& k) { return k.m_container.notifier(posCartProvider); }

    // The search field takes the focus without selecting its text, so that the caret stays
    // where the last change of the text left it.
    static void giveSearchFocus(PosScreenKeys& k)
    {
        if (QLineEdit* edit = k.searchEdit())
            edit->setFocus(Qt::OtherFocusReason);
        else if (QWidget* field = k.searchWidget())
            field->setFocus(Qt::OtherFocusReason);
    }

    // The field and the till's search text become `text`, the caret after its end, and the
    // filter follows after its pause. Nothing happens when the field holds it already.
    static void setField(PosScreenKeys& k, const QString& text)
    {
        // Leaving early also spares a needless onSearchChanged, which would start the filter again
        // for the same text.
        if (k.searchText() == text)
            return;
        k.m_actions.codes().searchController().setText(text);
        if (QLineEdit* edit = k.searchEdit()) {
            // Writes the edit only if the controller's change has not reached it already; the
            // caret is set in both cases.
            if (edit->text() != text)
                edit->setText(text);
            edit->deselect();
            edit->setCursorPosition(static_cast<int>(text.size()));
        }
        k.m_actions.codes().onSearchChanged(text);
    }

    static void scanFromField(PosScreenKeys& k, const KeyScan& scan)
    {
        // Comes before setField, because the text change made there reaches the gate as well.
        k.humanQuery().suppress();
        // With "tea" typed by hand and 4601 scanned after it, `before` is "tea" and `code` is
        // 4601: the field goes back to "tea" and only the digits are handled as a code. A blank
        // code still restores the field but handles nothing.
        setField(k, scan.before);
        const QString code = scan.code.trimmed();
        if (code.isEmpty())
            return;
        // A copy for the callback, which may run after `scan`, a reference into onKey's local
        // value, is gone.
        const QString before = scan.before;
        k.m_actions.codes().handleCode(code, false, false, 1, live(k, [&k, before] {
            // The code handling may have emptied the field.
            setField(k, before);
            if (k.mounted() && k.m_actions.context().desktop())
                giveSearchFocus(k);
        }));
    }

    static void removeLineWithUndo(PosScreenKeys& k, const QString& lineId)
    {
        const PosCartPtr before = cart(k);
        // The place is kept for the undo; -1 means that no line has this id, and then nothing is
        // removed.
        int64_t index = -1;
        for (size_t i = 0; i < before->lines.size(); ++i) {
            if (before->lines[i].id == lineId) {
                index = static_cast<int64_t>(i);
                break;
            }
        }
        if (index < 0)
            return;
        const PosCartLine line = before->lines[static_cast<size_t>(index)];
        controller(k).remove(lineId);
        const PosCartPtr after = cart(k);
        // The same cart as before means that nothing was removed, so no notice offers an undo.
        if (after == before)
            return;
        const AppLocalizations l = texts(k);
        // With lines A, B, C and B removed, `index` is 1. If D was added before the undo, the cart
        // becomes A, B, C, D, where putting `before` back would have lost D.
        auto undo = live(k, [&k, before, after, line, index] {
            // Nothing changed the cart since: it goes back exactly as it was. Otherwise only
            // the line returns to its place and the later changes stay.
            if (cart(k) == after)
                controller(k).replace(before);
            else
                controller(k).reinsert(line, index);
        });
        k.m_actions.context().snack(l.posKeysLineRemoved(pickI18n(line.nameI18n, l.localeName())),
            ui::NoticeAction { l.packLevelsUndo(), std::move(undo) }, ui::NoticeKind::info);
    }

    static void cartStep(PosScreenKeys& k, int step)
    {
        const PosCartPtr now = cart(k);
        // The line the step applies to is the one cartMove takes as current and cartRemove
        // deletes.
        const PosCartLine* line = now->lastLine();
        if (!line)
            return;
        const QString id = line->id;
        const int64_t current = line->quantityMilli;
        // Quantities are in thousandths, so 1000 is one unit. Decimal stepping is asked for only
        // when the unit allows it and the line is not a pack of several.
        const int64_t next
            = steppedQuantityMilli(line->unitKey, current, step, line->unitDecimal && line->packQty == 1);
        // A step down to zero or below removes the line, with the undo notice, instead of storing
        // an empty quantity.
        if (next < 1) {
            removeLineWithUndo(k, id);
            return;
        }
        // A step that leaves the quantity as it was writes nothing and does not change the
        // selection.
        if (next == current)
            return;
        controller(k).setQuantity(id, next);
        controller(k).select(id);
    }

    static void showHelp(PosScreenKeys& k)
    {
        if (QWidget* where = context(k))
            showKeyHelpSheet(where, k.m_container);
    }

    // L pressed (not repeated) with exactly Control or exactly Meta (Command) held.
    static bool isLockKey(const QKeyEvent& event)
    {
        // The keypad flag is masked out because the modifiers are compared for equality;
        // Ctrl+Shift+L is thus not the lock.
        const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
        return event.key() == Qt::Key_L && !event.isAutoRepeat()
            && (held == Qt::ControlModifier || held == Qt::MetaModifier);
    }

    // The screen's own keys; none when the key is not one of them (or does not act now).
    static std::optional<bool> ownKey(PosScreenKeys& k, const QKeyEvent& event, bool ctrlOrMeta, bool canCheckout)
    {
        // True consumes the key, while an empty result sends it on to the key map, so a plain D or
        // L can still be typed.
        switch (event.key()) {
        case Qt::Key_F2:
            // The mark is a row of the products this toggle hides or shows, so it is dropped
            // first.
            k.resetMark();
            if (k.m_host.toggleHideItems)
                k.m_host.toggleHideItems();
            return true;
        case Qt::Key_F3:
            k.focusSearch();
            return true;
        case Qt::Key_F4:
            k.m_actions.cart().chooseCustomer();
            return true;
        case Qt::Key_F7:
            k.m_actions.discounts().cartDiscount();
            return true;
        case Qt::Key_F8:
            k.m_actions.payment().pay(canCheckout, true);
            return true;
        case Qt::Key_F10:
            // Consumed also when paying is not allowed; a held key repeats the call, which
            // pay ignores while a payment is open.
            k.m_actions.payment().pay(canCheckout);
            return true;
        case Qt::Key_D:
            // Without credit sales, or without the host's entry, Ctrl+D is not taken here and goes
            // on to the key map.
            if (ctrlOrMeta && k.m_host.creditPayAllowed && k.m_host.creditPayAllowed()) {
                k.m_actions.payment().pay(canCheckout, false, QStringLiteral("debt"));
                return true;
            }
            return std::nullopt;
        case Qt::Key_L:
            // The till stands outside the shell that locks every other screen on Ctrl+L (or
            // Command+L): the counter is where a cashier steps away most.
            if (!isLockKey(event))
                return std::nullopt;
            k.m_actions.cart().lock();
            return true;
        case Qt::Key_Escape:
            // Escape closes the unknown-code card first and leaves the search alone; only a
            // further press gets as far as the key map.
            if (k.m_actions.codes().unknownCode()) {
                k.m_actions.codes().closeUnknown();
                return true;
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    static bool keyMap(
        PosScreenKeys& k, const QKeyEvent& event, bool scannerChar, bool alt, bool ctrlOrMeta, bool focused)
    {
        const QString text = k.searchText();
        // With the products hidden by the design, results count only for a search that a person
        // typed. Otherwise `pages` stays empty and the arrows and Enter find no results.
        const bool shown = !(k.m_host.hiddenLayout && k.m_host.hiddenLayout()) || k.humanQuery().isHuman();
        std::optional<PosProductPages> pages {};
        if (shown && !text.trimmed().isEmpty()) {
            const state::AsyncValue<PosProductPages> value = k.m_container.read(posProductPagesProvider);
            // While the pages have no value yet, the count below is 0 and no row can be marked or
            // picked.
            if (value.hasValue())
                pages = value.value();
        }
        const std::optional<int> shownRows
            = pages && k.m_host.shownResultCount ? k.m_host.shownResultCount() : std::nullopt;
        // The grid's own row count wins. With 12 rows on screen and 40 products held, `count` is
        // 12; without a grid it is 40, and without pages 0.
        const int count = shownRows ? *shownRows : pages ? static_cast<int>(pages->count()) : 0;
        const int mark = k.effectiveMark();
        const PosCartPtr now = cart(k);

        // A mark left beyond a shrunken list does not count: mark 5 with 3 results gives `hasMark`
        // false.
        const std::optional<TillKeyAction> action = tillKeyAction(TillKeyInput {
            .alt = alt,
            .cartLines = static_cast<int>(now->lines.size()),
            .character = event.text(),
            .ctrlOrMeta = ctrlOrMeta,
            .searchFocused = focused,
            .key = event.key(),
            .searchText = text,
            .resultCount = count,
            .hasMark = mark >= 0 && mark < count,
            .burstRun = scannerChar ? k.m_burst.fastRun() : 0,
        });
        if (!action)
            return false;

        // A key a scanner could also have typed waits until it is clear that no burst
        // follows it: a "+" that starts a barcode never changes the cart.
        if (scannerChar && (action->kind == TillKeyKind::cartStep || action->kind == TillKeyKind::help)) {
            const TillKeyAction deferred = *action;
            // The key counts as taken at once, but the cart is read only when the deferred step
            // runs, so changes made meanwhile are respected.
            k.settle().defer(live(k, [&k, deferred] {
                if (deferred.kind == TillKeyKind::help)
                    showHelp(k);
                else
                    cartStep(k, deferred.step);
            }));
            return true;
        }

        return runKeyAction(k, *action, pages, mark, count, now, focused);
    }

    // The key's action on the results, the search or the cart.
    static bool runKeyAction(PosScreenKeys& k, const TillKeyAction& key, const std::optional<PosProductPages>& pages,
        int mark, int count, const PosCartPtr& now, bool focused)
    {
        switch (key.kind) {
        case TillKeyKind::resultMove:
            // The mark is stored together with the filter text, which lets effectiveMark drop it
            // as soon as the filter changes.
            k.m_resultMarkQuery = k.filterText();
            k.m_resultMark = moveMark(mark, key.step, count);
            k.changed();
            return true;
        case TillKeyKind::resultPick: {
            // Without a valid row the key is still consumed, so Enter does not fall through to the
            // field's submit.
            if (!pages || mark < 0 || mark >= count)
                return true;
            std::optional<PosProduct> picked;
            // `mark` is a row on screen, so the grid itself is asked for the product. Without a
            // grid the pages are sorted in the till's language first, and the row is an index into
            // that order.
            if (k.m_host.shownResultCount && k.m_host.shownResultCount() && k.m_host.shownResult) {
                picked = k.m_host.shownResult(mark);
            } else {
                const std::vector<PosProduct> sorted = tillSortedPages(*pages, language(k));
                if (mark < static_cast<int>(sorted.size()))
                    picked = sorted[static_cast<size_t>(mark)];
            }
            if (!picked)
                return true;
            k.tapResult(*picked, true, live(k, [&k] {
                if (k.m_actions.context().desktop())
                    giveSearchFocus(k);
            }));
            return true;
        }
        case TillKeyKind::searchEnter:
            // Not consumed: the Enter goes on to the field, whose own submit then runs the search.
            return false;
        case TillKeyKind::clearSearch:
            k.resetMark();
            k.m_actions.codes().clearSearch();
            return true;
        case TillKeyKind::cartMove: {
            QStringList ids {};
            for (const PosCartLine& line : now->lines)
                ids.push_back(line.id);
            const PosCartLine* last = now->lastLine();
            // The line last worked on is the starting point of the move; an empty cart has none.
            const std::optional<QString> current = last ? std::optional<QString>(last->id) : std::nullopt;
            if (const std::optional<QString> next = moveCartMark(ids, current, key.step))
                controller(k).select(*next);
            return true;
        }
        case TillKeyKind::cartStep:
            cartStep(k, key.step);
            return true;
        case TillKeyKind::cartRemove:
            if (const PosCartLine* last = now->lastLine())
                removeLineWithUndo(k, last->id);
            return true;
        case TillKeyKind::toSearch:
            // In a focused field the character is ordinary typing and must pass through.
            if (!k.m_actions.context().desktop() || focused)
                return false;
            k.focusSearch();
            return true;
        case TillKeyKind::help:
            showHelp(k);
            return true;
        }
        // Each case above returns, so this is reached only by a value outside the listed kinds.
        return false;
    }
};

// `m_alive` must exist before the body runs, since live() takes its token from it. The request
// handed to the actions can outlast this object and then does nothing.
PosScreenKeys::PosScreenKeys(PosActions& actions, state::ProviderContainer& container, HeadCollapse& headCollapse,
    PosKeyHost host, std::shared_ptr<app_state::TimerFactory> timers, std::function<KeyTime()> keyClock)
    : m_actions(actions)
    , m_container(container)
    , m_headCollapse(&headCollapse)
    , m_host(std::move(host))
    , m_timers(timers ? std::move(timers) : container.read(app_state::timerFactoryProvider))
    , m_burst([] { return kNormalScanKeyGap; }, keyClock ? std::move(keyClock) : container.read(posKeyClockProvider))
    , m_frame(std::make_unique<QObject>())
    , m_alive(std::make_shared<bool>(true))
{
    // The scan-not-found card's search goes through here too, so that the head unfolds.
    m_actions.codes().setFocusSearchRequest(Impl::live(*this, [this] { focusSearch(); }));
}

PosScreenKeys::~PosScreenKeys()
{
    // Comes before the token is dropped. The request left with the actions finds the token expired
    // from then on, and steps still queued on `m_frame` are discarded with it.
    dispose();
    m_alive.reset();
}

bool PosScreenKeys::mounted() const
{
    // A host without a `mounted` entry counts as shown until dispose().
    return !m_disposed && (!m_host.mounted || m_host.mounted());
}

QWidget* PosScreenKeys::searchWidget() const
{
    return m_host.searchField ? m_host.searchField() : nullptr;
}

QLineEdit* PosScreenKeys::searchEdit() const
{
    QWidget* field = searchWidget();
    if (!field)
        return nullptr;
    // Tested first because findChild looks only below the widget and would miss a field that is
    // itself the line edit.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    return field->findChild<QLineEdit*>();
}

bool PosScreenKeys::searchFocused() const
{
    QWidget* field = searchWidget();
    if (!field)
        return false;
    // The focus may sit on the holding widget or on the line edit inside it; both count.
    if (field->hasFocus())
        return true;
    QLineEdit* edit = searchEdit();
    return edit && edit->hasFocus();
}

QString PosScreenKeys::searchText() const
{
    // The edit's text is preferred; the controller's serves when there is no edit.
    if (QLineEdit* edit = searchEdit())
        return edit->text();
    return m_actions.codes().searchController().text();
}

QString PosScreenKeys::filterText() const
{
    // This can lag behind the field, because the filter follows the typing only after a pause.
    return m_container.read(posFilterProvider).text;
}

int PosScreenKeys::effectiveMark() const
{
    return m_resultMarkQuery == filterText() ? m_resultMark : -1;
}

void PosScreenKeys::changed()
{
    if (m_host.changed)
        m_host.changed();
}

ShortcutSettle& PosScreenKeys::settle()
{
    if (!m_settle) {
        // Made on first use. The generation and the gap are passed as functions, so they are read
        // when needed and not fixed here; the captured `this` owns the object and outlives it.
        m_settle = std::make_unique<ShortcutSettle>(
            [this] { return m_burst.generation(); }, [this] { return m_burst.gap(); }, m_timers->createTimer());
        // Made after the end of the screen, it is stopped at once, so a late caller still gets a
        // valid reference but starts nothing.
        if (m_disposed)
            m_settle->dispose();
    }
    return *m_settle;
}

HumanQueryGate& PosScreenKeys::humanQuery()
{
    if (!m_gate) {
        ui::TextController& search = m_actions.codes().searchController();
        // Starts from the text already in the search, so that only later changes are judged.
        m_gate = std::make_unique<HumanQueryGate>(search.text(), m_timers->createTimer());
        // `m_frame` is the connection's context because this class is no QObject. It is declared
        // after `m_gate` and so destroyed before it, which ends the connection while the gate
        // still exists; keep that order.
        QObject::connect(&search, &ui::TextController::textChanged, m_frame.get(), [this](const QString& text) {
            if (m_gate)
                m_gate->textChanged(text);
        });
        if (m_disposed)
            m_gate->dispose();
    }
    return *m_gate;
}

bool PosScreenKeys::onKey(const QKeyEvent& event, bool canCheckout)
{
    if (m_disposed || event.type() != QEvent::KeyPress)
        return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrlOrMeta = modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const int key = event.key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const KeyTime stamp = std::chrono::milliseconds(event.timestamp());
    // Taken before any action runs, as the actions below can move the focus.
    const bool focused = searchFocused();

    std::optional<QChar> scannerChar {};
    // A held key's repeats and combinations with Ctrl, Meta or Alt are not counted as scanner
    // input.
    if (!event.isAutoRepeat() && !ctrlOrMeta && !alt)
        scannerChar = scannerCharFor(
            event.text(), key, modifiers.testFlag(Qt::ShiftModifier), static_cast<uint32_t>(event.nativeScanCode()));
    // The field has not received this key yet, so searchText() is the text before it: with "ab" in
    // the field and 4 pressed, the burst gets "ab" and "4". Other keys break the burst, except a
    // modifier, which a scanner may send between characters, and Enter, which is judged next.
    if (scannerChar)
        m_burst.add(searchText(), QString(*scannerChar), stamp);
    else if (!enter && !isScannerModifierKey(key))
        m_burst.reset();

    if (enter) {
        if (focused) {
            // An Enter that ends no burst falls through and is treated as an ordinary key below.
            if (const std::optional<KeyScan> scan = m_burst.endScan(stamp)) {
                // The field must not also submit the Enter that ended the burst.
                m_skipNextSubmit = true;
                // Cleared at the end of this turn, so that an Enter pressed by hand later is not
                // swallowed.
                QTimer::singleShot(0, m_frame.get(), [this] { m_skipNextSubmit = false; });
                Impl::scanFromField(*this, *scan);
                return true;
            }
        } else {
            // Outside the field there is no text to take a burst out of, so the keys gathered so
            // far are dropped.
            m_burst.reset();
        }
    }

    if (const std::optional<bool> handled = Impl::ownKey(*this, event, ctrlOrMeta, canCheckout))
        return *handled;
    return Impl::keyMap(*this, event, scannerChar.has_value(), alt, ctrlOrMeta, focused);
}

bool PosScreenKeys::onSheetKey(const QKeyEvent& event)
{
    if (m_disposed || event.type() != QEvent::KeyPress || !Impl::isLockKey(event))
        return false;
    // What the lock does to an open payment is the session's: the sheet goes with the till's
    // page, unbooked, and the cart stays for the next sign-in; a payment already booking
    // finishes its booking once.
    m_actions.cart().lock();
    return true;
}

void PosScreenKeys::focusSearch()
{
    // The head unfolds before the focus is requested, so that the field is in view when it takes
    // it.
    if (m_headCollapse)
        m_headCollapse->set(false, false);
    m_actions.context().focusSearch();
}

void PosScreenKeys::tapResult(const PosProduct& product, bool clear, std::function<void()> done)
{
    resetMark();
    // `done` runs even if the screen has gone by then; only the clearing is guarded. A callback
    // that touches the screen has to guard itself, as the Enter pick does with live().
    m_actions.codes().tapProduct(product, [token = std::weak_ptr<bool>(m_alive), self = this, clear, done] {
        if (clear && !token.expired() && self->mounted())
            self->m_actions.codes().clearSearch();
        if (done)
            done();
    });
}

void PosScreenKeys::onFieldSubmitted(const QString& text, std::function<void()> done)
{
    // The flag is spent on one submit, and `done` still runs so that the caller is not left
    // waiting.
    if (m_skipNextSubmit) {
        m_skipNextSubmit = false;
        if (done)
            done();
        return;
    }
    m_actions.codes().onSearchSubmitted(text, std::move(done));
}

void PosScreenKeys::onWedgeScan(const QString& code, std::function<void()> done)
{
    // The code arrived whole, so keys gathered so far must not end as a second scan.
    m_burst.reset();
    // Saved before the handling, which may empty the field. Blank text is not put back.
    const QString remembered = searchText();
    m_actions.codes().handleCode(
        code, false, false, 1, [token = std::weak_ptr<bool>(m_alive), self = this, remembered, done] {
            // A search the cashier had typed survives the scan.
            if (!token.expired() && self->mounted() && !remembered.trimmed().isEmpty())
                Impl::setField(*self, remembered);
            if (done)
                done();
        });
}

int PosScreenKeys::markedIndex() const
{
    const QString filter = filterText();
    // Unlike effectiveMark, this also gives -1 for an empty filter, where the panel shows no
    // search results to mark.
    return !filter.isEmpty() && filter == m_resultMarkQuery ? m_resultMark : -1;
}

void PosScreenKeys::resetMark()
{
    // Without a mark there is nothing to report, so repeated calls do not make the panel refresh.
    if (m_resultMark == -1)
        return;
    m_resultMark = -1;
    changed();
}

void PosScreenKeys::dispose()
{
    // Makes a second call harmless, as the destructor calls this again after the screen has.
    if (m_disposed)
        return;
    // Set before the rest, so that mounted() is already false and wrapped callbacks do nothing
    // from here on.
    m_disposed = true;
    if (m_settle)
        m_settle->dispose();
    if (m_gate) {
        // A disposed gate ignores the text changes that still reach it.
        m_gate->setListener({});
        m_gate->dispose();
    }
}

} // namespace tarlex::pos
