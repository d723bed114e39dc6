/*
 * Turns Basic-style button flags into answers and routes each MsgBox call to whichever service is
 * installed at that moment. The std::string overload converts to QString and joins the main one,
 * which fills in a missing title and calls the service's Show. The installed and default services
 * are shared state under one mutex, held only while the pointers are read or swapped.
 * Decimal-comma refusals go out through the same route and are counted.
 */
#include "platform/ui/MsgBox.h"

#include "platform/tools/NumericLocale.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

#include <atomic>

std::vector<int> MsgBoxAnswersFor(int buttons)
{
    // The mask drops icon and default-button bits: vbYesNo + vbQuestion is 36, and 36 & 0x0F is 4.
    // Unknown values give OK, so the list is never empty, which front() in MsgBoxDefaultAnswer
    // relies on.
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
    // vbYesNo + vbDefaultButton2 gives index 1, vbNo; with vbDefaultButton3 index 2 is past the
    // two answers, so vbYes is returned.
    return index < answers.size() ? answers[index] : answers.front();
}

namespace {

// Without windows: nothing is shown, the default button answers.
class NoWindowMsgBoxService final : public MsgBoxService {
public:
    int Show(const QString&, int buttons, const QString&) override { return MsgBoxDefaultAnswer(buttons); }
    bool CanShow() const override { return false; }
};

std::mutex g_serviceMutex;
std::shared_ptr<MsgBoxService> g_service;
std::shared_ptr<MsgBoxService> g_default;

}  // namespace

int ScriptedMsgBoxService::Show(const QString& text, int buttons, const QString& title)
{
    asked_.push_back({text, buttons, title});
    if (answers_.empty()) {
        ++unscripted_;
        return MsgBoxDefaultAnswer(buttons);
    }
    // A queued answer is returned as it is, without a check that `buttons` offers it.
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
    // The choice is stored, so a default set later is picked up only after
    // SetMsgBoxService(nullptr) empties g_service.
    if (!g_service)
        g_service = g_default ? g_default : std::make_shared<NoWindowMsgBoxService>();
    return g_service;
}

}  // namespace

MsgBoxService& CurrentMsgBoxService()
{
    // The reference holds no count: it is valid only while something else keeps the service alive.
    return *CurrentServicePtr();
}

std::shared_ptr<MsgBoxService> SetMsgBoxService(std::shared_ptr<MsgBoxService> service)
{
    std::lock_guard lock(g_serviceMutex);
    auto previous = std::move(g_service);
    g_service = std::move(service);
    return previous;
}

void SetDefaultMsgBoxService(std::shared_ptr<MsgBoxService> service)
{
    std::lock_guard lock(g_serviceMutex);
    g_default = std::move(service);
}

bool MsgBoxCanShow()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && CurrentServicePtr()->CanShow();
}

QString DefaultMsgBoxTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Orbalyx") : name;
}

int MsgBox(const QString& text, int buttons, const QString& title)
{
    // The lock is already released here, so Show may itself open a box or swap the service without
    // deadlock.
    const auto service = CurrentServicePtr();
    return service->Show(text, buttons, title.isEmpty() ? DefaultMsgBoxTitle() : title);
}

int MsgBox(const std::string& text, int buttons, const std::string& title)
{
    return MsgBox(QString::fromStdString(text), buttons, QString::fromStdString(title));
}

namespace {
std::atomic<long> gDecimalCommaRefusals{0};
}

bool RefuseDecimalComma(const QString& text, const QString& title)
{
    if (!HasDecimalComma(text))
        return false;
    SayDecimalCommaRefused(text, title);
    return true;
}

void SayDecimalCommaRefused(const QString& text, const QString& title)
{
    // Counted before the box opens, so code running while it is up already sees the new count.
    ++gDecimalCommaRefusals;
    MsgBox(DecimalCommaMessage(text), vbOKOnly + vbExclamation, title);
}

long DecimalCommaRefusals() { return gDecimalCommaRefusals.load(); }
