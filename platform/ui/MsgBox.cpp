#include "platform/ui/MsgBox.h"

#include "platform/tools/NumericLocale.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include <mutex>

std::vector<int> MsgBoxAnswersFor(int buttons)
{
    switch (buttons & 0x0F) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int MsgBoxDefaultAnswer(int buttons)
{
    const auto answers = MsgBoxAnswersFor(buttons);
    std::size_t index = 0;
    if (buttons & vbDefaultButton3)
        index = 2;
    else if (buttons & vbDefaultButton2)
        index = 1;
    return index < answers.size() ? answers[index] : answers.front();
}

namespace {

QMessageBox::StandardButton QtButtonOf(int answer)
{
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIconOf(int buttons)
{
    switch (buttons & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The window a prompt belongs to: the open modal dialog, else the active
// window, else the program's main window. A tool palette (a panel kept above
// its owner) is not an owner: its own owner is, so that a prompt raised while
// the palette has the focus still centres on the main window.
QWidget* PromptOwner()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    while (w && (w->windowType() == Qt::Tool || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) &&
           w->parentWidget())
        w = w->parentWidget()->window();
    if (w && w->isVisible() && w->windowType() != Qt::Tool)
        return w;
    QWidget* best = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (!t->isVisible() || t->windowType() == Qt::Tool || t->windowType() == Qt::Popup ||
            t->windowType() == Qt::ToolTip)
            continue;
        if (qobject_cast<QMainWindow*>(t))
            return t;
        if (!best)
            best = t;
    }
    return best;
}

// Centres a shown box on its owner's outer rectangle, on the owner's screen.
void CentreOn(QWidget& box, const QWidget* owner)
{
    if (!owner)
        return;
    const QRect o = owner->frameGeometry();
    QRect r(QPoint(0, 0), box.frameGeometry().size());
    r.moveCenter(o.center());
    if (const QScreen* screen = owner->screen()) {
        const QRect a = screen->availableGeometry();
        r.moveLeft(std::max(a.left(), std::min(r.left(), a.right() + 1 - r.width())));
        r.moveTop(std::max(a.top(), std::min(r.top(), a.bottom() + 1 - r.height())));
    }
    box.move(r.topLeft());
}

// Keeps a box centred on its owner: once when it is shown, and again when
// the window manager has framed it (its outer size is known only then).
class CentreOnOwner final : public QObject {
public:
    CentreOnOwner(QWidget& box, QWidget* owner) : QObject(&box), owner_(owner) { box.installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QWidget*>(o);
        if (box && owner_ && (e->type() == QEvent::Show || (e->type() == QEvent::Move && !framed_))) {
            framed_ = box->frameGeometry() != box->geometry();
            CentreOn(*box, owner_);
        }
        return false;
    }

private:
    QPointer<QWidget> owner_;
    bool framed_ = false;
};

std::mutex g_serviceMutex;
std::shared_ptr<MsgBoxService> g_service;

}  // namespace

int QtMsgBoxService::Show(const QString& text, int buttons, const QString& title)
{
    const auto answers = MsgBoxAnswersFor(buttons);
    QWidget* owner = PromptOwner();
    QMessageBox box(QtIconOf(buttons), title, text, QMessageBox::NoButton, owner);
    for (int a : answers)
        box.addButton(QtButtonOf(a));
    box.setDefaultButton(QtButtonOf(MsgBoxDefaultAnswer(buttons)));
    new CentreOnOwner(box, owner);
    const int clicked = box.exec();
    for (int a : answers)
        if (clicked == QtButtonOf(a))
            return a;
    // Closed without a button.
    for (int fallback : {vbCancel, vbNo})
        for (int a : answers)
            if (a == fallback)
                return a;
    return MsgBoxDefaultAnswer(buttons);
}

int ScriptedMsgBoxService::Show(const QString& text, int buttons, const QString& title)
{
    asked_.push_back({text, buttons, title});
    if (answers_.empty()) {
        ++unscripted_;
        return MsgBoxDefaultAnswer(buttons);
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedMsgBoxService::Clear()
{
    answers_.clear();
    asked_.clear();
    unscripted_ = 0;
}

namespace {

// A counted reference, so a service replaced while its box is open lives until
// the box returns.
std::shared_ptr<MsgBoxService> CurrentServicePtr()
{
    std::lock_guard lock(g_serviceMutex);
    if (!g_service)
        g_service = std::make_shared<QtMsgBoxService>();
    return g_service;
}

}  // namespace

MsgBoxService& CurrentMsgBoxService()
{
    return *CurrentServicePtr();
}

std::shared_ptr<MsgBoxService> SetMsgBoxService(std::shared_ptr<MsgBoxService> service)
{
    std::lock_guard lock(g_serviceMutex);
    auto previous = std::move(g_service);
    g_service = std::move(service);
    return previous;
}

QString DefaultMsgBoxTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Orbalyx") : name;
}

int MsgBox(const QString& text, int buttons, const QString& title)
{
    const auto service = CurrentServicePtr();
    return service->Show(text, buttons, title.isEmpty() ? DefaultMsgBoxTitle() : title);
}

int MsgBox(const std::string& text, int buttons, const std::string& title)
{
    return MsgBox(QString::fromStdString(text), buttons, QString::fromStdString(title));
}

bool RefuseDecimalComma(const QString& text, const QString& title)
{
    if (!HasDecimalComma(text))
        return false;
    MsgBox(DecimalCommaMessage(text), vbOKOnly + vbExclamation, title);
    return true;
}
