#include "app/core/ImportProgress.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {
// The window system is served this often while an import runs.
constexpr qint64 kPumpEveryMs = 50;
}  // namespace

ImportProgressWindowMaker& ImportProgressWindowHook()
{
    static ImportProgressWindowMaker hook;
    return hook;
}

int& ImportProgress::ShowAfterMs()
{
    static int ms = 1000;
    return ms;
}

std::int64_t& ImportWorkCount()
{
    static std::int64_t count = 0;
    return count;
}

ImportProgress::ImportProgress(const QString& title, std::int64_t total)
    : title_(title), total_(std::max<std::int64_t>(total, 1))
{
    clock_.start();
}

ImportProgress::~ImportProgress()
{
    Finish();
}

void ImportProgress::Finish()
{
    finished_ = true;
    window_.reset();
}

bool ImportProgress::Step(std::int64_t done, const QString& label)
{
    if (cancelled_)
        return false;
    if (finished_)
        return true;
    // Off the main thread (a reader run by a worker) there is no window to
    // show and no window system to serve.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return true;
    const qint64 now = clock_.elapsed();
    const int perMille = static_cast<int>(std::clamp<std::int64_t>(done * 1000 / total_, 0, 1000));
    if (!window_ && now >= ShowAfterMs() && done < total_ && ImportProgressWindowHook())
        window_ = ImportProgressWindowHook()(title_);
    const bool moved = perMille != lastPerMille_;
    if (window_ && moved) {
        window_->Set(perMille, label);
        lastPerMille_ = perMille;
    }
    if (moved || now - lastPump_ >= kPumpEveryMs) {
        lastPump_ = now;
        Pump();
    }
    if (window_ && window_->CancelPressed())
        cancelled_ = true;
    return !cancelled_;
}

void ImportProgress::Pump()
{
    if (!QCoreApplication::instance())
        return;
    // Without the window (the first second) only the screen is served: a
    // click meanwhile waits, so nothing else starts in the middle of the
    // import. The window is modal: with it shown, input reaches only it.
    QCoreApplication::processEvents(window_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
