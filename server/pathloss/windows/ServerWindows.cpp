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
        frmAdd dialog(o.queue, o.output, server_.ClientTitle(), store_, lookup,
                      edit ? std::optional<QueueFile_Type>(*edit) : std::nullopt, drop, owner,
                      [open, folders = o.terrain](const PathLossHead_Type& job) {
                          return MissingTerrainNotice(job, open, folders);
                      });
        dialog.exec();
    };
}

ServerWindows::~ServerWindows()
{
    delete queue_.data();
    delete status_.data();
}

void ServerWindows::ShowQueue()
{
    if (!queue_) {
        const BatchOptions& o = server_.Options();
        queue_ = new frmPropQueue(o.queue, o.output, server_.ClientTitle(), store_, FolderOpener(o.terrain, o.cache, o.shippedTerrain));
        queue_->setAttribute(Qt::WA_DeleteOnClose);
        queue_->runAddDialog = [this](const QueueFile_Type* edit, bool drop) {
            if (runAddDialog) runAddDialog(queue_, edit, drop);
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
    if (queue_) {
        queue_->hide();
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
