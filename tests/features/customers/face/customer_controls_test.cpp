/*
 * Drives the status chip, the status picker, the status management sheet and the aging views as
 * live widgets, using real key presses and clicks, and reads the outcome back from the widgets or
 * from storage. Controls are found by object names, some of which end in a status id. The sheet
 * tests run through ports to a repository over a temporary database, and the signed-in member
 * decides what that repository accepts. After an action the tests end the control turn, so that
 * pending work has run before the next lookup. A few tests also save pictures in English and
 * Arabic, for both layout directions.
 */
#include "core/customers/customer_status.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/customer_status_repository.h"
#include "features/customers/face/aging_views.h"
#include "features/customers/face/manage_statuses_sheet.h"
#include "features/customers/face/status_views.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/control_window.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace customer_controls_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

using Window = test::ControlWindow;

TEST(StatusViews, ColoursNamesAndErrorsOfStatuses)
{
    Window window;
    const AppLocalizations t = catalogueOf(&window.root);
    EXPECT_EQ(statusColorName(t, QStringLiteral("teal")), QStringLiteral("Teal"));
    // A colour key that is not known is no error: magenta gets the name Grey and the same text
    // colour as the grey key.
    EXPECT_EQ(statusColorName(t, QStringLiteral("magenta")), QStringLiteral("Grey"));
    EXPECT_EQ(statusTextColor(&window.root, QStringLiteral("magenta")),
        statusTextColor(&window.root, QStringLiteral("grey")));

    // The tint depends on the theme of the widget passed in, so this separate widget with a dark
    // theme gets the dark tone, whatever theme the window has.
    QWidget dark;
    applyTheme(dark, TarlexTheme::build(TarlexSurface::dark, false));
    EXPECT_EQ(statusTintColor(&dark, QStringLiteral("blue")),
        QColor::fromRgba(tarlex::statusTone(QStringLiteral("blue"), true).tint));

    // Each case pairs a thrown error with the text shown for it. Three codes have their own
    // sentence; an unlisted code such as "other" and an exception of another type both end at the
    // generic one, so the text of a disk error does not reach the member.
    struct Case {
        std::exception_ptr error;
        QString message;
    } cases[] = {
        { std::make_exception_ptr(CustomerStatusException(QStringLiteral("customerStatusNameTaken"))),
            t.customersStatusErrTaken() },
        { std::make_exception_ptr(CustomerStatusException(QStringLiteral("customerStatusIsDefault"))),
            t.customersStatusErrIsDefault() },
        { std::make_exception_ptr(CustomerStatusException(QStringLiteral("forbidden"))),
            t.customersStatusErrForbidden() },
        { std::make_exception_ptr(CustomerStatusException(QStringLiteral("other"))), t.customersStatusErrGeneric() },
        { std::make_exception_ptr(StateError(QStringLiteral("disk I/O"))), t.customersStatusErrGeneric() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusErrorText(t, c.error), c.message);

    // An empty callback makes a chip that only displays: it is not tappable and takes no keyboard
    // focus. The second chip differs just in having a callback.
    auto* still = new CustomerStatusChip(QStringLiteral("Stammkunde"), QStringLiteral("green"), {}, &window.root);
    int taps = 0;
    auto* tappable = new CustomerStatusChip(
        QStringLiteral("Stammkunde"), QStringLiteral("green"), [&] { ++taps; }, &window.root);
    // With an alignment the layout leaves each chip at its preferred size instead of stretching it
    // over the column, so the checks on name and height below see the chip's own size.
    window.column->addWidget(still, 0, Qt::AlignLeading);
    window.column->addWidget(tappable, 0, Qt::AlignLeading);
    test::endControlTurn();
    EXPECT_FALSE(still->tappable());
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(still->shownName(), QStringLiteral("Stammkunde")) << "the chip has room for its whole name";
    EXPECT_GE(tappable->height(), 48);
    EXPECT_EQ(tappable->accessibleName(), t.customersStatusChipLabel(QStringLiteral("Stammkunde")));
    // The chip must work from the keyboard too: Space on it has to run the callback exactly once.
    tappable->setFocus();
    QTest::keyClick(tappable, Qt::Key_Space);
    EXPECT_EQ(taps, 1);
}

// Fills just the id, name and colour and leaves the other fields at their defaults. The name is
// read as UTF-8 because it may hold any script; the two keys are plain Latin text.
CustomerStatusRow statusRow(const char* id, const char* name, const char* color)
{
    CustomerStatusRow row;
    row.id = QString::fromLatin1(id);
    row.name = QString::fromUtf8(name);
    row.colorKey = QString::fromLatin1(color);
    return row;
}

TEST(StatusPicker, PickingNoStatusDiffersFromDismissing)
{
    Window window;
    const std::vector<CustomerStatusRow> statuses
        = { statusRow("st-1", "Neu", "blue"), statusRow("st-2", "VIP", "amber") };
    // Two levels keep three outcomes apart. An empty outer optional means the callback has not
    // run, an empty inner one means the picker was dismissed, and an inner empty string means "no
    // status" was picked. Folding them into one level would make closing the sheet look like
    // clearing the status.
    std::optional<std::optional<QString>> answer;
    QPointer<AdaptiveSheet> sheet = showCustomerStatusPicker(
        &window.root, std::nullopt, statuses, [&](std::optional<QString> id) { answer = id; });
    ASSERT_TRUE(sheet);
    auto* none = sheet->findChild<QAbstractButton*>(QStringLiteral("status-option-none"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isChecked()) << "no status selected: the no-status row carries the mark";
    EXPECT_FALSE(sheet->findChild<QAbstractButton*>(QStringLiteral("status-option-st-1"))->isChecked());
    none->setFocus();
    QTest::keyClick(none, Qt::Key_Space);
    test::endControlTurn();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QString());

    // Without the reset the answer of the first picker would still be there, and the check after
    // Escape could pass without a second callback.
    answer.reset();
    sheet = showCustomerStatusPicker(
        &window.root, QStringLiteral("st-2"), statuses, [&](std::optional<QString> id) { answer = id; });
    EXPECT_TRUE(sheet->findChild<QAbstractButton*>(QStringLiteral("status-option-st-2"))->isChecked());
    // Dismissing also calls back, with an empty inner value, so a caller hears about each of these
    // two ways out.
    QTest::keyClick(sheet, Qt::Key_Escape);
    test::endControlTurn();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);

    // The picker as a member sees it, in both directions.
    for (const char* tag : { "en", "ar" }) {
        Window shown(tag, { 700, 600 });
        QPointer<AdaptiveSheet> open
            = showCustomerStatusPicker(&shown.root, QStringLiteral("st-2"), statuses, [](std::optional<QString>) {});
        ASSERT_TRUE(open);
        test::endControlTurn();
        tarlex::testing::saveScreenGrab(
            shown.root, QStringLiteral("customers-status-picker-%1").arg(QLatin1String(tag)));
    }
}

// The store with an owner and a cashier, and the status repository of the signed-in one.
class ManageStatuses : public ::testing::Test {
protected:
    // Runs before each test on a new directory, so no status survives from one test to the next.
    // The store row goes in before the members that name it by "s1".
    void SetUp() override
    {
        app = AppDatabase::open(dir.filePath(QStringLiteral("statuses.sqlite")));
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc());
        insert(app->db(), app->stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), at));
        // Each word serves twice: in lower case it is the member's id, and as written it fills the
        // two later text columns. The ids "owner" and "cashier" are what the tests hand to the
        // session.
        for (const char* who : { "OWNER", "CASHIER" }) {
            insert(app->db(), app->members(),
                MembersCompanion::insert(QString::fromLatin1(who).toLower(), QStringLiteral("s1"),
                    QString::fromLatin1(who), QString::fromLatin1(who), at));
        }
        // The repository keeps a pointer to this session, so a later set() on it changes who is
        // acting without building a new repository.
        session.set(QStringLiteral("owner"));
        repository = std::make_unique<CustomerStatusRepository>(*app, nullptr, &session);
    }
    AdaptiveSheet* open(Window& window) { return showManageStatusesSheet(&window.root, sheetPorts()); }
    // The sheet's reads and writes, straight over the status repository.
    StatusSheetPorts sheetPorts()
    {
        // The port functions hold this bare pointer, so the repository has to outlive the sheet.
        // It does: the window is a local of the test and goes before the fixture's members.
        CustomerStatusRepository* r = repository.get();
        StatusSheetPorts ports;
        ports.watchStatuses = [r](WatchListener<std::vector<CustomerStatusRow>> listener) {
            return r->watchStatuses(std::move(listener));
        };
        // Colour comes before name, as in the repository's own saveStatus. All three parameters
        // have the same type, so a swapped pair would compile and store the name as a colour.
        ports.saveStatus = [r](const std::optional<QString>& colorKey, const std::optional<QString>& name,
                               const std::optional<QString>& id) { r->saveStatus(colorKey, name, id); };
        ports.archive = [r](const QString& id, bool archived) { r->archive(id, archived); };
        ports.setDefault = [r](const QString& id) { r->setDefault(id); };
        ports.move = [r](const QString& id, int64_t step) { r->move(id, step); };
        return ports;
    }
    // Selecting everything first makes the typed text replace what the field held. Going through
    // key presses, not setText, puts the field's length limit and its clearing of errors to work.
    // The field must exist, as the lookup is used unchecked.
    static void type(QWidget* sheet, const QString& key, const QString& text)
    {
        QLineEdit* edit = sheet->findChild<KTextField*>(key)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        test::typeControlKeys(edit, text);
    }
    static void enter(QWidget* sheet, const QString& key)
    {
        QTest::keyClick(sheet->findChild<KTextField*>(key)->lineEdit(), Qt::Key_Return);
        test::endControlTurn();
    }
    // A missing button fails the test but leaves just this helper; the caller runs on. Ending the
    // turn lets the sheet rebuild its rows, so buttons are looked up again after a press and not
    // kept.
    static void press(QWidget* sheet, const QString& key)
    {
        auto* button = sheet->findChild<QAbstractButton*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        test::endControlTurn();
    }
    // Asks the repository anew on each call and includes archived statuses, so an archived row
    // still counts here.
    std::vector<CustomerStatusRow> stored() { return repository->statuses(true); }

    // Members are destroyed in reverse order: the repository goes first, then the session and the
    // database it points to, and the directory last, once the database file is no longer in use.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app;
    SessionActor session;
    std::unique_ptr<CustomerStatusRepository> repository;
};

TEST_F(ManageStatuses, AddsStatusesWithTheirColourAndRefusesTakenNames)
{
    Window window;
    QPointer<AdaptiveSheet> sheet = open(window);
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("status-empty")), nullptr);

    // The blanks are deliberate: the name is stored trimmed and with inner runs of blanks reduced
    // to one, so "  Gute   Kunden " becomes "Gute Kunden".
    type(sheet, QStringLiteral("ms-add-name"), QStringLiteral("  Gute   Kunden "));
    press(sheet, QStringLiteral("swatch-teal"));
    enter(sheet, QStringLiteral("ms-add-name"));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].name, QStringLiteral("Gute Kunden"));
    EXPECT_EQ(stored()[0].colorKey, QStringLiteral("teal"));
    // This pointer is used again after further saves, so the test also relies on the add field
    // staying in place while the rows around it change. After a save it is empty again and the
    // swatches are back on grey.
    auto* addField = sheet->findChild<KTextField*>(QStringLiteral("ms-add-name"));
    EXPECT_EQ(addField->text(), QString());
    EXPECT_EQ(sheet->findChild<StatusSwatches*>(QStringLiteral("ms-add-swatches"))->selected(), QStringLiteral("grey"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("status-empty")), nullptr);

    // Another letter case with blanks around it is the same name.
    type(sheet, QStringLiteral("ms-add-name"), QStringLiteral(" gute kunden "));
    // The earlier save went through Return in the field, this one goes through the button; both
    // lead to the same write. The refused name leaves the count at one.
    press(sheet, QStringLiteral("ms-add"));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(addField->errorShown(), catalogueOf(&window.root).customersStatusErrTaken());
    QTest::keyClick(addField->lineEdit(), Qt::Key_X);
    EXPECT_EQ(addField->errorShown(), QString()) << "typing clears the error";

    // A 41st character cannot be typed.
    type(sheet, QStringLiteral("ms-add-name"), QString(45, QLatin1Char('a')));
    // 45 characters are typed and 40 remain. The text left from the step before does not count,
    // because type() replaces it.
    EXPECT_EQ(addField->text().size(), 40);
}

TEST_F(ManageStatuses, LiveRowsMoveRenameMakeDefaultAndArchiveThroughTheRepository)
{
    // Saving without an id creates a status and returns its new id. The ids become part of the
    // buttons' names below, and the statuses stand in the order they were created.
    const QString first = repository->saveStatus(QStringLiteral("blue"), QStringLiteral("Neu"));
    const QString second = repository->saveStatus(QStringLiteral("amber"), QStringLiteral("VIP"));
    repository->setDefault(first);
    Window window;
    QPointer<AdaptiveSheet> sheet = open(window);
    test::endControlTurn();
    // Looks the button up at each call, since a press may have rebuilt the rows, and returns null
    // where a row does not offer it.
    auto button = [&](const QString& key) { return sheet->findChild<QAbstractButton*>(key); };
    // The ends of the list limit the moves: with two rows the first cannot go up and the second
    // cannot go down.
    EXPECT_FALSE(button(QStringLiteral("ms-up-") + first)->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("ms-down-") + first)->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("ms-down-") + second)->isEnabled());
    EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("ms-default-") + first), nullptr);
    // The default status carries a label in place of the make-default button, and its archive
    // button is disabled. That is why the steps below archive the second status and not the first.
    EXPECT_EQ(button(QStringLiteral("ms-make-default-") + first), nullptr);
    EXPECT_FALSE(button(QStringLiteral("ms-archive-") + first)->isEnabled());

    // Moving the first row down puts the second status at index 0, and the later reads of
    // stored()[0] depend on that.
    press(sheet, QStringLiteral("ms-down-") + first);
    EXPECT_EQ(stored()[0].id, second);

    // Renaming to its own name in other letter case with a new colour is no duplicate.
    press(sheet, QStringLiteral("ms-rename-") + second);
    ASSERT_NE(sheet->findChild<KTextField*>(QStringLiteral("ms-name")), nullptr);
    type(sheet, QStringLiteral("ms-name"), QStringLiteral("vip"));
    press(sheet, QStringLiteral("swatch-red"));
    enter(sheet, QStringLiteral("ms-name"));
    EXPECT_EQ(stored()[0].name, QStringLiteral("vip"));
    EXPECT_EQ(stored()[0].colorKey, QStringLiteral("red"));
    EXPECT_EQ(sheet->findChild<KTextField*>(QStringLiteral("ms-name")), nullptr) << "saved: the row is back";

    // Archiving asks first; Cancel writes nothing.
    press(sheet, QStringLiteral("ms-archive-") + second);
    ASSERT_NE(sheet->findChild<QLabel*>(QStringLiteral("ms-ask")), nullptr);
    press(sheet, QStringLiteral("ms-ask-cancel"));
    // Still unset after Cancel. The same button is then pressed again, because the question closes
    // with either answer.
    EXPECT_FALSE(stored()[0].archivedAt);
    press(sheet, QStringLiteral("ms-archive-") + second);
    press(sheet, QStringLiteral("ms-archive-yes"));
    test::endControlTurn();
    // The check accepts the archived row at either end of the two, so it does not fix where
    // archived statuses are sorted.
    EXPECT_TRUE(repository->statuses(true).back().archivedAt || repository->statuses(true).front().archivedAt);

    auto* toggle = button(QStringLiteral("ms-archived-toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(static_cast<AppButton*>(toggle)->options().label, catalogueOf(&window.root).customersStatusArchived(1));
    press(sheet, QStringLiteral("ms-archived-toggle"));
    press(sheet, QStringLiteral("ms-restore-") + second);
    // Passing false leaves archived statuses out, so a count of two proves that the restored one
    // is live again.
    EXPECT_EQ(repository->statuses(false).size(), 2u);
    tarlex::testing::saveScreenGrab(*sheet->window(), QStringLiteral("customers-manage-statuses-en"));
}

TEST_F(ManageStatuses, AMemberWithoutTheRightIsToldSoAndNothingIsWritten)
{
    const QString only = repository->saveStatus(QStringLiteral("green"), QStringLiteral("Neu"));
    // The status above was saved as the owner; from here on the same repository acts for the
    // cashier. The sheet still shows its buttons, and the refusal comes from the write itself.
    session.set(QStringLiteral("cashier"));
    Window window("ar");
    QPointer<AdaptiveSheet> sheet = open(window);
    test::endControlTurn();
    type(sheet, QStringLiteral("ms-add-name"), QStringLiteral("جديد"));
    press(sheet, QStringLiteral("ms-add"));
    EXPECT_EQ(sheet->findChild<KTextField*>(QStringLiteral("ms-add-name"))->errorShown(),
        catalogueOf(&window.root).customersStatusErrForbidden());
    press(sheet, QStringLiteral("ms-make-default-") + only);
    // An error from a row's button appears in a label of its own, while an error from adding
    // appears at the add field.
    auto* rowError = sheet->findChild<QLabel*>(QStringLiteral("ms-row-error"));
    ASSERT_NE(rowError, nullptr);
    EXPECT_EQ(rowError->text(), catalogueOf(&window.root).customersStatusErrForbidden());
    EXPECT_EQ(stored().size(), 1u);
    // The sole status in the store is still not the default, so creating the first one does not
    // make it so by itself.
    EXPECT_FALSE(stored()[0].isDefault);
    tarlex::testing::saveScreenGrab(*sheet->window(), QStringLiteral("customers-manage-statuses-ar"));
}

TEST(AgingViews, BandsAndLegendFollowTheBuckets)
{
    Window window;
    // Four buckets become three bands, the middle two being added together, with weights in
    // thousandths. { 0, 100, 300, 0 } gives 400 of 400, so 1000 for the middle band. { 999'000, 0,
    // 0, 1 } gives 1000 and 1: a tiny debt keeps a weight of 1 and stays visible, even though the
    // sum is then 1001.
    struct Case {
        AgingBuckets buckets;
        std::vector<int> weights;
        const char* label;
    } cases[] = {
        { { 0, 0, 0, 0 }, { 0, 0, 0 }, "" },
        { { 999'000, 0, 0, 1 }, { 1000, 0, 1 }, "Up to 30 days, Older than 90 days" },
        { { 0, 100, 300, 0 }, { 0, 1000, 0 }, "31 to 90 days" },
        { { 1, 1, 0, 2 }, { 250, 250, 500 }, "Up to 30 days, 31 to 90 days, Older than 90 days" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AgingBar bar(c.buckets, 10, &window.root);
        EXPECT_EQ(bar.weights(), c.weights);
        EXPECT_EQ(bar.accessibleName(), QString::fromLatin1(c.label));
    }
    for (const int width : { 479, 480 }) {
        auto* summary = new AgingSummary({ 5000, 0, 0, 0 }, QStringLiteral("IQD"), &window.root);
        // The summary is in no layout, so nothing overrides this width. 479 and 480 stand on
        // either side of the point where the tiles appear.
        summary->resize(width, 200);
        summary->show();
        test::endControlTurn();
        EXPECT_EQ(summary->tiles(), width >= 480);
        delete summary;
    }
    // The arguments are the index and the count: 0 of 1 is a lone segment, 1 of 3 a middle one and
    // 2 of 3 the last.
    EXPECT_EQ(toString(segmentPositionOf(0, 1)), QStringLiteral("SegmentPosition.only"));
    EXPECT_EQ(segmentPositionOf(1, 3), SegmentPosition::middle);
    EXPECT_EQ(segmentPositionOf(2, 3), SegmentPosition::last);
}

TEST(AgingViews, TheAgingCardAndChipsInBothDirections)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Window window(tag, { 560, 420 });
        window.column->addWidget(
            new AgingSummary({ 120'000, 40'000, 15'000, 60'000 }, QStringLiteral("IQD"), &window.root));
        // One balance above zero, one below and one at zero, so each sign is laid out in both
        // directions.
        QWidget* chips = balanceChips(
            { { QStringLiteral("IQD"), 250'000 }, { QStringLiteral("USD"), -2500 }, { QStringLiteral("EUR"), 0 } },
            QStringLiteral("IQD"), false, &window.root);
        window.column->addWidget(chips);
        window.column->addWidget(standingBadge(CustomerStanding::overLimit, &window.root), 0, Qt::AlignLeading);
        window.column->addWidget(new CustomerStatusChip(
                                     QStringLiteral("زبون دائم جداً"), QStringLiteral("purple"), [] {}, &window.root),
            0, Qt::AlignLeading);
        window.column->addStretch(1);
        test::endControlTurn();
        for (BalanceChip* chip : chips->findChildren<BalanceChip*>())
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << "no chip is cut: " << chip->text().toStdString();
        EXPECT_TRUE(window.root.findChild<QWidget*>(QStringLiteral("aging-legend-tiles")));
        tarlex::testing::saveScreenGrab(
            window.root, QStringLiteral("customers-aging-card-%1").arg(QString::fromLatin1(tag)));
    }
    // Without balances the function still returns a widget, not null, and its object name tells
    // the empty state apart.
    Window window;
    EXPECT_EQ(balanceChips({}, QStringLiteral("IQD"), true, &window.root)->objectName(),
        QStringLiteral("balance-chips-empty"));
}

} // namespace

} // namespace customer_controls_test
