#pragma once
// The contour shorts list: the stations a contour study is about to use, one
// a row with a "Use" mark, to review before their contours are computed.
// Shown modally; Result() is what the study gets back (entry 1's key -1:
// cancelled).

#include "app/contours/ContourEngine.h"
#include "app/studies/ShortListRows.h"

#include <QDialog>

#include <cstdint>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

class frmShortList : public QDialog {
    Q_OBJECT
public:
    frmShortList(const ShortsList& list, const ShortRowContext& context, QWidget* parent = nullptr);

    const ShortsList& Entries() const { return entries_; }
    ShortsList& Entries() { return entries_; }
    int CurRow() const { return curRow_; }
    void SetCurRow(int row);
    // The pressed row, the selection left as the view made it.
    void NoteRow(int row);
    QTableWidget* Grid() const { return grid_; }
    QMenu* PopUp() const { return mnuPopUp_; }
    // The items of the grid's pop-up menu, in its order.
    QAction* mnuEditRecord = nullptr;
    QAction* mnuToggleSelection = nullptr;
    QAction* mnuRemoveRecord = nullptr;   // hidden
    QAction* mnuCenterMapHere = nullptr;
    // What the caller gets back.
    const ShortsList& Result() const { return result_; }
    // The key of an entry in this mode.
    std::int32_t KeyOf(const ShortsListEntry& e) const;

    void LoadGrid(std::int32_t key, bool use);
    void ReplaceGridRow(int row, std::int32_t key, bool use);
    void SetSelectRow(int row, bool use);
    void replaceGrid();
    // The "Use" column clicked in a row (1-based data row).
    void ToggleRow(int row);
    void mnuToggleSelection_Click();
    void mnuEditRecord_Click();
    void mnuCenterMapHere_Click();
    void EditRec(std::int32_t key);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdLoad_Click();
    void cmdSave_Click();

    static bool IsTicked(const QTableWidget* grid, int row);

protected:
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString WidthSection() const;
    void SaveWidths();
    QString BookFileName(bool write);

    ShortRowContext ctx_;
    ShortsList entries_;
    ShortsList result_;
    int curRow_ = 0;
    QTableWidget* grid_ = nullptr;
    QMenu* mnuPopUp_ = nullptr;
    bool loaded_ = false;
};
