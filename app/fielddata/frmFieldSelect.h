// "Select Data to Display": the data sets overlapping the map view and the
// chosen ones; OK builds the display list the map draws. One instance,
// hidden (never destroyed) between showings.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace fieldwin {

class frmSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmSelect(QWidget* parent = nullptr);

    QListWidget* lstData = nullptr;       // "Available Data:"
    QListWidget* lstSelected = nullptr;   // "Selected Data:"
    QPushButton *cmdAdd, *cmdRemove, *cmdOK, *cmdCancel;

    // Relists the sets for the view, keeping the "Selected Data:" list as the
    // user left it (a pending Add or Remove included).
    void UpdateWindowList();
    // Applies "Selected Data:": the shared selection and display list.
    void UpdateFieldData();

public slots:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // An empty "Available Data:" says why in one greyed line.
    void SayIfNoneAvailable();
    int files_ = 0;    // data set files of the folder at the last listing
    int unread_ = 0;   // of which could not be read
};

}  // namespace fieldwin
