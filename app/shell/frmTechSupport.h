// frmTechSupport: how to reach the maker's technical support, with the web
// page button. The remote-access help program is a Windows program and is
// not part of this system, so its button is left out.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmTechSupport : public QDialog {
    Q_OBJECT
public:
    explicit frmTechSupport(QWidget* owner = nullptr);
    ~frmTechSupport() override;

    // The program's one window (created on first use, kept loaded).
    static frmTechSupport& Instance();

    // The window's message, naming the addresses the settings give.
    static QString MessageText();

    QLabel* lblMainMessage = nullptr;
    QPushButton* cmdvandrik = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void cmdvandrik_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};
