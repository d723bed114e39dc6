#pragma once
// frmEditDatabase ("Edit Database"): one table of the FM master database
// beside the local corrections database, field by field. The master side is
// read only; Add, Delete, Edit, Insert, Clone and Kill each put the window
// into a pending state that Update performs and Cancel drops. Moving between
// records never writes.

#include "app/dbeditor/modEditDatabase.h"

#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;
class QTimer;

class frmEditDatabase : public QWidget {
    Q_OBJECT
public:
    frmEditDatabase(const QString& masterPath, const QString& localPath, bool hasTv6x, QWidget* parent = nullptr);
    ~frmEditDatabase() override;

    // The pending command: empty, "Add", "Delete", "Edit", "Insert", "Clone", "Kill".
    const QString& PendingOp() const { return pendingOp_; }
    modEditDatabase::EditorSession* Session() { return session_.get(); }
    // The field rows: label, master box, local box.
    QLabel* FieldLabel(const QString& field) const;
    QLineEdit* MasterBox(const QString& field) const;
    QLineEdit* LocalBox(const QString& field) const;

    QComboBox* lstTables = nullptr;
    QPushButton* cmdReload = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNextRec = nullptr;
    QPushButton* cmdLast = nullptr;
    QLabel* lblMasterCaption = nullptr;
    QLabel* lblLocalCaption = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdClone = nullptr;
    QPushButton* cmdKill = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrevFind = nullptr;
    QPushButton* cmdSort = nullptr;
    QPushButton* cmdExit = nullptr;
    QTimer* Timer1 = nullptr;  // the delayed comparison after a move

    // The find criterion and sort the dialogs hand back (tests set them).
    modEditDatabase::EditorSession::Criterion SelFind;
    QString SelField;
    bool SelAscending = true;
    // What the dialogs remember while the editor is open: the field last
    // picked and the text last typed in "Find", the field last sorted by.
    int findlast = 0, sortlast = 0;
    QString findlaststr;

    void ReloadData();
    void MoveMaster(int pos);
    void Pending(const QString& op);
    void cmdUpdate_Click();
    void cmdCancel_Click();
    void FindNext(int direction);
    // Marks the fields whose master and local values differ.
    void compareRec();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildPanel();
    // Shows the current records; after a move the comparison waits for Timer1.
    void ShowRecords(bool delayedCompare = false);
    void ResetButtonState();
    void SetLocalEditing(bool on);
    void Trap(const char* procedure, int line);

    std::unique_ptr<modEditDatabase::EditorSession> session_;
    QString pendingOp_;
    qint64 localKey_ = 0;  // the key the local side shows (a master key or a new local one)
    QWidget* panel_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> masterBoxes_, localBoxes_;
};
