#include "journey.h"

#include "app_state/router/router.h"
#include "core/time/app_clock.h"
#include "data/cloud/server_url.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "host/app_root.h"
#include "host/program.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "ui/controls/text_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace tarlex::journey {

namespace {

constexpr const char* kEnvironment[] = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" };

// The key a character is typed with on a Latin keyboard; other scripts come as text alone.
std::pair<Qt::Key, Qt::KeyboardModifiers> keyFor(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return { static_cast<Qt::Key>(Qt::Key_0 + (c.unicode() - '0')), Qt::NoModifier };
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        return { static_cast<Qt::Key>(Qt::Key_A + (c.unicode() - 'a')), Qt::NoModifier };
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return { static_cast<Qt::Key>(Qt::Key_A + (c.unicode() - 'A')), Qt::ShiftModifier };
    if (c == QLatin1Char(' '))
        return { Qt::Key_Space, Qt::NoModifier };
    if (c == QLatin1Char('.'))
        return { Qt::Key_Period, Qt::NoModifier };
    if (c == QLatin1Char('-'))
        return { Qt::Key_Minus, Qt::NoModifier };
    if (c == QLatin1Char('@'))
        return { Qt::Key_At, Qt::ShiftModifier };
    if (c == QLatin1Char(':'))
        return { Qt::Key_Colon, Qt::ShiftModifier };
    if (c == QLatin1Char('/'))
        return { Qt::Key_Slash, Qt::NoModifier };
    return { Qt::Key_unknown, Qt::NoModifier };
}

// Where keys go: the window the system gives the focus to (a dialog over the program, or the
// program's own window).
QWindow* keyWindow(QWidget& main)
{
    if (QWindow* focus = QGuiApplication::focusWindow())
        return focus;
    return main.windowHandle();
}

// A label or a button that reads `text`.
bool showsText(QWidget& widget, const QString& text)
{
    const auto* label = qobject_cast<QLabel*>(&widget);
    const auto* button = qobject_cast<QAbstractButton*>(&widget);
    return (label && label->text() == text) || (button && button->text() == text);
}

bool isInside(const QWidget* widget, const QWidget& ancestor)
{
    return widget == &ancestor || ancestor.isAncestorOf(widget);
}

// Whether a click at the middle of `widget` lands on it (or on a part of it).
bool standsUnderItsMiddle(QWidget& widget)
{
    QWidget* top = widget.window();
    QWidget* under = top->childAt(widget.mapTo(top, widget.rect().center()));
    return isInside(under ? under : top, widget);
}

// Whether an answer of SQLite says only that the file cannot be read at the moment: another
// connection holds it (the program writing it), or its log is being opened or recovered by the
// program, which a read-only connection may not do itself.
bool heldElsewhere(int code)
{
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_PROTOCOL || code == SQLITE_READONLY
        || code == SQLITE_CANTOPEN;
}

// One value of the first row, or an invalid value when there is none; false while the file is
// held elsewhere, so that the read is tried again.
bool readScalar(const QString& path, const QString& sql, const QVariantList& arguments, QVariant& value)
{
    value = QVariant();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "the database cannot be read";
        return true;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const int prepared = sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr);
    if (heldElsewhere(prepared)) {
        sqlite3_close(db);
        return false;
    }
    if (prepared != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << text.constData();
        sqlite3_close(db);
        return true;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& argument = arguments.at(i);
        if (argument.typeId() == QMetaType::QString) {
            const QByteArray bytes = argument.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, i + 1, argument.toLongLong());
        }
    }
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_ROW) {
        switch (sqlite3_column_type(statement, 0)) {
        case SQLITE_INTEGER:
            value = QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, 0)));
            break;
        case SQLITE_FLOAT:
            value = QVariant(sqlite3_column_double(statement, 0));
            break;
        case SQLITE_TEXT:
            value = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
            break;
        case SQLITE_NULL:
            value = QVariant(QString());
            break;
        default:
            value = QVariant(QByteArray(
                static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0)));
        }
    } else if (stepped != SQLITE_DONE) {
        const bool locked = heldElsewhere(stepped);
        if (!locked)
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << text.constData();
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return !locked;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return true;
}

} // namespace

Journey::Journey()
{
    EXPECT_TRUE(m_home.isValid());
    for (const char* name : kEnvironment)
        m_savedEnvironment.emplace_back(name, qgetenv(name));
    useHome(m_home.path());
}

void Journey::useHome(const QString& path)
{
    ASSERT_FALSE(m_program) << "the program runs on its folder";
    const QDir home(path);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toUtf8());
}

Journey::~Journey()
{
    stop();
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

namespace {

// The time of day a journey meets the program at: noon UTC of this day, going on from there
// as the machine's clock does. The demo's history lies on the UTC day and a shop in Iraq
// lives three hours ahead; run late in the evening, a journey would meet a shop whose "today"
// has begun without any of the demo's sales, and the receipts it looks for would be
// yesterday's. Noon keeps the two days one, at whatever hour the tests run.
class NoonClock final : public Clock {
public:
    NoonClock()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_shiftMs = now.msecsTo(QDateTime(now.date(), QTime(12, 0), QTimeZone::utc()));
    }
    int64_t nowMillis() const override { return QDateTime::currentMSecsSinceEpoch() + m_shiftMs; }

private:
    int64_t m_shiftMs = 0;
};

const NoonClock& noonClock()
{
    static const NoonClock clock;
    return clock;
}

const Stopwatch& journeyStopwatch()
{
    static const Stopwatch stopwatch;
    return stopwatch;
}

} // namespace

std::shared_ptr<AppClock> journeyClock()
{
    return std::make_shared<AppClock>(noonClock(), journeyStopwatch());
}

QDateTime journeyNow()
{
    return noonClock().now();
}

void Journey::start(std::vector<state::Override> outside)
{
    ASSERT_FALSE(m_program) << "the program runs already";
    host::ProgramOptions options;
    options.overrides.push_back(appClockProvider.overrideWithValue(journeyClock()));
    // A 1440 × 900 desktop: the window opens at its usual 1280 × 800.
    options.screen = [] { return std::optional<QRect>(QRect(0, 0, 1440, 900)); };
    // The update check and the cloud stay on this machine: nothing answers at this address
    // unless the journey names a server of its own.
    options.overrides.push_back(serverBaseUrlProvider.overrideWithValue(QUrl(QStringLiteral("http://127.0.0.1:9"))));
    for (state::Override& override : outside)
        options.overrides.push_back(std::move(override));
    m_program = std::make_unique<host::Program>(std::move(options));
    m_program->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_program->window()));
    m_program->window().activateWindow();
    test::drainEvents();
}

void Journey::restart(std::vector<state::Override> outside)
{
    stop();
    start(std::move(outside));
}

void Journey::stop()
{
    if (!m_program)
        return;
    m_program->window().close();
    test::drainEvents();
    m_program.reset();
    test::drainEvents();
}

QWidget& Journey::window() const
{
    return m_program->window();
}

state::ProviderContainer& Journey::container() const
{
    return m_program->app().container();
}

QString Journey::location() const
{
    return m_program ? m_program->app().router().currentLocation().toString() : QString();
}

void Journey::go(const QString& path)
{
    m_program->app().router().go(path);
    test::drainEvents();
}

bool Journey::reach(const QString& path, int ms)
{
    return test::processEventsUntil(
        [&] {
            const QString now = location();
            return now == path || now.startsWith(path + QLatin1Char('?'));
        },
        ms);
}

QString Journey::dataFolder() const
{
    return QFileInfo(databasePath()).absolutePath();
}

QString Journey::databasePath() const
{
    return AppDatabase::defaultPath();
}

QWidget* Journey::firstShown(const std::function<bool(QWidget&)>& matches, int ms) const
{
    QWidget* found = nullptr;
    test::processEventsUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                QList<QWidget*> candidates = top->findChildren<QWidget*>();
                candidates.prepend(top);
                for (QWidget* candidate : candidates) {
                    if (candidate->isVisible() && matches(*candidate)) {
                        found = candidate;
                        return true;
                    }
                }
            }
            return false;
        },
        ms);
    return found;
}

QWidget* Journey::findWidget(const QString& name, int ms, const QMetaObject* type) const
{
    return firstShown([&](QWidget& w) { return w.objectName() == name && type->cast(&w); }, ms);
}

QWidget* Journey::dialogOf(const char* className, int ms) const
{
    return firstShown([&](QWidget& w) { return w.isWindow() && &w != &window() && w.inherits(className); }, ms);
}

void Journey::click(const QString& name)
{
    QPointer<QWidget> target = findWidget(name, 10000, &QWidget::staticMetaObject);
    ASSERT_TRUE(target) << "nothing called " << name.toStdString() << " at " << location().toStdString();
    // Out of its page's sight: the user turns the wheel until it shows.
    for (int notch = 0; notch < 60 && target; ++notch) {
        const QRegion seen = target->visibleRegion();
        if (seen.contains(target->rect().center()))
            break;
        QAbstractScrollArea* page = nullptr;
        for (QWidget* up = target->parentWidget(); up && !page; up = up->parentWidget())
            page = qobject_cast<QAbstractScrollArea*>(up);
        if (!page)
            break;
        const int y = target->mapTo(page->viewport(), target->rect().center()).y();
        wheel(*page->viewport(), y > page->viewport()->height() / 2 ? 1 : -1, QPoint(4, 4));
        if (!target)
            target = findWidget(name, 2000, &QWidget::staticMetaObject);
    }
    ASSERT_TRUE(target) << name.toStdString() << " went away";
    // A screen laid out again (a body built anew and not yet placed) shows the control a
    // moment later where the user sees it: the click waits until it stands under its own
    // middle, and fails below only when something else stays over it.
    test::processEventsUntil(
        [&] {
            if (!target)
                target = findWidget(name, 0, &QWidget::staticMetaObject);
            return target && standsUnderItsMiddle(*target);
        },
        5000);
    ASSERT_TRUE(target) << name.toStdString() << " went away";
    clickAt(*target);
}

QWidget* Journey::findText(const QString& text, int ms) const
{
    return firstShown([&](QWidget& w) { return showsText(w, text); }, ms);
}

QWidget* Journey::findRowText(const QString& text, int ms) const
{
    return firstShown(
        [&](QWidget& w) {
            const auto* view = qobject_cast<QAbstractItemView*>(&w);
            const QAbstractItemModel* model = view ? view->model() : nullptr;
            if (!model)
                return false;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                if (view->visualRect(index).intersects(view->viewport()->rect())
                    && index.data(Qt::AccessibleTextRole).toString().contains(text))
                    return true;
            }
            return false;
        },
        ms);
}

std::string Journey::where() const
{
    QWidget* now = focused();
    if (now == nullptr)
        return "<none>";
    std::string text = now->metaObject()->className();
    text += " '" + now->objectName().toStdString() + "'";
    for (QWidget* up = now->parentWidget(); up != nullptr; up = up->parentWidget())
        if (!up->objectName().isEmpty()) {
            text += " in " + up->objectName().toStdString();
            break;
        }
    return text;
}

bool Journey::keysWithin(const QString& name) const
{
    for (QWidget* at = focused(); at != nullptr; at = at->parentWidget())
        if (at->objectName() == name)
            return true;
    return false;
}

void Journey::clickText(const QString& text)
{
    QWidget* target = findText(text);
    ASSERT_TRUE(target) << "nothing shows " << text.toStdString() << " at " << location().toStdString();
    clickAt(*target, QPoint(-1, -1), [&](QWidget& w) { return showsText(w, text); });
}

void Journey::clickAt(QWidget& widget, QPoint local)
{
    const QString name = widget.objectName();
    clickAt(widget, local, [name](QWidget& w) { return !name.isEmpty() && w.objectName() == name; });
}

void Journey::clickAt(QWidget& widget, QPoint local, const std::function<bool(QWidget&)>& same)
{
    m_quickGapMs = 0;
    QPointer<QWidget> target(&widget);
    QWidget* top = widget.window();
    const bool middle = local.x() < 0;
    const auto pointNow = [&] { return target->mapTo(top, middle ? target->rect().center() : local); };
    QPoint point = pointNow();
    QWidget* under = top->childAt(point);
    ASSERT_TRUE(isInside(under ? under : top, widget))
        << widget.objectName().toStdString() << " is covered by "
        << (under ? under->metaObject()->className() : "nothing") << " "
        << (under ? under->objectName().toStdString() : std::string()) << " at " << location().toStdString();
    // The pointer's move lets the window lay out what was pending (rows or chips that came in
    // meanwhile move the control): the hand follows the control to where it is drawn when the
    // button goes down, as the eye does. A control built anew meanwhile (a countdown's button
    // says its next second) is the one of the same name, or text, under the hand; the old one,
    // hidden or taken off the window until it is deleted, is no longer there to click.
    for (int move = 0; move < 5; ++move) {
        QTest::mouseMove(top->windowHandle(), point);
        if (target && (!target->isVisible() || !isInside(target, *top)))
            target = nullptr;
        if (!target) {
            for (QWidget* up = top->childAt(point); up != nullptr && up != top; up = up->parentWidget())
                if (same(*up)) {
                    target = up;
                    break;
                }
        }
        ASSERT_TRUE(target) << "the control went away under the pointer at " << location().toStdString();
        const QPoint now = pointNow();
        if (now == point)
            break;
        point = now;
    }
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    test::drainEvents();
}

void Journey::switchUser()
{
    click(QStringLiteral("shell-user-menu"));
    auto* menu = find<QMenu>(QStringLiteral("shell-user-menu-popup"));
    ASSERT_NE(menu, nullptr);
    QAction* entry = menu->findChild<QAction*>(QStringLiteral("menu-switch-user"));
    ASSERT_NE(entry, nullptr);
    clickAt(*menu, menu->actionGeometry(entry).center());
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName().startsWith(QStringLiteral("lock-member-")); }, 5000));
}

void Journey::type(const QString& text, int gapMs)
{
    bool first = true;
    for (const QChar c : text) {
        QTest::qWait(gapMs);
        const auto [code, modifiers] = keyFor(c);
        // The first key when the journey sends it; the next ones at the pace they are typed,
        // never later because the loop that sends them was kept waiting.
        sendKey(code, QString(c), modifiers, first ? keyTimeNow(gapMs) : m_lastKeyAt + quint64(gapMs));
        first = false;
    }
    m_quickGapMs = !text.isEmpty() && gapMs < kTypingGapMs ? gapMs : 0;
    test::drainEvents();
}

void Journey::typeAsTheNextPageShows(const QString& text)
{
    // Connected after the router's view: the page is built and shown when this runs.
    QObject::connect(
        &m_program->app().router(), &app_state::Router::changed, &window(),
        [this, text] {
            for (const QChar c : text) {
                const auto [code, modifiers] = keyFor(c);
                sendKey(code, QString(c), modifiers, keyTimeNow(0));
            }
            m_quickGapMs = 0;
        },
        Qt::SingleShotConnection);
}

void Journey::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii != 0 ? QString(QChar::fromLatin1(ascii)) : QString();
    const int quick = std::exchange(m_quickGapMs, 0);
    sendKey(key, text, modifiers, quick > 0 ? m_lastKeyAt + quint64(quick) : keyTimeNow(0));
    test::drainEvents();
}

quint64 Journey::keyTimeNow(int gapMs) const
{
    // The keyboard's clock, the same for every journey of the run; never 0, which reads as a
    // key without a time.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    const quint64 now = quint64(clock.elapsed()) + 1000;
    return std::max(now, m_lastKeyAt + quint64(gapMs));
}

void Journey::sendKey(Qt::Key code, const QString& text, Qt::KeyboardModifiers modifiers, quint64 stamp)
{
    m_lastKeyAt = stamp;
    // As QTest sends a key to a window, but with the key's own time: the held modifiers
    // pressed first and let go last, each press offered to the shortcuts before it goes to
    // the window, which hands it to its focus.
    QPointer<QWindow> target = keyWindow(window());
    const auto deliver = [&](QEvent::Type type, int key, Qt::KeyboardModifiers held, const QString& typed) {
        if (!target)
            return;
        if (type == QEvent::KeyPress) {
            QObject* focus = target->focusObject();
            if (qt_sendShortcutOverrideEvent(focus ? focus : target.data(), stamp, key, held, typed))
                return;
        }
        QKeyEvent event(type, key, held, typed);
        event.setTimestamp(stamp);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
        QCoreApplication::processEvents();
    };
    static constexpr std::pair<Qt::KeyboardModifier, Qt::Key> kHeld[]
        = { { Qt::ShiftModifier, Qt::Key_Shift }, { Qt::ControlModifier, Qt::Key_Control },
              { Qt::AltModifier, Qt::Key_Alt }, { Qt::MetaModifier, Qt::Key_Meta } };
    Qt::KeyboardModifiers down;
    for (const auto& [flag, held] : kHeld)
        if (modifiers.testFlag(flag)) {
            deliver(QEvent::KeyPress, held, down, QString());
            down |= flag;
        }
    deliver(QEvent::KeyPress, code, modifiers, text);
    deliver(QEvent::KeyRelease, code, modifiers, text);
    for (auto at = std::rbegin(kHeld); at != std::rend(kHeld); ++at)
        if (modifiers.testFlag(at->first)) {
            deliver(QEvent::KeyRelease, at->second, down, QString());
            down &= ~at->first;
        }
}

void Journey::wheel(QWidget& widget, int notches, QPoint local)
{
    m_quickGapMs = 0;
    QWidget* top = widget.window();
    if (local.x() < 0)
        local = widget.rect().center();
    const QPoint point = widget.mapTo(top, local);
    const QPoint global = top->mapToGlobal(point);
    QCursor::setPos(global);
    QTest::mouseMove(top->windowHandle(), point);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent event(QPointF(point), QPointF(global), QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized,
            QPointingDevice::primaryPointingDevice());
        QSpontaneKeyEvent::setSpontaneous(&event);
        // As the platform delivers it: sendEvent would take away that the event is spontaneous,
        // and only spontaneous wheel events travel on to the widgets that scroll.
        qApp->notify(top->windowHandle(), &event);
        QTest::qWait(60);
    }
    test::drainEvents();
}

QWidget* Journey::focused() const
{
    return QApplication::focusWidget();
}

QString Journey::cartCount() const
{
    QWidget* count = find(QStringLiteral("pos-cart-count"), 100);
    return count ? count->accessibleName() : QString();
}

bool Journey::cartShows(const QString& count, int ms) const
{
    return test::processEventsUntil([&] { return cartCount() == count; }, ms);
}

void Journey::grab(const QString& name)
{
    test::drainEvents();
    tarlex::testing::saveScreenGrab(window(), QStringLiteral("journey_") + name);
}

void Journey::startTheDemoPharmacy(const QString& language)
{
    startTheDemoShop(QStringLiteral("PHARMACY"), language);
}

void Journey::startTheDemoShop(const QString& trade, const QString& language)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    if (!language.isEmpty())
        click(QStringLiteral("welcome-language-") + language);
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-demo-link"));
    click(QStringLiteral("type-tile-") + trade);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("demo-start-contact")), nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* name = find(QStringLiteral("demo-start-name"), 0);
            return name && focused() && name->isAncestorOf(focused());
        },
        5000));
    type(QStringLiteral("Lina"));
    key(Qt::Key_Return);
    type(QStringLiteral("07701234567"));
    key(Qt::Key_Return);
    type(QStringLiteral("lina@example.com"));
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/lock"), 30000));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName().startsWith(QStringLiteral("lock-member-")); }, 5000));
}

void Journey::signInWithTheKeys(int tabs, const QString& pin)
{
    for (int tab = 0; tab < tabs; ++tab)
        key(Qt::Key_Tab);
    key(Qt::Key_Return);
    type(pin);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 20000));
    if (location().startsWith(QStringLiteral("/start-guide")))
        click(QStringLiteral("start-guide-skip-all"));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/start-guide")); }, 10000));
}

void Journey::openCloudSignIn(const QString& language)
{
    ASSERT_TRUE(reach(QStringLiteral("/welcome"))) << "at " << location().toStdString();
    click(QStringLiteral("welcome-language-") + language);
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-sign-in"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/cloud"))) << "at " << location().toStdString();
}

void Journey::setUpLocalShop(const QString& language, const QString& shop, const QString& owner, const QString& pin)
{
    ASSERT_TRUE(reach(QStringLiteral("/welcome"))) << "at " << location().toStdString();
    click(QStringLiteral("welcome-language-") + language);
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/store"))) << "at " << location().toStdString();
    click(QStringLiteral("store-name"));
    type(shop);
    click(QStringLiteral("store-next"));
    ASSERT_NE(find(QStringLiteral("setup-owner-name")), nullptr);
    click(QStringLiteral("setup-owner-name"));
    type(owner);
    click(QStringLiteral("setup-owner-next"));
    ASSERT_NE(find(QStringLiteral("pin-setup-first")), nullptr);
    type(pin);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pin-setup-repeat")), nullptr);
    type(pin);
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/start-guide"), 30000)) << "at " << location().toStdString();
    click(QStringLiteral("start-guide-skip-all"));
    ASSERT_TRUE(reach(QStringLiteral("/home"))) << "at " << location().toStdString();
}

void Journey::startProduct(const QString& name, const QString& price)
{
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    auto* nameField = names->findChild<ui::KTextField*>();
    ASSERT_NE(nameField, nullptr);
    clickAt(*nameField->lineEdit());
    type(name);
    click(QStringLiteral("sell"));
    type(price);
}

void Journey::addProduct(const QString& name, const QString& price, const QString& barcode, int barcodeGapMs)
{
    startProduct(name, price);
    if (::testing::Test::HasFatalFailure())
        return;
    click(QStringLiteral("barcode"));
    type(barcode, barcodeGapMs);
    // The form may have been built anew meanwhile: its fields are looked up again.
    auto* barcodeField = find<ui::KTextField>(QStringLiteral("barcode"));
    ASSERT_NE(barcodeField, nullptr);
    EXPECT_EQ(barcodeField->text(), barcode) << "the barcode field keeps its keys";
    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    auto* nameField = names->findChild<ui::KTextField*>();
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), name) << "nothing of the code lands in the name";
    click(QStringLiteral("form-save"));
    // The form stays for the next product, with the saved one named in its banner.
    ASSERT_TRUE(test::processEventsUntil([&] { return productByBarcode(barcode, "id").isValid(); }, 10000))
        << "the form saves";
}

QVariant Journey::productByBarcode(const QString& barcode, const char* column) const
{
    return scalar(
        QStringLiteral("SELECT %1 FROM products WHERE barcode = ? AND deleted_at IS NULL").arg(QLatin1String(column)),
        { barcode });
}

QString Journey::aProductsBarcode() const
{
    return scalar(QStringLiteral("SELECT barcode FROM products WHERE barcode IS NOT NULL AND deleted_at IS NULL "
                                 "AND is_active = 1 ORDER BY barcode LIMIT 1"))
        .toString();
}

void Journey::scanAtTill(const QString& code)
{
    ASSERT_NE(find(QStringLiteral("pos-search")), nullptr);
    type(code, kScannerGapMs);
    key(Qt::Key_Return);
    ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the scan added the product";
}

void Journey::sellAtTill(const QString& code, const QString& given)
{
    payAtTill(code, given);
    if (::testing::Test::HasFatalFailure())
        return;
    click(QStringLiteral("pos-confirm"));
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
}

void Journey::payAtTill(const QString& code, const QString& given)
{
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_NE(find(QStringLiteral("pos-search")), nullptr);
    test::processEventsUntil([&] { return focused() != nullptr; }, 3000);
    scanAtTill(code);
    if (::testing::Test::HasFatalFailure())
        return;
    click(QStringLiteral("pos-pay"));
    // A shop that sells in shifts asks for the drawer's float first; it starts at 0.
    ASSERT_NO_FATAL_FAILURE(openShiftIfAsked());
    ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
    type(given);
}

void Journey::openShiftIfAsked()
{
    // The till readies the shift before it opens the payment: one of the two sheets comes.
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return find(QStringLiteral("open-shift-sheet"), 0) != nullptr
                || find(QStringLiteral("pos-payment-sheet"), 0) != nullptr;
        },
        10000))
        << "the payment opens, or the shift to open first";
    if (find(QStringLiteral("open-shift-sheet"), 0))
        click(QStringLiteral("shift-open-submit"));
}

void Journey::switchShiftsOn()
{
    go(QStringLiteral("/settings/store"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/store")));
    click(QStringLiteral("store-shifts"));
    click(QStringLiteral("store-save"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return scalar(QStringLiteral("SELECT shifts_enabled FROM stores")).toLongLong() == 1; }, 10000))
        << "the switch is saved";
}

void Journey::typeAnExpense()
{
    ASSERT_TRUE(openANewExpense());
    type(QStringLiteral("25000"));
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    click(QStringLiteral("expense-note"));
    type(QStringLiteral("Rent"));
    ASSERT_TRUE(keysWithin(QStringLiteral("expense-note"))) << "the keys are on " << where();
}

void Journey::switchReservationsOn()
{
    go(QStringLiteral("/settings/store"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/store")));
    click(QStringLiteral("store-reservations"));
    click(QStringLiteral("store-save"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return scalar(QStringLiteral("SELECT reservations_enabled FROM stores")).toLongLong() == 1; }, 10000))
        << "reservations are switched on";
}

void Journey::startTheRestaurantWithReservations(const QString& language)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"), language);
    if (::testing::Test::HasFatalFailure())
        return;
    signInWithTheKeys(0, QStringLiteral("6058"));
    if (::testing::Test::HasFatalFailure())
        return;
    switchReservationsOn();
}

QWidget* Journey::openANewReservation()
{
    go(QStringLiteral("/tables/reservations"));
    if (!reach(QStringLiteral("/tables/reservations"))) {
        ADD_FAILURE() << "the reservations never showed, at " << location().toStdString();
        return nullptr;
    }
    click(QStringLiteral("reservations-new"));
    return find(QStringLiteral("reservation-name"));
}

bool Journey::openANewExpense()
{
    go(QStringLiteral("/expenses"));
    if (!reach(QStringLiteral("/expenses"))) {
        ADD_FAILURE() << "the expenses never showed, at " << location().toStdString();
        return false;
    }
    click(QStringLiteral("kpage-primary"));
    if (find(QStringLiteral("expense-form")) == nullptr) {
        ADD_FAILURE() << "the expense sheet never showed";
        return false;
    }
    if (!test::processEventsUntil([&] { return qobject_cast<QLineEdit*>(focused()) != nullptr; }, 3000)) {
        ADD_FAILURE() << "the keys are on " << where();
        return false;
    }
    return true;
}

QWidget* Journey::openANewTablesSheet()
{
    go(QStringLiteral("/tables"));
    if (!reach(QStringLiteral("/tables"))) {
        ADD_FAILURE() << "the floor plan never showed, at " << location().toStdString();
        return nullptr;
    }
    click(QStringLiteral("tables-arrange"));
    click(QStringLiteral("arrange-new-table"));
    return find(QStringLiteral("table-name"));
}

void Journey::receiveDated(const QString& productId, const QString& quantity, const QDate& expires)
{
    go(QStringLiteral("/products/") + productId);
    ASSERT_TRUE(reach(QStringLiteral("/products/") + productId)) << "at " << location().toStdString();
    click(QStringLiteral("overview-main"));
    ASSERT_NE(find(QStringLiteral("stock-sheet")), nullptr) << "the stock sheet opens";
    click(QStringLiteral("stock-op-PURCHASE"));
    click(QStringLiteral("stock-qty"));
    type(quantity);
    if (!find(QStringLiteral("expiry-input"), 500))
        click(QStringLiteral("expiry-add"));
    click(QStringLiteral("expiry-input"));
    type(expires.toString(QStringLiteral("dd.MM.yyyy")));
    click(QStringLiteral("stock-submit"));
    const QString lot = QStringLiteral(
        "SELECT id FROM stock_lots WHERE product_id = ? AND deleted_at IS NULL AND expiry_date IS NOT NULL");
    ASSERT_TRUE(test::processEventsUntil([&] { return scalar(lot, { productId }).isValid(); }, 10000))
        << "the delivery is booked as a dated lot";
}

void Journey::unlockAs(const QString& name, const QString& pin)
{
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    ASSERT_NE(find(QStringLiteral("lock-screen")), nullptr);
    type(pin);
    grab(QStringLiteral("lock_") + name);
    if (location().startsWith(QStringLiteral("/lock")))
        key(Qt::Key_Return);
    test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 20000);
}

QVariant Journey::scalar(const QString& sql, const QVariantList& arguments) const
{
    // A file the program is writing at that moment is busy, which is no answer: the read waits
    // for the lock, the program's own events running meanwhile, and is never taken for a
    // missing row.
    QVariant value;
    const QString path = databasePath();
    const bool read = test::processEventsUntil([&] { return readScalar(path, sql, arguments, value); }, 60000);
    EXPECT_TRUE(read) << "the database stayed locked for " << sql.toStdString();
    return value;
}

} // namespace tarlex::journey
