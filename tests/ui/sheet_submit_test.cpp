/*
 * Checks four pieces of UI behaviour: a guard that lets one submit run at a time, the button tied
 * to it, the provider container a sheet's content is built with, and a dropdown whose value may be
 * absent. Busy state belongs to SheetSubmit, and the button mirrors it. In the container test,
 * withProviders wraps the build function, showAdaptiveSheet runs it, and the content reads its
 * provider from the scope attached to the opening widget.
 */
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/sheet_submit.h"
#include "ui/forms/labeled_dropdown.h"

#include "support/event_loop.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace sheet_submit_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

// The default 1 differs from the override 7 used below, so a read that misses the opener's
// container shows up.
const state::Provider<int> answerProvider([](state::Ref&) { return 1; }, { .name = "sheetSubmitAnswer" });

TEST(SheetSubmit, RunsOnceAtATimeAndLeavesBusyAfterAFailure)
{
    SheetSubmit submit;
    std::vector<bool> busy;
    QObject::connect(&submit, &SheetSubmit::changed, [&] { busy.push_back(submit.busy()); });
    // Without an action, submit does nothing and sends no change.
    submit.submit();
    EXPECT_FALSE(submit.busy());
    EXPECT_TRUE(busy.empty());

    int runs = 0;
    submit.setSubmitAction([&] {
        ++runs;
        // The nested calls come from inside the running action, so no second thread is needed.
        // Both are refused: runs stays 1 and the log holds one true, false pair.
        submit.submit(); // a second tap while the first runs
        EXPECT_EQ(submit.run(), std::nullopt);
    });
    submit.submit();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(busy, (std::vector<bool> { true, false }));

    // The exception reaches the caller, but busy must still be cleared or the later runs would be
    // refused.
    submit.setSubmitAction([] { throw std::runtime_error("refused"); });
    EXPECT_THROW(submit.submit(), std::runtime_error);
    EXPECT_FALSE(submit.busy());

    submit.setAction([] { return std::optional<QVariant>(QVariant(42)); });
    EXPECT_EQ(submit.run(), std::optional<QVariant>(QVariant(42)));
    // An empty result looks the same to the caller as a refused run: both are nullopt.
    submit.setAction([] { return std::optional<QVariant>(); });
    EXPECT_EQ(submit.run(), std::nullopt);
}

TEST(SheetSubmit, ButtonFollowsBusyAndSubmits)
{
    QWidget parent;
    SheetSubmit submit;
    AppButton* button = submit.button(parent, std::nullopt, QStringLiteral("Save"));
    bool sawBusy = false;
    // Busy is sampled inside the action, because it is false again once mouseClick returns.
    submit.setSubmitAction([&] { sawBusy = button->busy(); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(button->busy());
}

TEST(SheetSubmit, WithProvidersBuildsInTheOpenersContainer)
{
    state::ProviderContainer container({ answerProvider.overrideWithValue(7) });
    QWidget window;
    QWidget* screen = new QWidget(&window);
    attachContainerScope(*screen, container);
    int seen = 0;
    state::ProviderContainer* inner = nullptr;
    SheetBuilder builder = withProviders(screen, [&](state::ProviderContainer& c, QWidget& parent, AdaptiveSheet&) {
        seen = c.read(answerProvider);
        return new QWidget(&parent);
    });
    window.resize(800, 600);
    window.show();
    AdaptiveSheetOptions options;
    options.builder = builder;
    AdaptiveSheet* sheet = showAdaptiveSheet(screen, std::move(options));
    ASSERT_NE(sheet, nullptr);
    // The address is compared, so the content must see the very container of the opener.
    inner = containerScopeOf(sheet->content());
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(inner, &container);
    sheet->close();
    test::drainEvents();
    QWidget outside;
    // No scope is attached here, so the throw comes at wrapping time, before a sheet exists.
    EXPECT_ANY_THROW(withProviders(&outside, {}));
}

TEST(LabeledDropdown, SelectsTheValueAndHandsNoneOver)
{
    QWidget parent;
    std::vector<std::optional<QString>> picked;
    auto* dropdown = new LabeledDropdown(
        { .caption = QStringLiteral("Prints at"),
            .selected = QStringLiteral("b"),
            .choices = { { std::nullopt, QStringLiteral("Default") }, { QStringLiteral("b"), QStringLiteral("Bar") } },
            .onChanged = [&](const std::optional<QString>& v) { picked.push_back(v); },
            .helperText = QStringLiteral("Where it prints") },
        &parent);
    EXPECT_EQ(dropdown->currentValue(), std::optional<QString>(QStringLiteral("b")));
    EXPECT_EQ(dropdown->field()->accessibleName(), u"Prints at");
    // An unknown value selects nothing, and setting it from code does not call onChanged.
    dropdown->setSelected(QStringLiteral("missing"));
    EXPECT_EQ(dropdown->currentValue(), std::nullopt);
    EXPECT_TRUE(picked.empty());
    // QComboBox sends activated for a user's choice, so emitting it stands in for a pick. Index 0
    // carries nullopt, which is handed on as a real choice.
    Q_EMIT dropdown->field()->activated(1);
    Q_EMIT dropdown->field()->activated(0);
    EXPECT_EQ(picked, (std::vector<std::optional<QString>> { QStringLiteral("b"), std::nullopt }));
}

} // namespace

} // namespace sheet_submit_test
