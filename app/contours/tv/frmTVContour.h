// frmTVContour, "TV Contour Manager": the tool window in which the user keeps
// the TV contours of the open job: one tab per contour group, the records of
// the current group in the grid, the Proposed and Affected inserts, the
// field-units switch and the record and group commands of the pop-up menu.
//
// Whatever changes the groups sets gContourListChanged and calls
// LoadStations(0) while the window is loaded; LoadStations refills the tabs
// and the grid only while the flag is set.
#pragma once

#include "app/contours/TVContourInfo.h"
#include "app/contours/manager/ContourManagerCore.h"
#include "app/contours/tv/TVManager.h"

#include <array>
#include <vector>

class QPushButton;

class frmTVContour : public ContourManagerCore {
    Q_OBJECT
public:
    // The one instance, loaded on first call; nullptr while no job map is loaded.
    static frmTVContour* Load();
    static frmTVContour* Instance();
    ~frmTVContour() override;

    void LoadStations(int CurRow);
    int FieldUnits() const { return fieldUnits_; }
    const TVContourInfo& ProposedContour() const { return proposed_; }

    void cmdAddCenter_Click() override;
    void cmdAddShorts_Click() override;
    void cmdOptions_Click() override;
    // Selected rows (1-based, lower and higher): the first selected block.
    std::pair<int, int> SelectedRange() const override;
    void mnuContourMultiEdit_Click() override;
    // The Edit Multiple Contours dialog's Apply: the ticked field groups of
    // `values` into every selected record; the same rows stay selected.
    void MultiUpdate(const tvmgr::MultiFlags& use, const TVContourInfo& values);

protected:
    bool KeyDown(int key, Qt::KeyboardModifiers mods) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmTVContour(QWidget* parent);
    void CloseCompanions() override;
    void OpenEditor() override;
    std::pair<double, double> CurrentRecordSite() const override;
    void Refill() override;
    bool HasCopies() const override { return !copied_.empty(); }
    void CopyRows(int lo, int hi) override { copied_ = tvmgr::CopyRows(lo, hi); }
    void PasteRows() override;
    bool ChangeGroups(GroupChange what, const QString& name) override;
    QStringList Headers() const override;
    void FillRow(int row) override;
    int RowAfterRefill(int curRow, int n) const override { return curRow >= 1 && curRow <= n ? curRow : 0; }
    void RepaintWhenShown() override;
    std::optional<Refusal> AddRefusal(const QString& name) const override;
    std::optional<Refusal> RenameRefusal(const QString& old, const QString& name) const override;
    bool DeleteReady(int lo) const override;
    // The proposal's two dialogs; false when either was cancelled.
    bool AskProposal();

    TVContourInfo proposed_;
    std::vector<TVContourInfo> copied_;
};
