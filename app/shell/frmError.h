// frmError: a resizable window "Errors:" that collects error texts handed to
// AddText, with a "Close" button. Nothing in the program opens it yet; it
// stands ready for a caller that gathers error reports.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;

class frmError : public QDialog {
    Q_OBJECT
public:
    explicit frmError(QWidget* owner = nullptr);
    ~frmError() override;

    // An empty text clears; any other text is appended after two line ends.
    void AddText(const QString& NewText);
    QString Text() const;

    QPlainTextEdit* TB = nullptr;
    QFrame* frC = nullptr;
    QPushButton* cmdOK = nullptr;
    QCheckBox* cboUseINI = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool laidOut_ = false;
    QString text_;   // kept as given (the text box shows CR LF as one line end)
};
