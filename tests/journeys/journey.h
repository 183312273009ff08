#pragma once

// The program as a user meets it: the composition main() builds, in its real top-level window,
// on a data folder of its own that no one has used yet. A journey moves only as a user does:
// clicks at the point where a control is drawn, keys to the window (the widget with the focus
// takes them), the wheel under the pointer, and a restart on the same folder. What it checks
// it reads from the database file the program wrote.

#include "core/state/provider_base.h"

#include <QDateTime>
#include <QDir>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::host {
class Program;
}
namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex {
class AppClock;
}

namespace tarlex::journey {

// The clock every journey's program runs on: the machine's clock moved to noon UTC of this
// day, going on from there (journey.cpp says why). Data a journey writes beside the program
// is stamped with journeyNow() and read through journeyClock().
std::shared_ptr<AppClock> journeyClock();
QDateTime journeyNow();

// A human types a key about every tenth of a second; a keyboard-wedge scanner a few ms apart.
inline constexpr int kTypingGapMs = 90;
inline constexpr int kScannerGapMs = 4;

class Journey : public ::testing::Test {
protected:
    Journey();
    ~Journey() override;

    // The program on this journey's folder, as after a double click on it; `outside` replaces
    // what lies outside the program (a server's address), never the program's own pieces.
    void start(std::vector<state::Override> outside = {});
    // Closes the window as the user does and starts the program again on the same folder.
    void restart(std::vector<state::Override> outside = {});
    void stop();
    // Points the program's next start at another data folder, as a second device of the shop
    // keeps its own (the program must be stopped); the journey's own folder is home().
    void useHome(const QString& path);
    QString home() const { return m_home.path(); }

    QWidget& window() const;
    state::ProviderContainer& container() const;
    QString location() const;
    // Opens a location as a link or the address would.
    void go(const QString& location);
    bool reach(const QString& path, int ms = 20000);
    QString dataFolder() const;
    QString databasePath() const;

    // The visible widget of that name (waited for), on the window or one of the program's
    // dialogs; none when it never shows.
    template <class W = QWidget> W* find(const QString& name, int ms = 10000) const
    {
        return qobject_cast<W*>(findWidget(name, ms, &W::staticMetaObject));
    }
    // A visible top-level window of that class other than the main window (a system dialog).
    QWidget* dialogOf(const char* className, int ms = 10000) const;

    // Clicks the middle of the visible control of that name, scrolling it into view with the
    // wheel first when it is outside its page; fails when another widget lies over that point.
    void click(const QString& name);
    // Clicks the visible button that shows this text, as a user picks it by its label.
    void clickText(const QString& text);
    // The visible label or button that shows this text; none when it never shows.
    QWidget* findText(const QString& text, int ms = 10000) const;
    // The visible list whose rows in view include one that reads out this text (a row painted
    // by its list, with no label of its own); none when none ever does.
    QWidget* findRowText(const QString& text, int ms = 10000) const;
    void clickAt(QWidget& widget, QPoint local = QPoint(-1, -1));
    // The member menu opened with a click and its "switch user" clicked: the lock screen, with
    // the keys on its first name as soon as it shows, for Tab and Return.
    void switchUser();
    // Types into whatever has the focus, one key at a time. Each key carries the time it was
    // pressed, as the window system stamps it: `gapMs` after the one before, however late a
    // loaded machine lets the journey send it (a scanner's burst stays a burst).
    void type(const QString& text, int gapMs = kTypingGapMs);
    // Types `text` the moment the next page shows, before the program's loop turns again: a
    // quick typist's keys right behind the one that opened the page, while its data loads.
    void typeAsTheNextPageShows(const QString& text);
    // One key to the window. Right after keys typed faster than a person types (a scanner's
    // code), it comes at their pace, as the scanner's own Enter does; else when it is sent.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Turns the wheel over the middle of `widget` (or the point in it): notches down when
    // positive.
    void wheel(QWidget& widget, int notches, QPoint local = QPoint(-1, -1));
    // The widget that has the keyboard focus now.
    QWidget* focused() const;
    // The control with the keys as a failure message names it: its class, its name and its
    // nearest named parent; "<none>" when no control has them.
    std::string where() const;
    // Whether the keys are on the control of that name or inside it.
    bool keysWithin(const QString& name) const;
    // The number of lines the till's cart says it holds, as it reads; empty off the till.
    QString cartCount() const;
    // Waits until the till's cart says it holds `count` lines.
    bool cartShows(const QString& count, int ms = 5000) const;
    // Saves a picture of the window under the test output folder.
    void grab(const QString& name);

    // The first start of a local shop, as the welcome screens lead through it: the language, the
    // shop's name (its type and country as offered), the owner's name and PIN, the start guide
    // skipped; ends on the home page.
    void setUpLocalShop(const QString& language, const QString& shop, const QString& owner, const QString& pin);
    // The demo pharmacy started from the welcome screens (in `language` when one is named, else in
    // the one the welcome offers first), its contact form typed into with Return between the
    // fields; ends on the lock screen with the keys on the first name.
    void startTheDemoPharmacy(const QString& language = {});
    // The same for the demo shop of another trade (its tile's key: "RESTAURANT", "SUPERMARKET").
    void startTheDemoShop(const QString& trade, const QString& language = {});
    // On the lock screen: the name `tabs` Tab stops after the first one (the demo's owner is the
    // first, its manager the second) picked with Return and signed into with `pin`; an owner's
    // start guide skipped.
    void signInWithTheKeys(int tabs, const QString& pin);
    // From the first start to the cloud set-up's sign-in form, the language picked on the way.
    void openCloudSignIn(const QString& language);
    // The product form at "/products/new", filled by clicking into each field and typing (the
    // barcode at `barcodeGapMs` a key); checks that each field kept its keys, then saves.
    void addProduct(const QString& name, const QString& price, const QString& barcode, int barcodeGapMs);
    // Opens the product form at "/products/new" and types the name and the price into it.
    void startProduct(const QString& name, const QString& price);
    // A column of the product with that barcode, invalid when there is none.
    QVariant productByBarcode(const QString& barcode, const char* column) const;
    // The barcode of a product for sale (the first by its code), empty when none has one.
    QString aProductsBarcode() const;
    // At the till, its search holding the keys: the code scanned as a scanner types it, and the
    // product in the empty cart.
    void scanAtTill(const QString& code);
    // At the till: the code scanned, paid in cash with `given`; ends on the sale's success view.
    void sellAtTill(const QString& code, const QString& given);
    // At the till: the code scanned, the payment opened and `given` typed as the cash; ends on
    // the payment sheet, before its confirmation.
    void payAtTill(const QString& code, const QString& given);
    // After the till's pay was pressed: the shift opened with a float of 0 when the till asks
    // for one first, as a shop that sells in shifts does.
    void openShiftIfAsked();
    // The store's shifts switched on where the owner finds them: the shop's settings page.
    void switchShiftsOn();
    // The expense sheet opened on the expenses page ("/expenses") with an amount of 25000, the
    // first category and the note "Rent" typed; the keys stay in the note.
    void typeAnExpense();
    // The restaurant's table reservations switched on there the same way.
    void switchReservationsOn();
    // The demo restaurant started in `language`, its owner signed in and its table reservations
    // switched on.
    void startTheRestaurantWithReservations(const QString& language);
    // The reservations page opened and its "New reservation" clicked: the booking sheet, its
    // guest's name field found (null when the sheet never shows).
    QWidget* openANewReservation();
    // The expenses page opened and its "New expense" clicked: whether the sheet came with the keys
    // on its amount (a failure names where they are otherwise).
    bool openANewExpense();
    // The floor plan's arrange bar opened and "New table" clicked: the new table's sheet, its
    // name field found (null when the sheet never shows).
    QWidget* openANewTablesSheet();
    // The product's page, its stock sheet opened from the main button, a delivery of
    // `quantity` typed with the day it expires on (as the date field reads it); ends once the
    // lot is in the file.
    void receiveDated(const QString& productId, const QString& quantity, const QDate& expires);
    // Types the PIN on the lock screen's pad for the member of that name.
    void unlockAs(const QString& name, const QString& pin);

    // One value read from the program's database file, or an invalid value when no row.
    QVariant scalar(const QString& sql, const QVariantList& arguments = {}) const;

private:
    // The first visible widget, on any of the program's windows, that `matches`, waited for.
    QWidget* firstShown(const std::function<bool(QWidget&)>& matches, int ms) const;
    QWidget* findWidget(const QString& name, int ms, const QMetaObject* type) const;
    QWidget* topLevelAt(QWidget& widget) const;
    // clickAt, the control built anew meanwhile found again under the pointer by `same`.
    void clickAt(QWidget& widget, QPoint local, const std::function<bool(QWidget&)>& same);
    // Presses and releases `code` (typing `text`) at `stamp` ms on the keyboard's clock,
    // through the shortcuts and to the window as the window system does.
    void sendKey(Qt::Key code, const QString& text, Qt::KeyboardModifiers modifiers, quint64 stamp);
    // The keyboard's time for a key sent now that comes at least `gapMs` after the last one.
    quint64 keyTimeNow(int gapMs) const;

    QTemporaryDir m_home;
    std::vector<std::pair<QByteArray, QByteArray>> m_savedEnvironment;
    std::unique_ptr<host::Program> m_program;
    // The time the last key was stamped with, and the pace of the quick keys just typed (0
    // when the last keys came at a person's pace, or another key, a click or the wheel followed).
    quint64 m_lastKeyAt = 0;
    int m_quickGapMs = 0;
};

} // namespace tarlex::journey
