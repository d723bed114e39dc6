// A window's status line as the progress target of a running scan: each stage
// text is shown and painted at once, and the window system handles pending
// events (Cancel among them) on every yield.
#pragma once

#include "app/draw/ProcessingProgress.h"

#include <QCoreApplication>
#include <QLabel>

namespace autoscan {

class LabelProgress : public ProcessingProgress {
public:
    explicit LabelProgress(QLabel* label) : label_(label) {}
    void SetProgress(int) override {}
    void SetStage(const QString& text) override
    {
        label_->setText(text);
        label_->repaint();
    }
    void Yield() override { QCoreApplication::processEvents(); }

private:
    QLabel* label_;
};

}  // namespace autoscan
