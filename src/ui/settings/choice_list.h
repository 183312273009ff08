#pragma once

// Picking one value of a few: a pill of a single-choice group, and a list of options (with
// the sheet that shows it) that completes with the tapped option's value.

#include "ui/controls/choice_pill.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;

namespace tarlex::ui {

class AdaptiveSheet;

// A pill of a mutually exclusive group, without icon or trailing part; without `onSelected`
// it is disabled.
KChoicePill* makeSelectPill(bool selected, std::function<void()> onSelected, const QString& label, QWidget* parent);

template <class T> struct ChoiceOption {
    T value;
    QString label;
    std::optional<char32_t> icon {};
};

// One option of a ChoiceList as the list shows it.
struct ChoiceEntry {
    QString label;
    std::optional<char32_t> icon {};
};

// One row of a ChoiceList: the icon, the label and, when selected, a check mark at the end.
class ChoiceRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceRow)

public:
    static constexpr int kMinHeight = 48;

    ChoiceRow(const ChoiceEntry& entry, bool selected, std::function<void()> onTap, QWidget* parent);

    bool selected() const { return m_selected; }
    const QString& label() const { return m_label; }
    QLabel* labelWidget() const { return m_labelWidget; }
    // The check mark ("choice-row-check"), shown on the selected row only.
    QLabel* check() const { return m_check; }
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_label;
    bool m_selected;
    std::function<void()> m_onTap;
    QLabel* m_labelWidget = nullptr;
    QLabel* m_check = nullptr;
};

struct ChoiceListOptions {
    QString hint {};
    std::vector<ChoiceEntry> entries {};
    std::optional<std::size_t> selected {};
    // Called with the tapped row's index, also for the row that is already selected.
    std::function<void(std::size_t index)> onSelected {};
};

// The options as rows as high as their content, the hint above them when given. Rows are
// named "choice-<index>".
class ChoiceList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceList)

public:
    explicit ChoiceList(ChoiceListOptions options, QWidget* parent = nullptr);

    QLabel* hintLabel() const { return m_hint; }
    std::vector<ChoiceRow*> rows() const { return m_rows; }
    // The keys from `from` to the row `step` rows on, held at the first and the last.
    void moveKeys(const ChoiceRow& from, int step);

private:
    QLabel* m_hint = nullptr;
    std::vector<ChoiceRow*> m_rows;
};

// The index of the option whose value equals `selected`, none when no option does.
template <class T>
std::optional<std::size_t> choiceIndexOf(const std::vector<ChoiceOption<T>>& options, const std::optional<T>& selected)
{
    if (!selected) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].value == *selected) {
            return i;
        }
    }
    return std::nullopt;
}

template <class T> std::vector<ChoiceEntry> choiceEntriesOf(const std::vector<ChoiceOption<T>>& options)
{
    std::vector<ChoiceEntry> entries;
    entries.reserve(options.size());
    for (const ChoiceOption<T>& option : options) {
        entries.push_back({ option.label, option.icon });
    }
    return entries;
}

template <class T>
ChoiceList* makeChoiceList(const QString& hint, std::vector<ChoiceOption<T>> options, const std::optional<T>& selected,
    std::function<void(const T&)> onSelected, QWidget* parent)
{
    ChoiceListOptions list { hint, choiceEntriesOf(options), choiceIndexOf(options, selected), {} };
    list.onSelected = [options = std::move(options), onSelected = std::move(onSelected)](std::size_t index) {
        if (onSelected && index < options.size()) {
            onSelected(options[index].value);
        }
    };
    return new ChoiceList(std::move(list), parent);
}

// The list in the adaptive sheet, at most 440 wide; `done` gets the tapped row's index, or none
// when the sheet was dismissed. Returns the sheet, none outside a window.
AdaptiveSheet* showChoiceSheetAt(const QWidget* context, const QString& title, const QString& hint,
    std::vector<ChoiceEntry> entries, std::optional<std::size_t> selected,
    std::function<void(std::optional<std::size_t>)> done);

template <class T> struct ChoiceSheetRequest {
    QString title;
    QString hint {};
    std::vector<ChoiceOption<T>> options;
    std::optional<T> selected {};
};

// Shows the options in the sheet and completes with the chosen value, or with none when the
// sheet is dismissed; callers do nothing on none.
template <class T>
AdaptiveSheet* showChoiceSheet(
    const QWidget* context, ChoiceSheetRequest<T> request, std::function<void(std::optional<T>)> done)
{
    std::vector<ChoiceEntry> entries = choiceEntriesOf(request.options);
    const std::optional<std::size_t> selected = choiceIndexOf(request.options, request.selected);
    return showChoiceSheetAt(context, request.title, request.hint, std::move(entries), selected,
        [options = std::move(request.options), done = std::move(done)](std::optional<std::size_t> index) {
            if (!done) {
                return;
            }
            if (index && *index < options.size()) {
                done(options[*index].value);
            } else {
                done(std::nullopt);
            }
        });
}

} // namespace tarlex::ui
