// "Select Underlays to Display": the user underlays overlapping the map's
// view and the chosen ones; OK unpacks the chosen pictures and marks them to
// be painted.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace underlaywin {

class frmSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmSelect(QWidget* parent = nullptr);

    QListWidget* lstUnderlays = nullptr;   // "Available Underlays:"
    QListWidget* lstSelected = nullptr;    // "Selected Underlays:"
    QPushButton *cmdAdd, *cmdRemove, *cmdApply, *cmdOK, *cmdCancel;

    // Refills both lists from the shared state.
    void UpdateLists();

public slots:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdApply_Click();
    void cmdOK_Click();

protected:
    void done(int r) override;

private:
    // An empty "Available Underlays:" says why in one greyed line.
    void SayIfNoneAvailable();
};

}  // namespace underlaywin
