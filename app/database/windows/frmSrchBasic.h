// "Basic Database Search": the small modeless dialog that searches the FM or
// TV master station database by call sign, owner, city, state and channel and
// hands the query to the mode's results window.
#pragma once

#include "app/database/modSrch.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QStatusBar;
class QLabel;

class frmSrchBasic : public QDialog {
    Q_OBJECT
public:
    explicit frmSrchBasic(QWidget* parent = nullptr);
    ~frmSrchBasic() override;

    // The dialog, created hidden on first use.
    static frmSrchBasic* Instance();
    static frmSrchBasic* Loaded();

    bool IsDataPresent();
    // Before each showing: fields typed for another mode's database (an FM
    // call sign in TV mode) are cleared, and the state of the buttons is
    // brought up to date.
    void PrepareForShow();
    // The channel box read whole and then the search of the mode. False when
    // it refused the channel, which stays in its box, selected, for the user
    // to correct, or when there was nothing to search: the dialog is then
    // not hidden.
    bool Simple_Search();
    void Clear_Fields();
    void cmdButton_Click(int index);
    QString statusText() const;

    QLineEdit* CallSign = nullptr;
    QLineEdit* tbxChan = nullptr;
    QLineEdit* Owner = nullptr;
    QLineEdit* City = nullptr;
    QLineEdit* State = nullptr;
    QPushButton* cmdButton[3] = {nullptr, nullptr, nullptr};   // 0 Cancel, 1 Clear Fields, 2 Search
    QStatusBar* StatusBar1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    bool Simple_FM_Search();
    bool Simple_TV_Search();
    // The channel box's text read whole: true when it is empty or a channel of
    // the mode; otherwise refused by the box's caption, the box keeping its
    // text and taking the focus with it selected.
    bool ReadChannel();
    // The channel box left for another control of the dialog.
    void ChannelLeft();
    void BoxChanged(QLineEdit* box);
    void Trap(const char* procedure, int line);
    modSrch::SearchInputs inputs() const;

    QLabel* status_ = nullptr;
    bool evaluating_ = false;
    int fieldsMode_ = -1;   // the program mode the fields were typed in
    // The channel box's text when it was last read, until the user edits it.
    std::optional<QString> channelRead_;
    long commasOnEntry_ = 0;   // the decimal comma refusals said when the channel box was entered
};
