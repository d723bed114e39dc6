// frmWG: "White Gray Select:", the white/gray study's station selection
// window. One grid row per candidate (call, status, distance and bearing from
// the map centre, class, channel, power, city, height, antenna); a press in
// the "Use" column ticks or unticks the station. OK hands back the list in
// channel order with the user's ticks; Cancel, or closing the window, marks
// the selection cancelled (entry 1's AppID -1).
#pragma once

#include "app/coverage/modWhiteGrayList.h"
#include "platform/tools/Nad83Place.h"

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
class QStatusBar;
class QTableWidget;

class frmWG : public QDialog {
    Q_OBJECT
public:
    // The candidates to show, the FM database their rows are read from and
    // the map centre the distances are measured from.
    frmWG(std::vector<modWhiteGray::WGStation_Type> stations, QString fmDbPath, const Nad83Place& centre,
          QWidget* owner = nullptr);
    ~frmWG() override;

    // What the window hands back: after OK the working list; after Cancel one
    // entry with AppID -1; after any other close the list handed in with entry
    // 1's AppID -1.
    const std::vector<modWhiteGray::WGStation_Type>& Result() const { return result_; }
    static bool Cancelled(const std::vector<modWhiteGray::WGStation_Type>& result)
    {
        return !result.empty() && result.front().AppID == -1;
    }
    // The working list in grid order (row i holds entry i - 1).
    const std::vector<modWhiteGray::WGStation_Type>& Working() const { return working_; }

    void cmdOK_Click();
    void cmdCancel_Click();
    // A press on a grid cell: a left press in the "Use" column of a station
    // row reverses that station's tick.
    void MSFlexGrid1_MouseDown(Qt::MouseButton button, int row, int column);

    QTableWidget* MSFlexGrid1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    static QString TickText(bool selected);

    // The ".WGb" list file to write (mode "WRITE", any case: a save dialog
    // that asks before overwriting) or to read (any other mode: an open
    // dialog). Proposes the last list file chosen while the window is open,
    // else the open job's name in the folder last used; returns the chosen
    // path, empty when the user cancels or the dialog fails.
    QString GetBookFileName(const QString& mode);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void replaceGrid();
    void SetSelectRow(int row, bool selected);
    void SaveColumnWidths() const;

    std::vector<modWhiteGray::WGStation_Type> working_;
    std::vector<modWhiteGray::WGStation_Type> result_;
    QString fmDbPath_;
    Nad83Place centre_;
    int rememberedRow_ = 0;
    QString lastListFile_;
};
