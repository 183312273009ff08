#include "l10n/app_locale.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/notices.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tarlex::ui;

void endOfTurn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<QWidget> makeWindow(QSize size, const TarlexTheme& theme = TarlexTheme::light())
{
    auto window = std::make_unique<QWidget>();
    applyTheme(*window, theme);
    setReduceMotion(*window, true);
    window->resize(size);
    window->show();
    return window;
}

QWidget* block(QWidget& parent, int height)
{
    auto* label = new QLabel(QStringLiteral("Content"), &parent);
    label->setObjectName(QStringLiteral("sheet-body"));
    label->setFixedHeight(height);
    return label;
}

AdaptiveSheetOptions withContent(int height)
{
    AdaptiveSheetOptions options;
    options.builder = [height](QWidget& parent, AdaptiveSheet&) { return block(parent, height); };
    return options;
}

auto button(const QString& text)
{
    return [text](QWidget& parent, AdaptiveSheet& sheet) {
        auto* b = new QPushButton(text, &parent);
        b->setObjectName(text);
        QObject::connect(b, &QPushButton::clicked, &sheet, [&sheet, text] { sheet.close(text); });
        return b;
    };
}

TEST(AdaptiveSheet, FormIsChosenByTheWindowWidthOnce)
{
    for (const int width : { 599, 600 }) {
        SCOPED_TRACE(width);
        auto window = makeWindow({ width, 700 });
        AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), withContent(100));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->compact(), width < 600);
        window->resize(1200, 700);
        EXPECT_EQ(sheet->compact(), width < 600);
        if (sheet->compact()) {
            EXPECT_EQ(sheet->panelGeometry().bottom(), 699);
            EXPECT_LE(sheet->panelGeometry().width(), 640);
        }
        sheet->close();
        endOfTurn();
    }
}

TEST(AdaptiveSheet, TitleRowCloseButtonAndContentPadding)
{
    auto window = makeWindow({ 900, 700 });
    AdaptiveSheet* bare = showAdaptiveSheet(window.get(), withContent(80));
    EXPECT_EQ(bare->findChild<QWidget*>(QStringLiteral("sheet-close")), nullptr);
    EXPECT_EQ(bare->content()->mapTo(bare->panel(), QPoint(0, 0)).y(), 24);
    EXPECT_EQ(bare->content()->mapTo(bare->panel(), QPoint(0, 0)).x(), 24);
    bare->close();
    endOfTurn();

    AdaptiveSheetOptions titled = withContent(80);
    titled.title = QStringLiteral("Edit customer");
    std::optional<QVariant> result = QVariant(1);
    AdaptiveSheet* sheet
        = showAdaptiveSheet(window.get(), titled, [&](std::optional<QVariant> value) { result = value; });
    auto* close = sheet->findChild<QWidget*>(QStringLiteral("sheet-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    const QWidget* title = sheet->findChild<QWidget*>(QStringLiteral("sheet-title"));
    EXPECT_EQ(title->mapTo(sheet->panel(), QPoint(0, 0)), QPoint(24, 24));
    // Nothing between the title row's 12 and the content.
    EXPECT_EQ(sheet->content()->mapTo(sheet->panel(), QPoint(0, 0)).y(),
        std::max(title->geometry().bottom() + 1, close->geometry().bottom() + 1) + 12);
    QTest::mouseClick(close, Qt::LeftButton);
    endOfTurn();
    EXPECT_FALSE(result.has_value());
}

TEST(AdaptiveSheet, ActionsStackOnTheBottomSheetAndLineUpAtTheEndOfTheDialog)
{
    for (const int width : { 500, 900 }) {
        SCOPED_TRACE(width);
        auto window = makeWindow({ width, 700 });
        AdaptiveSheetOptions options = withContent(80);
        options.actions = { button(QStringLiteral("save")), button(QStringLiteral("cancel")) };
        std::optional<QVariant> result;
        AdaptiveSheet* sheet
            = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant> value) { result = value; });
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("save"));
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancel"));
        ASSERT_NE(save, nullptr);
        ASSERT_NE(cancel, nullptr);
        const int panelWidth = sheet->panel()->width();
        if (sheet->compact()) {
            EXPECT_EQ(save->width(), panelWidth - 48);
            EXPECT_EQ(cancel->y() - save->geometry().bottom() - 1, 8);
            EXPECT_EQ(save->x(), 24);
        } else {
            EXPECT_EQ(save->y(), cancel->y());
            EXPECT_EQ(cancel->x() - save->geometry().right() - 1, 8);
            EXPECT_EQ(cancel->geometry().right() + 1, panelWidth - 24);
        }
        EXPECT_EQ(sheet->panel()->height() - (cancel->geometry().bottom() + 1), 24);
        tarlex::testing::saveScreenGrab(*window, QStringLiteral("sheet-actions-%1").arg(width));
        save->click();
        endOfTurn();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->toString(), QStringLiteral("save"));
    }
}

TEST(AdaptiveSheet, DialogIsCentredOnTheWindowWithinItsInsets)
{
    auto window = makeWindow({ 900, 800 });
    AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), withContent(252));
    const double top = sheet->dialogTopInset();
    EXPECT_GE(top, 24);
    const QRect panel = sheet->panelGeometry();
    ASSERT_EQ(panel.height(), 300); // 24 + 252 + 24
    const double free = 800 - top - 12 - 300;
    EXPECT_EQ(panel.top(), static_cast<int>(std::lround(top + (free - (top - 12)) / 2)));
    EXPECT_EQ(panel.left(), (900 - 560) / 2);
    EXPECT_EQ(panel.width(), 560);
    sheet->close();
    endOfTurn();
}

TEST(AdaptiveSheet, ShortWindowKeepsTheDialogBetweenItsInsets)
{
    auto window = makeWindow({ 700, 360 });
    AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), withContent(2000));
    const QRect panel = sheet->panelGeometry();
    EXPECT_EQ(panel.top(), static_cast<int>(std::lround(sheet->dialogTopInset())));
    EXPECT_EQ(panel.bottom() + 1, 360 - 12);
    // The content scrolls instead of growing the dialog.
    EXPECT_LT(sheet->findChild<QWidget*>(QStringLiteral("sheet-scroll"))->height(), 2000);
    tarlex::testing::saveScreenGrab(*window, QStringLiteral("sheet-dialog-short-window"));
    sheet->close();
    endOfTurn();
}

TEST(AdaptiveSheet, TappingOutsideClosesOnlyWhenDismissible)
{
    for (const bool dismissible : { true, false }) {
        SCOPED_TRACE(dismissible);
        auto window = makeWindow({ 900, 700 });
        AdaptiveSheetOptions options = withContent(80);
        options.isDismissible = dismissible;
        bool closed = false;
        QPointer<AdaptiveSheet> sheet
            = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant> value) { closed = !value; });
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(sheet, Qt::Key_Escape);
        endOfTurn();
        EXPECT_EQ(closed, dismissible);
        EXPECT_EQ(sheet.isNull(), dismissible);
    }
}

TEST(AdaptiveSheet, ANoticeOverAnOpenSheetStandsAboveIt)
{
    for (const bool dark : { false, true }) {
        for (const char* tag : { "en", "ar" }) {
            SCOPED_TRACE(tag);
            const TarlexTheme theme = TarlexTheme::forLocale(dark ? TarlexSurface::dark : TarlexSurface::light,
                tarlex::AppLocale::fromTag(QString::fromLatin1(tag)));
            auto window = makeWindow({ 900, 600 }, theme);
            AdaptiveSheetOptions options = withContent(120);
            options.title = theme.data().rtl ? QStringLiteral("تعديل الزبون") : QStringLiteral("Edit customer");
            options.actions = { button(QStringLiteral("save")) };
            AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), options);
            showNotice(sheet->content(), theme.data().rtl ? QStringLiteral("تم الحفظ") : QStringLiteral("Saved"),
                NoticeKind::success);
            // The title starts 24 from the panel's start side, the close button 8 from its end.
            const QWidget* title = sheet->findChild<QWidget*>(QStringLiteral("sheet-title"));
            const QWidget* close = sheet->findChild<QWidget*>(QStringLiteral("sheet-close"));
            const int panelWidth = sheet->panel()->width();
            if (theme.data().rtl) {
                EXPECT_EQ(panelWidth - (title->geometry().right() + 1), 24);
                EXPECT_EQ(close->x(), 8);
            } else {
                EXPECT_EQ(title->x(), 24);
                EXPECT_EQ(panelWidth - (close->geometry().right() + 1), 8);
            }
            QWidget* pill = notice_detail::shownPill(*window);
            ASSERT_NE(pill, nullptr);
            // Above the dialog in the window's top band, and stacked over the sheet.
            EXPECT_EQ(pill->y(), 2);
            EXPECT_LE(pill->geometry().bottom(), sheet->panelGeometry().top());
            const QObjectList& children = window->children();
            EXPECT_GT(children.indexOf(pill), children.indexOf(sheet));
            tarlex::testing::saveScreenGrab(
                *window, QStringLiteral("sheet-notice-%1-%2").arg(dark ? u"dark" : u"light", QString::fromLatin1(tag)));
            sheet->close();
            hideNotice(window.get());
            endOfTurn();
        }
    }
}

} // namespace
