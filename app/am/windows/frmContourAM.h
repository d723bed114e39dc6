// frmContourAM, "AM Contour Manager": the tool window in which the user keeps
// the AM contours of the open AM job: one tab per contour group ("Deleted"
// last), the current group's records in the grid, the insert buttons, the
// record and group commands of the pop-up menu and the field-units switch.
//
// Whoever changes a group sets gContourListChanged and calls LoadStations;
// LoadStations refills the tabs and the grid only while the flag is set.
#pragma once

#include "app/contours/ContourFile.h"
#include "app/contours/manager/ContourManagerCore.h"

#include <array>
#include <vector>

class QAction;
class QPushButton;

class frmContourAM : public ContourManagerCore {
    Q_OBJECT
public:
    // The one instance, loaded on first call; nullptr while no job map window
    // is loaded (the manager belongs to the open job).
    static frmContourAM* Load();
    static frmContourAM* Instance();
    // Refills the loaded manager (the flag set first); nothing when none.
    static void Refresh();

    ~frmContourAM() override;

    void LoadStations();
    int AMFieldUnits() const { return fieldUnits_; }

    // The selection, the AM current record following its last row.
    void SelectRows(int lo, int hi) override;

    void cmdAddShorts_Click() override;
    void cmdAddCenter_Click() override;
    void cmdDefault_Click();
    void cmdOptions_Click() override;

    // Del, Ctrl+C and Ctrl+V act on the grid's selection; Esc is "Close".
    bool KeyDown(int key, Qt::KeyboardModifiers mods) override;

    QPushButton* cmdDefault = nullptr;

private:
    explicit frmContourAM(QWidget* parent);
    void CloseCompanions() override;
    void OpenEditor() override;
    std::pair<double, double> CurrentRecordSite() const override;

    // The AM records, groups and engine calls behind the shared commands.
    bool HasCopies() const override { return !mCopyBuffer.empty(); }
    void Refill() override { Refresh(); }
    void CopyRows(int lo, int hi) override;
    void PasteRows() override;
    bool ChangeGroups(GroupChange what, const QString& name) override;
    QStringList Headers() const override;
    void FillRow(int row) override;
    int RowAfterRefill(int curRow, int n) const override;
    void RepaintWhenShown() override;

    std::vector<AMContourInfo> mCopyBuffer;
};
