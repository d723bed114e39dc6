// frmContourJCDetails, "Job Center Information:": the antenna and power of
// the proposed station at the job centre, asked after the site elevation
// dialog. It shows the ERP limits of the proposed class at the antenna's
// HAAT, proposes the class maximum, and marks an ERP outside the limits red.
//
// Result: "Cancel", "Omni", a pattern number, or the picked pattern's text.
#pragma once

#include "app/contours/manager/JobCentreDialog.h"

class QLabel;

class frmContourJCDetails : public JobCentreDialog {
    Q_OBJECT
public:
    // haatM: the antenna's height above average terrain (Ant_AMSL - Site_HAT).
    frmContourJCDetails(float haatM, const QString& proposedClass, QWidget* parent = nullptr);
    ~frmContourJCDetails() override;

    void ShowModal();

    QString Result() const { return result_; }
    float f_ERP() const { return fErp_; }
    int AntRot() const { return antRot_; }
    float ClassMax() const { return classMax_; }
    float ClassMin() const { return classMin_; }

    void optOmni_Click(int index);
    void cmdViewAnts_Click();
    void tbxERP_Change();
    void txtRotation_Change();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    QLabel* lblClassMax = nullptr;
    QLabel* lblClassMin = nullptr;

protected:
    void reject() override;

private:
    void Form_Load();
    bool isAPatOK() const;

    QString result_;
    float fErp_ = 0;
    int antRot_ = 0;
    float haat_ = 0;
    float classMax_ = 0;
    float classMin_ = 0;
    bool hasClassRow_ = false;
    QString patternRef_;
    QString proposedClass_;
};
