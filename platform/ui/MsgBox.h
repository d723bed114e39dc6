#pragma once
// The message-box service: MsgBox(text, buttons, title) returning the answer,
// with the button, icon and answer values of the classic Basic MsgBox so that
// calling code reads the way its behaviour is described:
//
//     if (MsgBox("Save changes?", vbYesNo + vbQuestion, "Orbalyx") == vbYes) ...
//
// The box itself is behind MsgBoxService, so that code below the windows asks
// without linking Qt Widgets. A program with windows links
// platform/ui/windows, which makes its QMessageBox service the default as the
// program loads; a program without (the tools) answers every box with its
// default button and shows nothing. Tests install a ScriptedMsgBoxService,
// queue the answers and read back what was asked. Nothing here throws for a
// well-formed call.

#include <QString>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// Buttons (low nibble of the flags).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// Modality (accepted and ignored: every box is application-modal here).
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;

// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The answers a flags value offers, in button order (left to right).
std::vector<int> MsgBoxAnswersFor(int buttons);
// The answer of the default button of a flags value (vbDefaultButtonN, falling
// back to the first button when N is beyond the buttons offered).
int MsgBoxDefaultAnswer(int buttons);

class MsgBoxService {
public:
    virtual ~MsgBoxService() = default;
    // Shows the box and returns one of the answers that `buttons` offers.
    virtual int Show(const QString& text, int buttons, const QString& title) = 0;
    // False when the service has no window to show (no widgets application).
    virtual bool CanShow() const { return true; }
};

// For tests: answers come from a queue; each question is recorded. With the
// queue empty the default button's answer is given (and counted in
// `unscripted`), so an unexpected box never blocks a test.
class ScriptedMsgBoxService final : public MsgBoxService {
public:
    struct Asked {
        QString text;
        int buttons = 0;
        QString title;
    };

    void QueueAnswer(int answer) { answers_.push_back(answer); }
    int Show(const QString& text, int buttons, const QString& title) override;

    const std::vector<Asked>& asked() const { return asked_; }
    int unscripted() const { return unscripted_; }
    std::size_t pending() const { return answers_.size(); }
    void Clear();

private:
    std::deque<int> answers_;
    std::vector<Asked> asked_;
    int unscripted_ = 0;
};

// The service MsgBox uses; the default one until another is installed.
MsgBoxService& CurrentMsgBoxService();
// Installs a service (nullptr restores the default one); returns the previous one.
std::shared_ptr<MsgBoxService> SetMsgBoxService(std::shared_ptr<MsgBoxService> service);
// The service used while none is installed (platform/ui/windows sets the
// QMessageBox one); nullptr: the service that answers with the default button.
void SetDefaultMsgBoxService(std::shared_ptr<MsgBoxService> service);
// True when a box may be shown now: the current service can show one and the
// caller runs on the thread that owns the application. Code that may run on a
// worker thread (the error traps) asks only then, and otherwise just logs.
bool MsgBoxCanShow();

// Installs a service for the life of the object, then restores the previous.
class ScopedMsgBoxService {
public:
    explicit ScopedMsgBoxService(std::shared_ptr<MsgBoxService> service)
        : previous_(SetMsgBoxService(std::move(service))) {}
    ~ScopedMsgBoxService() { SetMsgBoxService(std::move(previous_)); }
    ScopedMsgBoxService(const ScopedMsgBoxService&) = delete;
    ScopedMsgBoxService& operator=(const ScopedMsgBoxService&) = delete;

private:
    std::shared_ptr<MsgBoxService> previous_;
};

// The application title used when a caller gives none (QCoreApplication's
// application name, "Orbalyx" before one is set).
QString DefaultMsgBoxTitle();

// The check a window makes of a number typed into a box: a text with a
// decimal comma (HasDecimalComma, platform/tools/NumericLocale.h) is told to
// the user (DecimalCommaMessage, under the window's title) and gives true, so
// that the window refuses it.
bool RefuseDecimalComma(const QString& text, const QString& title = QString());
// Tells the user that `text` was refused for its comma, under `title`, and
// counts it: for a box that refuses the comma at the key, where the text
// refused need not read as a number yet ("90,").
void SayDecimalCommaRefused(const QString& text, const QString& title = QString());
// How many numbers have been refused for a decimal comma so far in this run
// (RefuseDecimalComma, SayDecimalCommaRefused): a watcher of every box
// (DecimalCommaGuard) tells the user only of a number no window has refused
// itself.
long DecimalCommaRefusals();

int MsgBox(const QString& text, int buttons = vbOKOnly, const QString& title = QString());
int MsgBox(const std::string& text, int buttons = vbOKOnly, const std::string& title = std::string());
inline int MsgBox(const char* text, int buttons = vbOKOnly, const char* title = "")
{
    return MsgBox(QString::fromUtf8(text), buttons, QString::fromUtf8(title));
}
