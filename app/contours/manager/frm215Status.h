// frm215Status: the modal question the contour engine asks when a station's
// rule (47 CFR 73.215 or 73.207), antenna kind or pattern number cannot be
// settled from its fm_data row: what the database says beside what the user
// states. OK writes the user's answer into the row of the open job database.
#pragma once

#include "app/contours/manager/ContourCompanion.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frm215Status : public QDialog, public companion::OkCancel {
    Q_OBJECT
public:
    explicit frm215Status(QWidget* parent = nullptr);
    ~frm215Status() override;

    // Fills the dialog from the row of the job database and shows it modally;
    // returns at once when there is no such row.
    void InitMe(std::int32_t applicationId);
    // False only after OK.
    bool Status_Uncertain() const { return uncertain_; }

    void optRule_Click(int index);
    void optOmni_Click(int index);
    void tbxAntPatNo_Change();
    void cmdCopy_Click();
    void cmdViewAnts_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblRule = nullptr;
    QLabel* lblOmni = nullptr;
    QLabel* lblAntPatNo = nullptr;
    std::array<QRadioButton*, 3> optRule{};
    std::array<QRadioButton*, 2> optOmni{};
    QLineEdit* tbxAntPatNo = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdViewAnts = nullptr;

protected:
    void reject() override;

private:
    QString rule_;         // "Y" 73.215, "N" 73.207, "" none
    QString directional_;  // "Y", "N", ""
    std::int32_t patternNumber_ = -1;
    bool patternEntered_ = false;   // the user typed, copied or picked a number
    bool rowHasPattern_ = false;    // the row gives a pattern number of its own
    bool uncertain_ = true;
    std::int32_t key_ = 0;
};
