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
    timer_.stop();
    modPanelState::Panel().GridTooPending = gridToo;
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
    if (inTick_)
        return;
    if (Globals().gBusy)
        return;   // the timer keeps running: the redraw waits for the busy state to end
    inTick_ = true;
    struct Leave {
        bool& f;
        ~Leave() { f = false; }
    } leave{inTick_};
    auto& panel = modPanelState::Panel();
    try {
        if (hooks_.mapVisible && hooks_.mapVisible()) {
            if (panel.GridTooPending && hooks_.rebuildList)
                hooks_.rebuildList();
            if (hooks_.targetOffDist)
                hooks_.targetOffDist();
            if (hooks_.repaintMap)
                hooks_.repaintMap(timer_.interval() == 1);
        }
        timer_.stop();
        panel.GridTooPending = false;
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("frmDispJobControl:Timer1_Timer:1", ask, std::current_exception());
    }
}
