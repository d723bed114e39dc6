#pragma once
// The shape-file manager: the list of shape files the map's "ESRI" layer
// shows, with Add... and Remove; OK writes the list back to the set.

#include <QDialog>

class QListWidget;
class QPushButton;
class ShapeFileSet;

class frmShapeFiles : public QDialog {
    Q_OBJECT
public:
    explicit frmShapeFiles(ShapeFileSet& set, QWidget* parent = nullptr);

    QListWidget* lstFiles = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdOK_Click();

private:
    void SayIfEmpty();
    ShapeFileSet& set_;
};

// Opens the manager modally (the "ESRI Shape Files..." menu item); after it
// closes the map is asked to repaint, so a changed set shows at once.
void ShowShapeFileManager(QWidget* parent = nullptr);
