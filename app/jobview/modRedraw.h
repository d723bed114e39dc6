// The one delayed redraw of an open job. Every change that should show on the
// map asks for a redraw after a wait (ms) and says whether the station list
// must be rebuilt; each request restarts the wait, so a burst of changes costs
// one refresh, taken when the last request's wait has passed. Only the tick
// rebuilds the station list and repaints the map.
//
// No request is lost: a rebuild asked within a burst stays asked whatever the
// later requests of the burst say; a tick that cannot run now (the program
// busy, a task of the runner under way, a tick already running) runs later;
// a request made while a tick runs is served by a tick of its own after it;
// and the list is rebuilt from the panel's choices as they stand at the tick
// even while the map is hidden (only the repaint needs the map).
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class RedrawScheduler : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> mapVisible;        // the map window is loaded and visible
        std::function<bool()> holdBack;          // a task of the runner is under way: the tick waits
        std::function<void()> rebuildList;       // ChangeStationData, then NewData
        std::function<void()> targetOffDist;     // frmDispTgt.OffDist when loaded
        std::function<void(bool scaling)> repaintMap;  // RepaintMap(scaling, "Timer1")
    };

    explicit RedrawScheduler(QObject* parent = nullptr);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    const Hooks& hooks() const { return hooks_; }
    // UpdateDisp: restarts the wait. The wait is bounded to 1..1500 ms below
    // zero and above; a pending rebuild stays pending whatever GridToo says.
    void UpdateDisp(int intervalMs, bool gridToo);
    // Timer1_Timer.
    void Timer1_Timer();

    bool pending() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }
    bool gridTooPending() const;
    void stop() { timer_.stop(); }
    // Starts the wait as the window is created (500 ms, no rebuild).
    void startInitial();

private:
    QTimer timer_;
    Hooks hooks_;
    bool inTick_ = false;
    bool askedInTick_ = false;   // a request came while the tick ran
    bool gridTooInTick_ = false;
};
