// The server's progress window (shown while the processing loop runs) and its about box.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

namespace pathloss {

// "NN% Remaining" for a remaining-work fraction 0..1: a whole per cent, at least two digits.
QString RemainingCaption(double work_left);

// Shows the status text and the share of the job still to compute, refreshed every 2.5 s.
// The user can minimize it but not close it; CloseByProgram closes it.
class frmPropStatus : public QWidget {
    Q_OBJECT
public:
    frmPropStatus(std::function<QString()> status, std::function<double()> work_left, QWidget* parent = nullptr);

    void UpdateForm();
    void CloseByProgram();

    QLabel* lblProcessing = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<QString()> status_;
    std::function<double()> workLeft_;
    bool programClose_ = false;
};

// The about box: title, version, description and notice; Enter and Esc both close it. Its
// place is kept under its name in the form positions of the client application.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const QString& client_app, QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;

protected:
    void done(int r) override;

private:
    QString clientApp_;
};

}  // namespace pathloss
