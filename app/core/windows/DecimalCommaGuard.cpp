#include "app/core/windows/DecimalCommaGuard.h"

#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace decimalcomma {
namespace {

constexpr const char* kEntered = "orbalyxEnteredText";
constexpr const char* kRefusals = "orbalyxEnteredRefusals";

// A box's text that is a number written with a point, or nothing.
bool NumberOrEmpty(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

class Guard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
            return false;
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box || box->isReadOnly() || box->echoMode() != QLineEdit::Normal)
            return false;
        if (e->type() == QEvent::FocusIn) {
            box->setProperty(kEntered, box->text());
            box->setProperty(kRefusals, static_cast<qlonglong>(DecimalCommaRefusals()));
            return false;
        }
        const QVariant entered = box->property(kEntered);
        if (!entered.isValid())
            return false;
        const long refusals = static_cast<long>(box->property(kRefusals).toLongLong());
        box->setProperty(kEntered, QVariant());
        // After the box and its window have had the focus change (a window
        // that checks its box as it is left refuses the number itself).
        QPointer<QLineEdit> guarded(box);
        const QString text = entered.toString();
        QTimer::singleShot(0, box, [guarded, text, refusals] {
            if (guarded)
                CheckLeftBox(guarded, text, refusals);
        });
        return false;
    }
};

}  // namespace

bool CheckLeftBox(QLineEdit* box, const QString& entered, long refusalsOnEntry)
{
    if (!box || !NumberOrEmpty(entered) || !HasDecimalComma(box->text()))
        return false;
    if (DecimalCommaRefusals() != refusalsOnEntry)
        return false;   // the window said so already
    RefuseDecimalComma(box->text(), box->window() ? box->window()->windowTitle() : QString());
    box->setText(entered);
    return true;
}

void InstallGuard()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("orbalyxDecimalCommaGuard").toBool())
        return;
    app->setProperty("orbalyxDecimalCommaGuard", true);
    app->installEventFilter(new Guard(app));
}

}  // namespace decimalcomma
