// frmTVContourJCDetails, "Job Center Information:": the facility proposed at
// the job centre of a TV job: omni or a pattern of the TV azimuth database
// with its rotation, the ERP, and by the job's service the emission mask or
// the offset-carrier choice.
#pragma once

#include "app/contours/manager/JobCentreDialog.h"

#include <array>

class frmTVContourJCDetails : public JobCentreDialog {
    Q_OBJECT
public:
    frmTVContourJCDetails(const QString& jobClass, int jobChan, QWidget* parent = nullptr);

    QString Result() const { return result_; }      // "" open, "Cancel", else the antenna caption
    float f_ERP() const { return erp_; }
    int AntRot() const { return rot_; }
    int PMask() const { return mask_; }              // 1 simple, 0 stringent
    bool POffset() const { return offset_; }
    const std::array<float, 360>& Pattern() const { return pattern_; }

    void optOmni_Click(int index);
    // Loads the pattern of the number; false (and nothing changed) when the
    // user cancelled the database question.
    bool SelectPattern(int number);
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    QLabel* lbService = nullptr;   // the job's service
    QLabel* lbChan = nullptr;      // "Channel: " and the job's channel
    QGroupBox* FraMask = nullptr;
    std::array<QRadioButton*, 2> OptUMask{};    // 0 Stringent, 1 Simple
    QGroupBox* FraOffset = nullptr;
    std::array<QRadioButton*, 2> OptUOffset{};  // 0 No, 1 Yes

private:
    QString result_;
    float erp_ = 15;
    int rot_ = 0;
    int mask_ = 1;
    bool offset_ = false;
    std::array<float, 360> pattern_{};
};
