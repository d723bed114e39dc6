/*
 * Say hangs a Watch on the button as its child, so it dies with the button; the Watch rewrites tip
 * and line at each enabled change, and Update finds it again among the button's children.
 */
#include "platform/ui/windows/WaitsFor.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace waitsfor {

namespace {

class Watch final : public QObject {
public:
    Watch(QPushButton* button, QLabel* line, std::function<QString()> why)
        : QObject(button), button_(button), line_(line), why_(std::move(why))
    {
        setObjectName(QStringLiteral("waitsFor"));
        button->installEventFilter(this);
    }
    void Update()
    {
        const bool waiting = button_ && !button_->isEnabled() && button_->isDefault();
        // An empty `why_` gives no text; calling it would throw std::bad_function_call.
        const QString why = waiting && why_ ? why_() : QString();
        if (button_)
            button_->setToolTip(why);
        if (line_) {
            line_->setText(why);
            line_->setVisible(!why.isEmpty());
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == button_ && e->type() == QEvent::EnabledChange)
            Update();
        return false;
    }

private:
    QPointer<QPushButton> button_;
    // The line may be deleted before the button: this then turns null and only the tip is kept up.
    QPointer<QLabel> line_;
    std::function<QString()> why_;
};

}  // namespace

void Say(QPushButton* button, QLabel* line, std::function<QString()> why)
{
    if (!button)
        return;
    if (line)
        line->setWordWrap(true);
    (new Watch(button, line, std::move(why)))->Update();
}

void Update(QPushButton* button)
{
    if (!button)
        return;
    // Watch declares no Q_OBJECT, so dynamic_cast, not qobject_cast, tells it from other children.
    for (QObject* c : button->children())
        if (auto* w = dynamic_cast<Watch*>(c))
            w->Update();
}

}  // namespace waitsfor
