#pragma once
// "Options" of the TV channel 6 analyzer: the five study options, stored in
// settings section "TV6" keys "0".."4" ("1" checked) only by OK.

#include <QDialog>

#include <array>

class QCheckBox;

class frmTV6Options : public QDialog {
    Q_OBJECT
public:
    explicit frmTV6Options(QWidget* parent = nullptr);

    // The check boxes from the settings (checking 3 or 4 asks for a bearing file).
    void InitMe();
    // Stores all five boxes.
    void UpdateReg();
    // The bearing file of option 3 (TV) or 4 (FM); empty when cancelled.
    QString GetFromDataFile(int index);

    std::array<QCheckBox*, 5> ckSetting{};

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void done(int r) override;

private:
    void ckSetting_Click(int index);
};

// The five options as the study reads them (whole-number value of each
// setting, 0 when it holds none).
std::array<int, 5> ReadTV6Options();
