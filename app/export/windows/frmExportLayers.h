#pragma once
// "Export Layers": the map layers to write as separate pictures, their paper
// size, scale and file names; Preview draws them together in "Preview".

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

class frmExportLayersPreview : public QDialog {
    Q_OBJECT
public:
    explicit frmExportLayersPreview(QWidget* parent = nullptr);
    ~frmExportLayersPreview() override;
    static frmExportLayersPreview* Instance();
    void ShowPicture(const QImage& image);

    QScrollArea* scroll = nullptr;
    QLabel* Picture1 = nullptr;
};

class frmExportLayers : public QDialog {
    Q_OBJECT
public:
    explicit frmExportLayers(QWidget* parent = nullptr);
    ~frmExportLayers() override;
    static frmExportLayers* Instance();

    void Form_Load();
    void List1_ItemCheck();
    void cmdBrowse_Click();
    // False when a value was refused (the dialog stays).
    bool cmdOK_Click();
    void cmdPreview_Click();
    void cmdCancel_Click();

    QListWidget* List1 = nullptr;
    QLineEdit* tbxFileName = nullptr;
    QLineEdit* tbxScale = nullptr;
    QLineEdit* tbxWidth = nullptr;
    QLineEdit* tbxHeight = nullptr;
    QLineEdit* tbxFolder = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdPreview = nullptr;

private:
    std::int32_t CheckedFlags() const;
    // Width, height and scale read for an export: false after the first one
    // refused was named to the user, with its range.
    bool NumbersTaken();
};
