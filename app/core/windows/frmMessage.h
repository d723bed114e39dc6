#pragma once
// frmMessage: the small modeless message window. A caller sets the text of
// its label lbMessage and calls Show(), which returns at once; the window
// stays open until the user (or the program) closes it.

#include <QWidget>

class QLabel;

class frmMessage : public QWidget {
    Q_OBJECT
public:
    explicit frmMessage(QWidget* parent = nullptr);

    // The program's one instance, created on first use (parented to the main
    // window when one is set).
    static frmMessage& Instance();

    void SetMessage(const QString& text);
    QString Message() const;
    // Shows the window without waiting.
    void Show();

    QLabel* lbMessage = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
