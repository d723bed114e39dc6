#pragma once
// The common dialogs (file open/save, colour, font, folder) behind one
// interface, like the message box: a program with windows uses
// QtDialogService (platform/ui/windows, the default once linked), one without
// has every dialog cancelled; tests install a ScriptedDialogService with
// queued results and read back what was asked. A cancelled dialog gives
// std::nullopt.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

struct FileDialogOptions {
    QString title;
    QString initialFolder;
    QString fileName;       // proposed file name (save) or preselected one
    // Filter in the classic "Description|pattern|Description|pattern" form
    // ("Job files (*.fmj)|*.fmj|All files|*.*") or Qt's ";;" form.
    QString filter;
    int filterIndex = 1;    // 1-based, as in the classic dialog
    QString defaultSuffix;  // added by a save dialog when the name has none
    bool confirmOverwrite = true;
    QWidget* parent = nullptr;
    // Where given, set to the 1-based filter the user left chosen, for a caller
    // whose filters name two forms of one extension.
    int* chosenFilter = nullptr;
};

// Converts a classic "desc|pat|desc|pat" filter to Qt's "desc (pat);;..." form
// ("*.a;*.b" patterns become "*.a *.b"). A text without "|" is returned as is.
QString QtFilterFromClassic(const QString& filter);

// Where a file question the program asks starts, set by the program once: a
// question whose start folder is none, or gone, starts where it says, and a
// save question that proposes no name proposes its name. Applied to every
// question, by every service, before the question is asked.
using FileQuestionStart = std::function<void(FileDialogOptions& options, bool save)>;
void SetFileQuestionStart(FileQuestionStart start);

class DialogService {
public:
    virtual ~DialogService() = default;
    std::optional<QString> GetOpenFileName(const FileDialogOptions& options);
    std::optional<QStringList> GetOpenFileNames(const FileDialogOptions& options);
    std::optional<QString> GetSaveFileName(const FileDialogOptions& options);
    virtual std::optional<QColor> GetColor(const QString& title, const QColor& initial, QWidget* parent) = 0;
    virtual std::optional<QFont> GetFont(const QString& title, const QFont& initial, QWidget* parent) = 0;
    virtual std::optional<QString> GetFolder(const QString& title, const QString& initialFolder, QWidget* parent) = 0;

protected:
    // The questions as each service asks them, their start made first.
    virtual std::optional<QString> AskOpenFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<QStringList> AskOpenFileNames(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> AskSaveFileName(const FileDialogOptions& options) = 0;
};

// Results are queued in the order the dialogs will be opened; QueueCancel
// cancels one. A dialog whose queued result is of another kind, or with an
// empty queue, is cancelled and counted in `unscripted`.
class ScriptedDialogService final : public DialogService {
public:
    struct Result {
        enum class Type { Cancel, Text, List, Color, Font } type = Type::Cancel;
        QString text;       // a file or folder name
        QStringList list;   // several file names
        QColor color;
        QFont font;
    };
    enum class Kind { OpenFile, OpenFiles, SaveFile, Color, Font, Folder };
    struct Asked {
        Kind kind;
        QString title;
        QString initial;  // folder, or the initial colour's name
        QString filter;
        QString fileName;  // the proposed file name of a file dialog
    };

    void Queue(const QString& fileOrFolder) { results_.push_back({Result::Type::Text, fileOrFolder, {}, {}, {}}); }
    void Queue(const QStringList& files) { results_.push_back({Result::Type::List, {}, files, {}, {}}); }
    void Queue(const QColor& color) { results_.push_back({Result::Type::Color, {}, {}, color, {}}); }
    void Queue(const QFont& font) { results_.push_back({Result::Type::Font, {}, {}, {}, font}); }
    void QueueCancel() { results_.push_back(Result{}); }

    std::optional<QString> AskOpenFileName(const FileDialogOptions& options) override;
    std::optional<QStringList> AskOpenFileNames(const FileDialogOptions& options) override;
    std::optional<QString> AskSaveFileName(const FileDialogOptions& options) override;
    std::optional<QColor> GetColor(const QString& title, const QColor& initial, QWidget* parent) override;
    std::optional<QFont> GetFont(const QString& title, const QFont& initial, QWidget* parent) override;
    std::optional<QString> GetFolder(const QString& title, const QString& initialFolder, QWidget* parent) override;

    const std::vector<Asked>& asked() const { return asked_; }
    int unscripted() const { return unscripted_; }

private:
    // The next result when it is of the type asked; else nullptr (cancel).
    const Result* Next(Result::Type type);
    Result current_;

    std::deque<Result> results_;
    std::vector<Asked> asked_;
    int unscripted_ = 0;
};

DialogService& CurrentDialogService();
// Installs a service (nullptr restores the default one); returns the previous one.
std::shared_ptr<DialogService> SetDialogService(std::shared_ptr<DialogService> service);
// The service used while none is installed (platform/ui/windows sets the Qt
// one); nullptr: every dialog is cancelled.
void SetDefaultDialogService(std::shared_ptr<DialogService> service);

class ScopedDialogService {
public:
    explicit ScopedDialogService(std::shared_ptr<DialogService> service)
        : previous_(SetDialogService(std::move(service))) {}
    ~ScopedDialogService() { SetDialogService(std::move(previous_)); }
    ScopedDialogService(const ScopedDialogService&) = delete;
    ScopedDialogService& operator=(const ScopedDialogService&) = delete;

private:
    std::shared_ptr<DialogService> previous_;
};
