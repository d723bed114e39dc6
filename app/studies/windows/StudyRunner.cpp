/*
 * Start keeps the plan, progress counters and result in shared pointers that the worker's lambda
 * also holds, so neither side can outlive them. A 200 ms timer polls the counters through Tick.
 * When the thread finishes, the handler stops the timer, ticks once more and hands the result
 * over. A non-null thread_ marks a run, and Start does nothing while it is set.
 */
#include "app/studies/windows/StudyRunner.h"

#include "platform/tools/GeoCalc.h"

StudyRunner::StudyRunner(QLabel* pop, QLabel* area, QLabel* status, QObject* parent)
    : QObject(parent), pop_(pop), area_(area), status_(status)
{
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, &StudyRunner::Tick);
}

StudyRunner::~StudyRunner()
{
    if (thread_) {
        thread_->disconnect(this);
        StopAndWait();
        delete thread_;
    }
}

void StudyRunner::Cancel()
{
    if (progress_)
        progress_->cancel = true;
}

void StudyRunner::StopAndWait()
{
    if (!thread_)
        return;
    Cancel();
    // The finished handler is queued to the UI thread, so `done` has not run yet when this
    // returns.
    thread_->wait();
}

void StudyRunner::Tick()
{
    if (!progress_ || !plan_)
        return;
    if (pop_)
        pop_->setText(PopText(progress_->population.load()));
    if (area_)
        area_->setText(AreaText(progress_->area_km2.load()));
    if (onTick)
        onTick(*progress_);
    // Rounded down to a ten: row 37 shows as 30, and below row 10 the status text stays as it was.
    const int row = progress_->row.load();
    if (status_ && row >= 10)
        status_->setText(ProgressText(plan_->nx, plan_->ny, row - row % 10));
}

void StudyRunner::Start(StudyPlan plan, StudyInputs inputs,
                        std::function<void(const StudyPlan&, const GridResult&)> done)
{
    if (thread_)
        return;
    progress_ = std::make_shared<StudyProgress>();
    plan_ = std::make_shared<StudyPlan>(std::move(plan));
    result_ = std::make_shared<GridResult>();
    auto progress = progress_;
    auto p = plan_;
    auto r = result_;
    thread_ = QThread::create([p, r, progress, inputs] {
        *r = RunStudyGrid(*p, inputs, *progress, GeoCalc::Instance());
    });
    connect(thread_, &QThread::finished, this, [this, done] {
        timer_.stop();
        Tick();
        thread_->deleteLater();
        // Cleared before `done`, which may therefore start another run.
        thread_ = nullptr;
        const auto p = plan_;
        const auto r = result_;
        if (progress_ && progress_->cancel.load())
            r->cancelled = true;
        if (done)
            done(*p, *r);
    });
    timer_.start();
    thread_->start();
}
