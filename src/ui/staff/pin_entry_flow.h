#pragma once

// Every new PIN is typed twice in the same control: enter, then repeat. A mismatch forgets
// the first entry and starts again with an error; a match hands the PIN to `onDone`. The
// first entry lives only as long as the control.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::ui {
class PinPad;
}

namespace tarlex::staff {

// Uses the PIN once both entries agree. `answer(true)` when it was taken; `answer(false)`
// empties the repeat entry and keeps the first PIN (a failed save can be tried again), with
// `error` shown under the pad when one is given.
using PinEntryAnswer = std::function<void(bool accepted, std::optional<QString> error)>;
using PinEntryDone = std::function<void(const QString& pin, PinEntryAnswer answer)>;

class PinEntryFlow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinEntryFlow)

public:
    PinEntryFlow(QString name, bool showName, PinEntryDone onDone, QWidget* parent = nullptr);
    ~PinEntryFlow() override;

    // The repeat step is shown (a first PIN is kept).
    bool repeating() const { return m_first.has_value(); }
    const QString& error() const { return m_error; }
    ui::PinPad* pad() const { return m_pad; }

private:
    void rebuildPad();
    void submit(const QString& pin, std::function<void(bool)> answer);

    QString m_name;
    bool m_showName;
    PinEntryDone m_onDone;
    std::optional<QString> m_first {};
    QString m_error {};
    QWidget* m_padHolder = nullptr;
    ui::PinPad* m_pad = nullptr;
};

} // namespace tarlex::staff
