#pragma once
// Runs a study grid on a worker thread while the window stays live: the
// window's labels follow the progress counters, Cancel sets the atomic flag,
// and `done` runs on the UI thread when the grid has finished or stopped.

#include "app/studies/modTV6Int.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

class StudyRunner : public QObject {
    Q_OBJECT
public:
    StudyRunner(QLabel* pop, QLabel* area, QLabel* status, QObject* parent = nullptr);
    ~StudyRunner() override;

    bool Running() const { return thread_ != nullptr; }
    void Cancel();
    // Starts the grid of the plan; `done` gets the result (cancelled or not).
    void Start(StudyPlan plan, StudyInputs inputs, std::function<void(const StudyPlan&, const GridResult&)> done);
    // Called on the UI thread with each progress update and once more when
    // the grid has stopped (the D/U window draws the cells found).
    std::function<void(StudyProgress&)> onTick;
    // Blocks until a running grid has stopped (the window closing).
    void StopAndWait();

private:
    void Tick();

    QPointer<QLabel> pop_, area_, status_;
    QThread* thread_ = nullptr;
    QTimer timer_;
    std::shared_ptr<StudyProgress> progress_;
    std::shared_ptr<StudyPlan> plan_;
    std::shared_ptr<GridResult> result_;
};
