// "Topographic Map Manager": fills and keeps the store of topographic tiles
// from map disks (any mounted volume or chosen folder), rebuilds the tile
// index, and switches the loading of missing maps on or off.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

class frmTopoMap : public QDialog {
    Q_OBJECT
public:
    explicit frmTopoMap(QWidget* parent = nullptr);
    ~frmTopoMap() override;

    // The information window about the map series (registered by the shell).
    static std::function<void()>& OpenTopoInfo();

    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QPushButton* cmdImportAll = nullptr;
    QCheckBox* ckAddMaps[5] = {};
    QPushButton* cmdRegenIndex = nullptr;
    QComboBox* Drive1 = nullptr;
    QPushButton* cmdIndexCD = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdInfo = nullptr;
    QCheckBox* AutoLoad = nullptr;
    QPushButton* cmdClose = nullptr;

    void Init();
    void cmdIndexCD_Click();
    void cmdImportAll_Click();
    void cmdImport_Click();
    void cmdRegenIndex_Click();
    void AutoLoad_Click();
    // Adds a folder to Drive1 and selects it.
    void AddDiskFolder(const QString& folder);
    // The series the checked boxes import, in order.
    QStringList CheckedSeries() const;
    // Imports the series of the checked boxes from the disk; tiles stored.
    int ImportDisk(const QString& root, const QString& volume);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FillDrives();
    bool ready_ = false;
};
