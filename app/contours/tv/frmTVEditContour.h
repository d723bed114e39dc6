// frmTVEditContour: one TV contour of the manager's current group, edited on
// a working copy. Apply (and OK) write the copy back and have the TV contour
// engine recompute the record; Cancel drops the copy.
#pragma once

#include "app/contours/TVContourInfo.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmTVEditContour : public QWidget {
    Q_OBJECT
public:
    // The one editor, on the manager's current record; nullptr without one.
    static frmTVEditContour* Load();
    static frmTVEditContour* Instance();

    const TVContourInfo& WorkContour() const { return work_; }
    bool EditPending() const { return pending_; }

    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit* tbxID = nullptr;
    QLineEdit* cbxChan = nullptr;
    QLineEdit* tbxdBu = nullptr;
    QComboBox* optCurve = nullptr;   // items F(50,50), F(50,10), F(50,90) in curve order
    QLineEdit* tbxERP = nullptr;
    QLabel* lblAntAMSL = nullptr;
    QLineEdit* tbxAntHAAT = nullptr;
    QLineEdit* tbxRotation = nullptr;
    QLabel* lblAntPat = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmTVEditContour(QWidget* parent);
    void LoadRecord();
    bool TakeFields();   // false (message shown) when a field is refused
    void SetPending(bool on);

    TVContourInfo work_;
    bool pending_ = false;
    bool loading_ = false;
};
