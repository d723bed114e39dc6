// The windows of a server run with a display: the queue window on the client's queue command
// (opening Add Stations for a pending request), the progress window while jobs are computed.
// A start of processing closes the queue window and every dialog over it.
#pragma once

#include "server/pathloss/Communications.h"
#include "server/pathloss/QueueControl.h"
#include "server/pathloss/windows/StatusWindows.h"
#include "server/pathloss/windows/frmPropQueue.h"

#include <QObject>
#include <QPointer>

#include <functional>

class SettingsStore;

namespace pathloss {

class ServerWindows : public QObject {
    Q_OBJECT
public:
    ServerWindows(Communications& server, SettingsStore& store, QObject* parent = nullptr);
    ~ServerWindows() override;

    void ShowQueue();
    void StartProcessing();
    void EndProcessing();

    frmPropQueue* QueueWindow() const { return queue_; }
    frmPropStatus* StatusWindow() const { return status_; }

    // Opens the Add Stations dialog (tests replace it).
    std::function<void(QWidget* owner, const QueueFile_Type* edit, bool drop_work)> runAddDialog;

private:
    Communications& server_;
    SettingsStore& store_;
    QPointer<frmPropQueue> queue_;
    QPointer<frmPropStatus> status_;
    // The queue window's dialogs on the stack (Add Stations and what it opens); a dialog's
    // making may ask a box, whose loop serves the clients, a start among them.
    int dialogsRunning_ = 0;
    // The queue window a start closed while dialogs of its were on the stack: deleting it would
    // delete them under their own feet (they are its children), so it goes once they returned.
    QPointer<frmPropQueue> retired_;
    int starts_ = 0;  // starts of processing so far
};

}  // namespace pathloss
