#pragma once
// "Search and Display Options": which columns the search results table and
// the station table of the current mode show, and in which order. Edits the
// column tables in memory; they reach the settings at program exit.

#include <QDialog>

#include <functional>
#include <vector>

struct DispField_Type;
class QListWidget;
class QPushButton;
class QTabBar;

namespace fieldoptions {

// The column table of a mode (1 AM, 2 TV, anything else FM) and tab; nullptr
// where the program has no such table.
std::vector<DispField_Type>* TableFor(int mode, bool stationTable);

// Makes the open windows rebuild their grids after an Apply; the shell fills
// it (the windows live in other folders).
std::function<void(int mode, bool stationTable)>& RefreshGrids();

// Sorts captions by character code, as the hidden list shows them.
void SortCaptions(std::vector<QString>& captions);

}  // namespace fieldoptions

class frmOptionsFields : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsFields(QWidget* parent = nullptr);
    // Every way out stores the window's place and leaves the open-window list.
    void done(int result) override;

    QTabBar* TabStrip1 = nullptr;   // 0 "Search Table", 1 "Station Table"
    QListWidget* List_notdisp = nullptr;
    QListWidget* List_disp = nullptr;
    // Indexed as the buttons' actions: 0 Apply, 1 Cancel, 2 OK, 3 Move Down,
    // 4 Move Up, 5 Remove, 6 Add, 7/8 clear/select shown, 9/10 hidden.
    std::vector<QPushButton*> cmdButton;

    // False when the caller is not a window whose table this dialog edits
    // (the dialog then closes itself).
    bool Valid() const { return valid_; }
    QStringList Shown() const;
    QStringList Hidden() const;
    void cmdButton_Click(int index);
    void reload_array();
    void update_array();

private:
    void TabStrip1_Click();
    void Enable();
    std::vector<DispField_Type>* Table() const;

    QString targetForm_;
    bool loading_ = false;
    bool busy_ = false;
    bool valid_ = true;
};
