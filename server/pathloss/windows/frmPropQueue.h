// "Propagation Queue File Control": the server's window onto its queue. Held jobs on the left,
// queued jobs (oldest first, the next to compute at the top) on the right, and under them the
// jobs that servers are computing now with their host and process, which no command touches.
#pragma once

#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/QueueControl.h"

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;
class QPushButton;
class SettingsStore;

namespace pathloss {

class frmPropQueue : public QDialog {
    Q_OBJECT
public:
    enum Button {
        About = 0, Cancel = 1, OK = 2, LowerPriority = 3, RaisePriority = 4, Delete = 5, Edit = 6, AddNew = 7,
        Import = 8, QueueUnQueue = 9
    };

    frmPropQueue(std::filesystem::path queue_folder, std::filesystem::path output_folder, QString client_app,
                 SettingsStore& store, TerrainOpener opener, QWidget* parent = nullptr);

    // Opens the Add Stations dialog, modal over this window: a new job (edit null) or an edit of
    // a queued job, whose previous work goes once the edited job is written when drop_work is set.
    std::function<void(const QueueFile_Type* edit, bool drop_work)> runAddDialog;

    void Activate();
    void cmdButton_Click(int index);
    void reload_array();
    void update_array();

    const std::vector<QueueFile_Type>& QueuedFiles() const { return queued_; }
    const std::vector<QueueFile_Type>& HeldFiles() const { return held_; }

    QListWidget* List_Hold = nullptr;
    QListWidget* List_Queue = nullptr;
    QListWidget* List_Running = nullptr;
    QPushButton* cmdButton[10] = {};

protected:
    void reject() override;  // Esc: Cancel

private:
    void UnqueueFile();
    void ReQueueFile();
    void RemoveHeldQueueFile();
    void EditQueuedFile();
    void AddNewFile();
    void MoveSelected(int step);
    void ImportFile();
    const QueueFile_Type* SelectedQueued() const;
    const QueueFile_Type* SelectedHeld() const;
    void Show(const QueueResult& r);
    void SavePlace();

    std::filesystem::path queue_, output_;
    QString clientApp_;
    SettingsStore& store_;
    TerrainOpener opener_;
    std::vector<QueueFile_Type> queued_, held_;
    bool listing_ = false;
};

}  // namespace pathloss
