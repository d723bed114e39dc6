#include "app/jobview/modRedraw.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"

RedrawScheduler::RedrawScheduler(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(false);  // a busy tick leaves it running, to try again
    connect(&timer_, &QTimer::timeout, this, &RedrawScheduler::Timer1_Timer);
}

void RedrawScheduler::startInitial()
{
    timer_.setInterval(500);
    timer_.start();
}

bool RedrawScheduler::gridTooPending() const { return modPanelState::Panel().GridTooPending; }

void RedrawScheduler::UpdateDisp(int intervalMs, bool gridToo)
{
    auto& panel = modPanelState::Panel();
    if (inTick_) {
        // The tick under way read the choices before this request: it is served after it.
        askedInTick_ = true;
        gridTooInTick_ = gridTooInTick_ || gridToo;
    } else {
        panel.GridTooPending = (timer_.isActive() && panel.GridTooPending) || gridToo;
    }
    timer_.stop();
    if (intervalMs < 0)
        intervalMs = 1;
    if (intervalMs > 1500)
        intervalMs = 1500;
    timer_.setInterval(intervalMs);
    timer_.start();
}

void RedrawScheduler::Timer1_Timer()
{
    // A tick never runs inside another: an error box or a repaint that lets
    // events through would otherwise start a second rebuild under the first.
    // The timer keeps running, so a tick held back runs once it may.
    if (inTick_)
        return;
    if (Globals().gBusy)
        return;   // the redraw waits for the busy state to end
    if (hooks_.holdBack && hooks_.holdBack())
        return;   // and for the runner's task, whose tables a rebuild would change under it
    inTick_ = true;
    askedInTick_ = gridTooInTick_ = false;
    auto& panel = modPanelState::Panel();
    bool done = false;
    const bool gridToo = panel.GridTooPending;
    try {
        panel.GridTooPending = false;
        if (gridToo && hooks_.rebuildList)
            hooks_.rebuildList();
        if (hooks_.mapVisible && hooks_.mapVisible()) {
            if (hooks_.targetOffDist)
                hooks_.targetOffDist();
            if (hooks_.repaintMap)
                hooks_.repaintMap(timer_.interval() == 1);
        }
        done = true;
    } catch (...) {
        inTick_ = false;
        panel.GridTooPending = panel.GridTooPending || gridToo;   // tried again at the next tick
        bool ask = true;
        modErrorTrap::ErrTrap("frmDispJobControl:Timer1_Timer:1", ask, std::current_exception());
    }
    inTick_ = false;
    if (askedInTick_) {
        // A request made during the tick: its own tick follows, with its rebuild.
        panel.GridTooPending = panel.GridTooPending || gridTooInTick_;
        askedInTick_ = gridTooInTick_ = false;
        if (!timer_.isActive())
            timer_.start();
    } else if (done) {
        timer_.stop();
    }
}
