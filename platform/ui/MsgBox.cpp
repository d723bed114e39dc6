#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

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

std::mutex g_serviceMutex;
std::shared_ptr<MsgBoxService> g_service;

}  // namespace

int QtMsgBoxService::Show(const QString& text, int buttons, const QString& title)
{
    const auto answers = MsgBoxAnswersFor(buttons);
    QMessageBox box(QtIconOf(buttons), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (int a : answers)
        box.addButton(QtButtonOf(a));
    box.setDefaultButton(QtButtonOf(MsgBoxDefaultAnswer(buttons)));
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
