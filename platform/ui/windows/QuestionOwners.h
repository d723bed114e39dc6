#pragma once
// While a modal question (a message box, a common dialog) is up, the windows
// it belongs to stay: the window it is shown over, the window whose action
// asked it (the one holding the focus), and the windows above each. A close
// asked of one of them (by a timer, by another window's code) and a deletion
// posted for one wait until the question is answered, then happen. The
// question is a child of its owner and runs an event loop of its own; a
// window deleted inside that loop would delete the question under itself and
// pull the action that asked out from under its caller.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QuestionOwnersHold final : public QObject {
public:
    // `owner` is the window the question is shown over (may be null);
    // `question` itself is never held.
    QuestionOwnersHold(QWidget* owner, const QWidget* question);
    ~QuestionOwnersHold() override;
    QuestionOwnersHold(const QuestionOwnersHold&) = delete;
    QuestionOwnersHold& operator=(const QuestionOwnersHold&) = delete;

    // Windows held: a test reads it; the program has no use for it.
    std::size_t heldCount() const { return held_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hold(QWidget* w, const QWidget* question);

    std::vector<QPointer<QWidget>> held_;
    std::vector<QPointer<QWidget>> closeAsked_;
    std::vector<QPointer<QObject>> deleteAsked_;
};
