// What the owner sees on the back office's pages as the pointer and the wheel move over them:
// the accounts' tab bar where it stood after a tab is picked, the hover tint on the row under
// the pointer after the wheel, and the features page laid out right to left as the mirror of
// left to right.
#include "journey.h"

#include "l10n/gen/app_localizations.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/catalogue.h"
#include "ui/controls/segmented_choice.h"
#include "ui/settings/settings_group.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <map>
#include <string>

namespace screen_look_journey_test {

using namespace tarlex;

class ScreenLook : public journey::Journey {
protected:
    void startTheRestaurant(const QString& language)
    {
        startTheDemoShop(QStringLiteral("RESTAURANT"), language);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
    }

    // Where the accounts' tab bar stands in the window, after the page's first paint.
    QPoint tabBarAt()
    {
        auto* bar = find<ui::SegmentedChoice>(QStringLiteral("accounts-tabs"));
        if (!bar)
            return { -1, -1 };
        test::drainEvents();
        return bar->mapTo(&window(), QPoint(0, 0));
    }

    // The colour the window shows at that point of `widget`.
    QColor shownAt(const QWidget& widget, QPoint local)
    {
        const QPoint at = widget.mapTo(&window(), local);
        return window().grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    }
};

// Picking the expenses or the payroll tab on the customers page: the bar with the tabs stays
// where it stood. The customers page had it 4 pixels lower than the others, so it jumped.
TEST_F(ScreenLook, TheAccountsTabBarStaysPutFromTabToTab)
{
    startTheRestaurant(QStringLiteral("de"));
    go(QStringLiteral("/customers"));
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    const QPoint customers = tabBarAt();
    ASSERT_GE(customers.y(), 0);
    const struct {
        int tab;
        const char* path;
    } steps[] = { { 1, "/expenses" }, { 0, "/customers" }, { 2, "/payroll" }, { 0, "/customers" } };
    for (const auto& step : steps) {
        auto* bar = find<ui::SegmentedChoice>(QStringLiteral("accounts-tabs"));
        ASSERT_NE(bar, nullptr);
        clickAt(*bar, bar->segmentRect(step.tab).center());
        ASSERT_TRUE(reach(QString::fromLatin1(step.path))) << "at " << location().toStdString();
        const QPoint now = tabBarAt();
        EXPECT_EQ(now.y(), customers.y()) << "the bar at " << step.path;
        EXPECT_EQ(now.x(), customers.x()) << "the bar at " << step.path;
    }
}

// The wheel turned over the settings' rows: the tint is on the row now under the pointer, on no
// other. It stayed on the row that had been under the pointer before the page moved.
TEST_F(ScreenLook, TheHoverTintFollowsTheRowsUnderThePointerAfterTheWheel)
{
    startTheRestaurant(QStringLiteral("en"));
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    auto* first = find(QStringLiteral("settings-store"));
    ASSERT_NE(first, nullptr);
    test::drainEvents();
    const QList<ui::SettingsTile*> tiles = window().findChildren<ui::SettingsTile*>();
    QWidget* pointed = nullptr;
    for (QWidget* tile : tiles)
        if (tile->isVisible() && tile->testAttribute(Qt::WA_Hover) && tile->mapTo(&window(), QPoint(0, 0)).y() > 300) {
            pointed = tile;
            break;
        }
    ASSERT_NE(pointed, nullptr);
    const QPoint point = pointed->mapTo(&window(), pointed->rect().center());
    for (int turn = 0; turn < 2; ++turn) {
        wheel(window(), 2, point);
        QWidget* under = window().childAt(point);
        while (under && !qobject_cast<ui::SettingsTile*>(under))
            under = under->parentWidget();
        // A row's tint shows in its margin above the title; the plain rows share one colour.
        QMap<QRgb, int> shades;
        QMap<QWidget*, QRgb> shade;
        for (QWidget* tile : tiles) {
            const QPoint sample(tile->width() / 2, 3);
            // Only rows whose margin is in sight, not under the page's bar.
            QWidget* shown = window().childAt(tile->mapTo(&window(), sample));
            if (!tile->isVisible() || !tile->testAttribute(Qt::WA_Hover) || tile->hasFocus()
                || !(shown == tile || tile->isAncestorOf(shown)))
                continue;
            const QRgb rgb = shownAt(*tile, sample).rgb();
            shade[tile] = rgb;
            ++shades[rgb];
        }
        ASSERT_GE(shade.size(), 3);
        QRgb plain = shades.firstKey();
        for (auto it = shades.begin(); it != shades.end(); ++it)
            if (it.value() > shades.value(plain))
                plain = it.key();
        for (auto it = shade.begin(); it != shade.end(); ++it) {
            const QLabel* title = it.key()->findChild<QLabel*>(QStringLiteral("settings-tile-title"));
            const std::string name = title ? title->text().toStdString() : std::string();
            EXPECT_EQ(it.value() != plain, it.key() == under)
                << name << (it.key() == under ? " is under the pointer and shows no tint" : " shows the tint")
                << " after turn " << turn;
        }
    }
}

// The settings' language page in Arabic, then in English after a tap on its row: each
// language's row is as high as the others. The rows of the Latin names stood lower than those
// of the Arabic-script names, whose faces are taller.
TEST_F(ScreenLook, TheLanguageRowsAreOneHeightInEitherScript)
{
    startTheRestaurant(QStringLiteral("ar"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/settings/language"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/language")));
    const auto heights = [&] {
        std::map<std::string, int> rows;
        for (QWidget* row : window().findChildren<QWidget*>())
            if (row->isVisible() && row->objectName().startsWith(QStringLiteral("language-row-")))
                rows[row->objectName().toStdString()] = row->height();
        return rows;
    };
    for (const char* language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        if (std::string(language) == "en") {
            click(QStringLiteral("language-row-en"));
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return ui::catalogueOf(&window()).localeName().startsWith(QStringLiteral("en")); }, 5000));
        }
        ASSERT_NE(find(QStringLiteral("language-row-de")), nullptr);
        test::drainEvents();
        const std::map<std::string, int> rows = heights();
        ASSERT_EQ(rows.size(), 5u);
        for (const auto& [name, height] : rows)
            EXPECT_EQ(height, rows.begin()->second) << name << " beside " << rows.begin()->first;
    }
}

// A table's bill at the till in Arabic, its round sent: the main button says "دفع الطاولة" on
// one line beside the total, whole. It broke the two words onto two lines.
TEST_F(ScreenLook, ThePayTableButtonSaysItsLabelOnOneLine)
{
    startTheRestaurant(QStringLiteral("ar"));
    ASSERT_FALSE(HasFatalFailure());
    const AppLocalizations t = ui::catalogueOf(&window());
    go(QStringLiteral("/tables"));
    ASSERT_TRUE(reach(QStringLiteral("/tables")));
    const QString table = scalar(QStringLiteral("SELECT id FROM restaurant_tables ORDER BY name LIMIT 1")).toString();
    ASSERT_FALSE(table.isEmpty());
    click(QStringLiteral("plan-table-") + table);
    QWidget* atTill = find(QStringLiteral("table-order-at-till"), 3000);
    if (!atTill)
        atTill = find(QStringLiteral("open-in-till"), 3000);
    ASSERT_NE(atTill, nullptr) << "the table's sheet leads to the till";
    clickAt(*atTill);
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    const QString code = aProductsBarcode();
    ASSERT_FALSE(code.isEmpty());
    click(QStringLiteral("pos-search"));
    type(code, journey::kScannerGapMs);
    key(Qt::Key_Return);
    auto* pay = find(QStringLiteral("pos-pay"));
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return pay->accessibleName().startsWith(t.posTablesSend())
                || pay->accessibleName().startsWith(t.posTablesSendShort());
        },
        5000))
        << "the button says " << pay->accessibleName().toStdString();
    clickAt(*pay);
    ASSERT_TRUE(test::processEventsUntil([&] { return pay->accessibleName().startsWith(t.posTablesPay()); }, 5000))
        << "after the send the button says " << pay->accessibleName().toStdString();
    test::drainEvents();
    EXPECT_TRUE(pay->toolTip().isEmpty()) << "the label is cut";
    // The label's ink, between the icon at the start (the right) and the total at the end: one
    // line of text is far lower than two.
    const QImage shown = pay->grab().toImage();
    const int from = shown.width() / 2;
    const int to = shown.width() - 16 - 24 - 8;
    int top = shown.height();
    int bottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = from; x < to; ++x)
            if (qGray(shown.pixel(x, y)) > 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top) << "no label drawn";
    EXPECT_LT(bottom - top, 30) << "the label's ink reaches from " << top << " to " << bottom;
}

// Where the features page's lines, their texts and their switches stand in the card, each as
// its distance from the card's leading edge and its width: the same in both directions when
// the right-to-left page is the mirror of the left-to-right one.
struct Placed {
    int lead = 0;
    int width = 0;
    bool operator==(const Placed&) const = default;
};

std::map<std::string, Placed> featureLines(QWidget& window)
{
    std::map<std::string, Placed> placed;
    QWidget* card = nullptr;
    for (QWidget* found : window.findChildren<QWidget*>(QStringLiteral("features-card")))
        if (found->isVisible())
            card = found;
    if (!card)
        return placed;
    const bool rtl = card->layoutDirection() == Qt::RightToLeft;
    const auto place = [&](const QWidget& widget) {
        const QRect r(widget.mapTo(card, QPoint(0, 0)), widget.size());
        return Placed { rtl ? card->width() - r.right() - 1 : r.left(), r.width() };
    };
    for (const char* key : { "feature-customers", "feature-expenses", "feature-cashier-expenses", "feature-payroll" }) {
        const QString name = QString::fromLatin1(key);
        auto* line = card->findChild<QWidget*>(name + QStringLiteral("-line"));
        auto* toggle = card->findChild<QWidget*>(name);
        if (!line || !toggle)
            continue;
        placed[std::string(key) + " line"] = place(*line);
        placed[std::string(key) + " switch"] = place(*toggle);
        if (auto* title = line->findChild<QLabel*>())
            placed[std::string(key) + " texts"] = place(*title->parentWidget());
    }
    return placed;
}

// The features page in Arabic is the mirror of the English one: the cashiers' line under the
// expenses stands indented from the right as far as it does from the left in English, its text
// and switch where the English ones stand, mirrored.
TEST_F(ScreenLook, TheIndentedFeatureLineMirrorsRightToLeft)
{
    startTheRestaurant(QStringLiteral("en"));
    const auto linesIn = [&]() {
        go(QStringLiteral("/settings/features"));
        EXPECT_TRUE(reach(QStringLiteral("/settings/features")));
        EXPECT_NE(find(QStringLiteral("feature-cashier-expenses-line")), nullptr);
        test::drainEvents();
        return featureLines(window());
    };
    const std::map<std::string, Placed> english = linesIn();
    ASSERT_EQ(english.size(), 12u);
    go(QStringLiteral("/settings/language"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/language")));
    click(QStringLiteral("language-row-ar"));
    ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == "ar"; }, 5000));
    const std::map<std::string, Placed> arabic = linesIn();
    ASSERT_EQ(arabic.size(), english.size());
    for (const auto& [what, left] : english) {
        const Placed right = arabic.at(what);
        EXPECT_EQ(right.lead, left.lead) << what << " stands off its leading edge";
        EXPECT_EQ(right.width, left.width) << what << " is as wide";
    }
}

// How far in from its card's leading edge a switch row draws its first mark (its box or text).
int inkFromLead(QWidget& window, const QWidget& row)
{
    const QImage shot = window.grab(QRect(row.mapTo(&window, QPoint(0, 0)), row.size())).toImage();
    const bool rtl = row.layoutDirection() == Qt::RightToLeft;
    const QRgb ground = shot.pixel(rtl ? shot.width() - 1 : 0, 0);
    for (int step = 0; step < shot.width(); ++step) {
        const int x = rtl ? shot.width() - 1 - step : step;
        for (int y = 0; y < shot.height(); ++y)
            if (shot.pixel(x, y) != ground)
                return step;
    }
    return -1;
}

// The start guide's customers step: its credit row, under the customers one, stands indented
// from the leading edge in Arabic as in English. Right to left the indent went to the left,
// where it moved nothing, and the row stood flush with the one above.
TEST_F(ScreenLook, TheGuidesDependentRowIsIndentedOnTheLeadingSide)
{
    startTheRestaurant(QStringLiteral("en"));
    const auto indentIn = [&]() {
        go(QStringLiteral("/start-guide"));
        EXPECT_TRUE(reach(QStringLiteral("/start-guide")));
        QWidget* card = nullptr;
        for (int skip = 0; skip < 3 && !(card = find(QStringLiteral("start-guide-step-customers"), 1000)); ++skip)
            click(QStringLiteral("start-guide-skip-step"));
        EXPECT_NE(card, nullptr);
        if (!card)
            return std::pair(-1, -1);
        // The step slides in before it stands still.
        EXPECT_TRUE(test::sceneAtRest()) << "the step never came to rest";
        const QList<QCheckBox*> rows = card->findChildren<QCheckBox*>();
        EXPECT_GE(rows.size(), 2);
        if (rows.size() < 2)
            return std::pair(-1, -1);
        return std::pair(inkFromLead(window(), *rows[0]), inkFromLead(window(), *rows[1]));
    };
    const auto [englishTop, englishNested] = indentIn();
    EXPECT_GT(englishNested, englishTop) << "the credit row is indented in English";
    go(QStringLiteral("/settings/language"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/language")));
    click(QStringLiteral("language-row-ar"));
    ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == "ar"; }, 5000));
    const auto [arabicTop, arabicNested] = indentIn();
    EXPECT_EQ(arabicTop, englishTop);
    EXPECT_EQ(arabicNested - arabicTop, englishNested - englishTop) << "the credit row's indent right to left";
}

// Qt's file dialogs as the reports' export and the backup's import open them in Central
// Kurdish, which Qt has no texts of its own for: the buttons say the program's Kurdish words
// for saving and cancelling, and each button holds its whole text. The Arabic "Open" kept its
// shortcut mark inside the word, which drew it in two wider pieces that ran out of the button.
TEST_F(ScreenLook, QtsFileDialogsSayTheProgramsWordsOnWholeButtons)
{
    startTheRestaurant(QStringLiteral("ckb"));
    const AppLocalizations kurdish = ui::catalogueOf(&window());
    ASSERT_EQ(kurdish.localeName(), QStringLiteral("ckb"));
    const struct {
        const char* page;
        const char* opener;
        QString accept;
    } cases[] = {
        { "/reports", "report-export", kurdish.commonSave() },
        { "/settings/backup", "backup-import", QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        go(QString::fromLatin1(c.page));
        ASSERT_TRUE(reach(QString::fromLatin1(c.page)));
        click(QString::fromLatin1(c.opener));
        const QPointer<QWidget> dialog = dialogOf("QFileDialog");
        ASSERT_NE(dialog, nullptr);
        test::drainEvents();
        auto* files = qobject_cast<QFileDialog*>(dialog.data());
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->labelText(QFileDialog::Reject).toStdString(), kurdish.commonCancel().toStdString());
        if (!c.accept.isEmpty())
            EXPECT_EQ(files->labelText(QFileDialog::Accept).toStdString(), c.accept.toStdString());
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisible() && label->text().contains(u'&'))
                << label->text().toStdString() << " carries a shortcut mark inside its word";
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            const std::string text = button->text().toStdString();
            EXPECT_FALSE(button->text().contains(u'&')) << text << " carries a shortcut mark inside its word";
            EXPECT_GE(button->width(), button->sizeHint().width()) << text << " is narrower than its text";
            const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(at)) << text << " stands past the dialog's edge";
        }
        key(Qt::Key_Escape);
        EXPECT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
    }
}

// Qt's file dialogs as the backup's save, the reports' export and the backup's import open
// them: in the user's own folder, not in whatever folder the program was started from, and the
// file type named in the program's language. The export's type read "CSV document" in German.
TEST_F(ScreenLook, QtsFileDialogsOpenInTheUsersFolderAndNameTheTypeInItsLanguage)
{
    startTheRestaurant(QStringLiteral("de"));
    const struct {
        const char* page;
        const char* opener;
        const char* type;
    } cases[] = {
        { "/settings/backup", "backup-save", "TARLEX (*.tarlex)" },
        { "/reports", "report-export", "CSV (*.csv)" },
        { "/settings/backup", "backup-import", "TARLEX (*.tarlex *.zip)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        go(QString::fromLatin1(c.page));
        ASSERT_TRUE(reach(QString::fromLatin1(c.page)));
        click(QString::fromLatin1(c.opener));
        const QPointer<QWidget> dialog = dialogOf("QFileDialog");
        ASSERT_NE(dialog, nullptr);
        test::drainEvents();
        auto* files = qobject_cast<QFileDialog*>(dialog.data());
        ASSERT_NE(files, nullptr);
        const QString folder = files->directory().absolutePath();
        EXPECT_TRUE(folder == QDir::homePath() || folder.startsWith(QDir::homePath() + QLatin1Char('/')))
            << folder.toStdString() << " is not the user's folder " << QDir::homePath().toStdString();
        EXPECT_EQ(files->nameFilters(), QStringList { QString::fromLatin1(c.type) });
        key(Qt::Key_Escape);
        EXPECT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
    }
}

// How many columns stay free of ink at the left and the right of what a button draws inside its
// frame.
std::pair<int, int> inkGaps(QWidget& button)
{
    const QImage image = button.grab().toImage();
    const int scale = std::max(1, image.width() / std::max(1, button.width()));
    const QColor background = image.pixelColor(image.width() / 2, 4 * scale);
    const auto inked = [&](int x) {
        for (int y = 5 * scale; y < image.height() - 5 * scale; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 90)
                return true;
        }
        return false;
    };
    int first = 3 * scale;
    while (first < image.width() && !inked(first))
        ++first;
    int last = image.width() - 1 - 3 * scale;
    while (last > first && !inked(last))
        --last;
    return { first / scale, (image.width() - 1 - last) / scale };
}

// The backup's import dialog in Arabic, right to left: each button holds its icon and its
// whole word inside the dialog, and the side panel's places show their names whole. The window
// stood narrower than its content, so "افتح" and "إلغاء" ran out at the left edge.
TEST_F(ScreenLook, QtsFileDialogShowsWholeRightToLeft)
{
    startTheRestaurant(QStringLiteral("ar"));
    go(QStringLiteral("/settings/backup"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/backup")));
    click(QStringLiteral("backup-import"));
    const QPointer<QWidget> dialog = dialogOf("QFileDialog");
    ASSERT_NE(dialog, nullptr);
    test::drainEvents();
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        const std::string text = button->text().toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << text << " is narrower than its text";
        const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(at)) << text << " stands past the dialog's edge";
        if (button->icon().isNull() || button->text().isEmpty())
            continue;
        // The icon and the word stand together in the middle, as far from either side.
        const auto [left, right] = inkGaps(*button);
        EXPECT_GE(left, 4) << text << " is drawn over the button's left edge";
        EXPECT_LE(std::abs(left - right), 6)
            << text << ": " << left << " free on the left, " << right << " on the right";
    }
    for (QAbstractScrollArea* area : dialog->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || area->objectName() != QStringLiteral("sidebar"))
            continue;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the side panel's names are cut";
        const QRect at(area->mapTo(dialog, QPoint(0, 0)), area->size());
        EXPECT_TRUE(dialog->rect().contains(at)) << "the side panel stands past the dialog's edge";
    }
    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
}

class BackupLook : public journey::Journey {
protected:
    // The shop's backup saved through the save dialog into the user's folder, as `name`.
    QString saveTheBackup(const QString& name)
    {
        go(QStringLiteral("/settings/backup"));
        EXPECT_TRUE(reach(QStringLiteral("/settings/backup")));
        click(QStringLiteral("backup-save"));
        const QPointer<QWidget> dialog = dialogOf("QFileDialog", 30000);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        test::drainEvents();
        const QString path = QDir(QDir::homePath()).filePath(name);
        key(Qt::Key_A, Qt::ControlModifier);
        type(path, 5);
        key(Qt::Key_Return);
        EXPECT_TRUE(test::processEventsUntil([&] { return QFileInfo::exists(path); }, 10000))
            << "no file at " << path.toStdString();
        return path;
    }
};

// A backup restored from its file in Arabic: the restore sheet's Cancel and Restore stand whole
// inside the sheet's body. The sheet was shorter than its content, which scrolled, and cut the
// buttons at its bottom.
TEST_F(BackupLook, TheRestoreSheetShowsItsButtonsWhole)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("Al Nour"), QStringLiteral("Sara"), QStringLiteral("4826"));
    ASSERT_FALSE(HasFatalFailure());
    const QString path = saveTheBackup(QStringLiteral("nour.tarlex"));
    ASSERT_FALSE(path.isEmpty());
    go(QStringLiteral("/settings/backup"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/backup")));
    click(QStringLiteral("backup-choose-file"));
    const QPointer<QWidget> dialog = dialogOf("QFileDialog");
    ASSERT_NE(dialog, nullptr);
    test::drainEvents();
    type(path, 5);
    key(Qt::Key_Return);
    QWidget* cancel = find(QStringLiteral("restore-cancel"), 10000);
    QWidget* confirm = find(QStringLiteral("restore-confirm"), 10000);
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(test::sceneAtRest()) << "the sheet never came to rest";
    for (QWidget* button : { cancel, confirm }) {
        // What the sheet and its scrolled body leave of the button to be seen.
        const QRect seen = button->visibleRegion().boundingRect();
        EXPECT_EQ(seen, button->rect()) << button->objectName().toStdString() << " shows " << seen.height() << " of "
                                        << button->height() << " rows";
    }
}

// A customer who owes, opened from the accounts in each language: the demo banner above the
// page keeps the height it has over the list. In Kurdish and Arabic the page's longer lines ask
// for more than the window's height, and the window squeezed the banner to make room, its
// buttons pressed against its edges.
class CustomerPageLook : public ScreenLook, public ::testing::WithParamInterface<const char*> { };

TEST_P(CustomerPageLook, TheBannerAboveACustomersPageKeepsItsHeight)
{
    startTheRestaurant(QString::fromLatin1(GetParam()));
    go(QStringLiteral("/customers"));
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    auto* banners = find(QStringLiteral("shell-banners"));
    ASSERT_NE(banners, nullptr);
    test::drainEvents();
    const int onTheList = banners->height();
    ASSERT_GT(onTheList, 0);
    const QString owes = scalar(QStringLiteral("SELECT customer_id FROM customer_ledger_entries GROUP BY customer_id "
                                               "ORDER BY SUM(amount_minor) DESC, customer_id LIMIT 1"))
                             .toString();
    ASSERT_FALSE(owes.isEmpty());
    go(QStringLiteral("/customers/") + owes);
    ASSERT_TRUE(reach(QStringLiteral("/customers/") + owes));
    ASSERT_NE(find(QStringLiteral("action-receive")), nullptr);
    banners = find(QStringLiteral("shell-banners"));
    ASSERT_NE(banners, nullptr);
    test::drainEvents();
    EXPECT_EQ(banners->height(), onTheList) << "the banner on the customer's page, in " << GetParam();
    grab(QStringLiteral("customer_page_%1").arg(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, CustomerPageLook, ::testing::Values("kmr", "ckb", "ar", "en"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The columns of `image` between which it holds ink: pixels much darker or lighter than its
// background.
std::pair<int, int> inkColumns(const QImage& image)
{
    const int background = image.pixelColor(image.width() / 2, 4).lightness();
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(image.pixelColor(x, y).lightness() - background) > 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last };
}

// The more menu of a customer's page opened in each language: its icons and texts stand inside
// it with room on both sides. Right to left the icons stood on the menu's edge, cut in half.
TEST_P(CustomerPageLook, TheCustomersMoreMenuHoldsItsIconsWhole)
{
    startTheRestaurant(QString::fromLatin1(GetParam()));
    const QString customer = scalar(QStringLiteral("SELECT id FROM customers ORDER BY id LIMIT 1")).toString();
    ASSERT_FALSE(customer.isEmpty());
    go(QStringLiteral("/customers/") + customer);
    ASSERT_TRUE(reach(QStringLiteral("/customers/") + customer));
    click(QStringLiteral("customer-menu"));
    auto* menu = find<QMenu>(QStringLiteral("more-menu"));
    ASSERT_NE(menu, nullptr);
    test::drainEvents();
    const QImage shown = menu->grab().toImage();
    const auto [first, last] = inkColumns(shown);
    ASSERT_LT(first, last) << "the menu shows nothing";
    EXPECT_GE(first, 8) << "the ink starts " << first << " pixels from the left edge, in " << GetParam();
    EXPECT_GE(shown.width() - 1 - last, 8)
        << "the ink ends " << shown.width() - 1 - last << " pixels from the right edge, in " << GetParam();
    key(Qt::Key_Escape);
}

} // namespace screen_look_journey_test
