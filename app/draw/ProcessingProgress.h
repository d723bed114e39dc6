#pragma once
// The progress target of a long polygon operation: the processing runner
// window's progress bar (ProgressBar1, 0..100) and stage label (lDoing). The
// operation yields to the window system after every change so the runner
// repaints. The runner window implements this; tests record the calls.

#include <QString>

class ProcessingProgress {
public:
    virtual ~ProcessingProgress() = default;
    // ProgressBar1.Value, 0..100.
    virtual void SetProgress(int value) = 0;
    // lDoing.Caption.
    virtual void SetStage(const QString& text) = 0;
    // Lets the window system deliver pending messages once.
    virtual void Yield() = 0;
};

// A target with no window: keeps the last values and processes pending events
// on Yield.
class PlainProgress : public ProcessingProgress {
public:
    void SetProgress(int value) override { progress = value; }
    void SetStage(const QString& text) override { stage = text; }
    void Yield() override;

    int progress = 0;
    QString stage;
};

// Sets the bar (or the stage label) and lets the runner window repaint.
inline void ShowProgress(ProcessingProgress& runner, int value)
{
    runner.SetProgress(value);
    runner.Yield();
}
inline void ShowStage(ProcessingProgress& runner, const QString& stage)
{
    runner.SetStage(stage);
    runner.Yield();
}
