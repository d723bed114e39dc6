// frmContour, "FM Contour Manager": the tool window in which the user keeps the
// FM contours of the open job: one tab per contour group, the records of the
// current group in the grid, the insert buttons, the record and group
// commands of the pop-up menu, and the field-units switch.
//
// Anything that changes the records of a group sets gRefreshContourGrid and
// calls LoadStations(0) while the window is loaded; LoadStations refills the
// tabs and the grid only while the flag is set.
#pragma once

#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ContourManagerCore.h"

#include <array>
#include <optional>
#include <vector>

class QAction;
class QPushButton;
namespace ModInHouseTools {
enum class TranslatorButton;
}

class frmContour : public ContourManagerCore {
    Q_OBJECT
public:
    // The one instance, loaded on first call; nullptr (nothing loaded) while
    // no job map window is loaded.
    static frmContour* Load();
    static frmContour* Instance();
    // The manager's unit of levels (0 dB(uV/m), 1 mV/m); 0 when not loaded.
    static int CurrentFieldUnits();
    // The proposed site's heights, antenna and power: the site elevation
    // dialog, then the job centre information dialog; nullopt when either is
    // cancelled. Also the engine's job-centre question.
    static std::optional<JobCentreInput> AskJobCentre();

    ~frmContour() override;

    void LoadStations(int CurRow);
    int FieldUnits() const { return fieldUnits_; }
    void MultiUpdate(const contourmgr::MultiFlags& flags);

    // Buttons.
    void cmdAddCenter_Click() override;
    void cmdAddShorts_Click() override;
    void cmdAll_Click();
    void cmdUserDefined_Click();
    void cmdOptions_Click() override;
    void cmdMouseContour_Click();
    void cmdX_Click();
    void cmdXA_Click();
    void CmdTXB_Click();

    // Grid and pop-up menu.
    void mnuContourMultiEdit_Click() override;

    // Tabs and groups.

    // Keys the window sees before its controls (Del, Ctrl+C, Ctrl+V, Esc).
    bool KeyDown(int key, Qt::KeyboardModifiers mods) override;

    QPushButton* cmdX = nullptr;
    QPushButton* cmdXA = nullptr;
    QPushButton* cmdMouseContour = nullptr;
    QPushButton* CmdTXB = nullptr;

private:
    explicit frmContour(QWidget* parent);
    void CloseCompanions() override;
    void OpenEditor() override;
    std::pair<double, double> CurrentRecordSite() const override;
    void TranslatorStudies(const std::vector<int>& channels, bool quietSwitch);
    // A translator button: the studies of its channels under its procedure's name.
    void RunTranslatorButton(const char* procedure, ModInHouseTools::TranslatorButton which, bool quietSwitch);
    void SwitchToGroup(const std::shared_ptr<ContourGroup>& group);

    // The FM records, groups and engine calls behind the shared commands.
    bool HasCopies() const override { return !mCopiedContours.empty(); }
    void Refill() override;
    void CopyRows(int lo, int hi) override;
    void PasteRows() override;
    bool ChangeGroups(GroupChange what, const QString& name) override;
    QStringList Headers() const override;
    void FillRow(int row) override;
    int RowAfterRefill(int curRow, int n) const override { return curRow > 0 && curRow <= n ? curRow : n; }
    void RepaintWhenShown() override;

    std::vector<FMContourInfo> mCopiedContours;
};
