#include "server/pathloss/windows/ServerWindows.h"

#include "platform/geodata/RasterGrid.h"
#include "server/pathloss/TerrainFolders.h"
#include "server/pathloss/windows/StatusWindows.h"
#include "server/pathloss/windows/frmAdd.h"
#include "server/pathloss/windows/frmPropQueue.h"

#include <QApplication>
#include <QDialog>

namespace pathloss {

ServerWindows::ServerWindows(Communications& server, SettingsStore& store, QObject* parent)
    : QObject(parent), server_(server), store_(store)
{
    connect(&server_, &Communications::QueueRequested, this, &ServerWindows::ShowQueue);
    connect(&server_, &Communications::ProcessingStarted, this, &ServerWindows::StartProcessing);
    // Sent from the loop's thread: handled on this object's thread.
    connect(&server_, &Communications::ProcessingEnded, this, &ServerWindows::EndProcessing, Qt::QueuedConnection);
    runAddDialog = [this](QWidget* owner, const QueueFile_Type* edit, bool drop) {
        const BatchOptions& o = server_.Options();
        const TerrainOpener open = FolderOpener(o.terrain, o.cache, o.shippedTerrain);
        ElevationLookup lookup = [open](double lat, double lon, int& code) -> std::optional<double> {
            for (int c : {code, 9, 2, 3, 1}) {
                if (auto r = open(c)) {
                    if (auto h = r->SingleValueAt(lat, lon)) {
                        code = c;
                        return h;
                    }
                }
            }
            return std::nullopt;
        };
        const int start = starts_;
        frmAdd dialog(o.queue, o.output, server_.ClientTitle(), store_, lookup,
                      edit ? std::optional<QueueFile_Type>(*edit) : std::nullopt, drop, owner,
                      [open, folders = o.terrain](const PathLossHead_Type& job) {
                          return MissingTerrainNotice(job, open, folders);
                      });
        // A start while the dialog was made (over the box it asked) closed the queue's dialogs:
        // this one is not opened after it.
        if (starts_ == start) dialog.exec();
    };
}

ServerWindows::~ServerWindows()
{
    delete queue_.data();
    delete retired_.data();
    delete status_.data();
}

void ServerWindows::ShowQueue()
{
    if (!queue_) {
        const BatchOptions& o = server_.Options();
        queue_ = new frmPropQueue(o.queue, o.output, server_.ClientTitle(), store_, FolderOpener(o.terrain, o.cache, o.shippedTerrain));
        queue_->setAttribute(Qt::WA_DeleteOnClose);
        queue_->runAddDialog = [this](const QueueFile_Type* edit, bool drop) {
            if (!runAddDialog) return;
            frmPropQueue* owner = queue_;
            struct Running {
                ServerWindows& w;
                explicit Running(ServerWindows& windows) : w(windows) { ++w.dialogsRunning_; }
                ~Running()
                {
                    // Back in the queue window's own handler, which goes on with the window: it is
                    // deleted once control is back in that handler's loop.
                    if (--w.dialogsRunning_ == 0 && w.retired_) w.retired_->deleteLater();
                }
            } running(*this);
            runAddDialog(owner, edit, drop);
        };
    }
    queue_->show();
    queue_->raise();
    queue_->activateWindow();
    // A dialog open over the window comes to the front with it.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
    queue_->Activate();
}

void ServerWindows::StartProcessing()
{
    // Processing takes the queue as it stands: the queue window and its dialogs close unsaved.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* d = qobject_cast<QDialog*>(modal);
        if (!d) break;
        d->done(QDialog::Rejected);
        d->hide();
    }
    ++starts_;
    if (queue_) {
        queue_->hide();
        if (dialogsRunning_ > 0)
            retired_ = queue_;
        else
            queue_->deleteLater();
        queue_ = nullptr;
    }
    if (!status_) {
        status_ = new frmPropStatus([this] { return server_.ProcStatus(); }, [this] { return server_.WorkLeft(); });
        status_->setAttribute(Qt::WA_DeleteOnClose);
    }
    status_->show();
}

void ServerWindows::EndProcessing()
{
    if (status_) status_->CloseByProgram();
}

}  // namespace pathloss
