/*
 * Asks the user for file names through the current dialog service. A question first gets its
 * options (title, filter, start folder, proposed name), then is shown, and the folder of the
 * answer is stored under a key for the next time; GetReadFromDialog alone stores nothing. A
 * cancelled question gives an empty string or list. The fixed kinds of file are described by Kind
 * constants and share a few helpers, while prepared options come in through the last functions.
 * Globals supplies the open job and the folders to fall back on.
 */
#include "app/core/modFileDialogs.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modFormState.h"

#include <QDir>
#include <QFileInfo>

namespace modFileDialogs {

namespace {

// Holds pointers to string literals only, so the constants need no set-up at run time. Changing a
// name also changes its key, and the folder remembered under the old one is no longer found.
struct Kind {
    const char* name;        // the wrapper's name, also its key suffix
    const char* title;
    const char* filter;      // one "description|pattern" pair
    const char* extension;   // with its leading point
};

constexpr Kind kBMP{"GetBMPDialog", "Save to Bitmap File", "Bitmap File (*.bmp)|*.bmp", ".bmp"};
constexpr Kind kMDB{"GetMDBDialog", "Save to Access Database File", "Database File (*.mdb)|*.mdb", ".mdb"};
constexpr Kind kCSV{"GetCSVDialog", "Save to 'Comma Separated Value' File",
                    "Comma Separated Value (*.csv)|*.csv", ".csv"};
constexpr Kind kKML{"GetKMLDialog", "Save to Google Earth File", "Keyhole Markup Language (*.kml)|*.kml", ".kml"};
constexpr Kind kLWC{"GetLWCDialog", "Save to Line Weight and Color File",
                    "Line Weight and Color File (*.lwc)|*.lwc", ".lwc"};
constexpr Kind kMLF{"GetMLFDialog", "Save to Map Label File", "Map Label File (*.mlf)|*.mlf", ".mlf"};
// The extension has two points; it is added whole to a typed name without a point, "arrows"
// becoming "arrows.line.bin".
constexpr Kind kMLineF{"GetMLineFDialog", "Save to Map Line/Arrow File",
                       "Map Line/Arrow File (*.line.bin)|*.line.bin", ".line.bin"};
constexpr Kind kCOV{"GetCOVDialog", "Save to Coverage File", "Coverage File (*.cov)|*.cov", ".cov"};
constexpr Kind kTXT{"GetTXTDialog", "Save to Text File", "Text File (*.txt)|*.txt", ".txt"};
constexpr Kind kGEO{"GetGEODialog", "Save to Maptitude File", "Maptitude Polygon File (*.geo)|*.geo", ".geo"};

// The reading kinds have names of their own, so the folder last read from and the folder last
// saved to are remembered apart for the same type of file.
constexpr Kind kPutMLineF{"PutMLineFDialog", "Read From Map Line/Arrow File",
                          "Map Line/Arrow File (*.line.bin)|*.line.bin", ".line.bin"};
constexpr Kind kPutMLF{"PutMLFDialog", "Read From Map Label File", "Map Label File (*.mlf)|*.mlf", ".mlf"};
constexpr Kind kPutCSV{"PutCSVDialog", "Read From 'Comma Separated Value' File",
                       "Comma Separated Value (*.csv)|*.csv", ".csv"};
constexpr Kind kPutCOV{"PutCOVDialog", "Read From Coverage File", "Coverage File (*.cov)|*.cov", ".cov"};
constexpr Kind kPutLWC{"PutLWCDialog", "Read From Line Weight and Color File",
                       "Line Weight and Color File (*.lwc)|*.lwc", ".lwc"};
constexpr Kind kPutTXT{"PutTXTDialog", "Read Text From File:", "Text File (*.txt)|*.txt", ".txt"};
constexpr Kind kPutMDB{"PutMDBDialog", "Read From MSD Database File:", "MDB File (*.mdb)|*.mdb", ".mdb"};
constexpr Kind kPutGEO{"PutGEODialog", "Get GEO Polygon File:", "GEO File (*.geo)|*.geo", ".geo"};
// The polygon tool reads back both files the program writes of a polygon.
constexpr Kind kPutPolygon{"PutPolygonDialog", "Get Polygon File:",
                           "Polygon File (*.geo;*.kml)|*.geo;*.kml|GEO File (*.geo)|*.geo|"
                           "Keyhole Markup Language (*.kml)|*.kml",
                           ".geo"};

// Built by hand because MainKey would put "frmMain/" in front.
const QString kPathLossKey = QStringLiteral("modMapping/GetPathLossDialog");

QString Remembered(const QString& key)
{
    return QString::fromStdString(modUtilForm::GetMRUFolder(key.toStdString()));
}

void Remember(const QString& key, const QString& path)
{
    // Only the folder is kept: "/jobs/a/site.csv" stores "/jobs/a".
    modUtilForm::SaveMRUFolder(key.toStdString(), FolderPart(path).toStdString());
}

// The default extension added to a typed name that has none: the toolkit's
// dialog does this itself; a scripted or other service may not.
QString WithExtension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty())
        return path;
    // Only the last part of the path is looked at, so a point in a folder's name does not count as
    // an extension: "/jobs.old/site" with ".csv" becomes "/jobs.old/site.csv".
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1Char('.')) ? path : path + extension;
}

// Shared by save and open questions. The proposed file name is left empty here, and callers that
// want one set it afterwards.
FileDialogOptions Options(const Kind& k, const QString& startFolder, const QString& title = QString())
{
    FileDialogOptions o;
    o.title = title.isEmpty() ? QString::fromLatin1(k.title) : title;
    o.defaultSuffix = QString::fromLatin1(k.extension);
    o.initialFolder = startFolder;
    o.filter = QString::fromLatin1(k.filter);
    o.confirmOverwrite = true;
    o.parent = modUtilForm::MainWindow();
    return o;
}

// Call it from a catch block with the current exception. The flag is local, so switching it off
// for one error has no effect on the next; the location reads like "frmMain:GetCSVDialog:0".
void Trap(const char* name, const std::exception_ptr& e)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + name + ":0", show, e);
}

QString AskSave(const Kind& k, const FileDialogOptions& o)
{
    // No answer and an empty answer both mean that the user cancelled.
    const auto chosen = CurrentDialogService().GetSaveFileName(o);
    if (!chosen || chosen->isEmpty())
        return QString();
    const QString path = WithExtension(*chosen, QString::fromLatin1(k.extension));
    // Failing to remember the folder must not cost the user the choice just made: the error is
    // trapped and the path still returned.
    try {
        Remember(MainKey(k.name), path);
    } catch (...) {
        Trap(k.name, std::current_exception());
    }
    return path;
}

// The chosen path is returned as it is: an extension added here could name a file that does not
// exist.
QString AskOpen(const Kind& k, const FileDialogOptions& o)
{
    const auto chosen = CurrentDialogService().GetOpenFileName(o);
    if (!chosen || chosen->isEmpty())
        return QString();
    try {
        Remember(MainKey(k.name), *chosen);
    } catch (...) {
        Trap(k.name, std::current_exception());
    }
    return *chosen;
}

// The job folder stands in for a start folder that is not known or no
// longer exists: the drawing layer's files (polygons, markers, labels, lines)
// belong with the user's jobs, not wherever the program happened to start.
QString OrJobFolder(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    // Without a job folder the argument goes back unchanged, even if it is empty or gone, so
    // callers must be ready for that.
    return Globals().gJobDIR.isEmpty() ? folder : Globals().gJobDIR;
}

// Where a save question starts: the folder remembered for its kind, else
// (nothing remembered, or that folder gone) the open job's folder, the Jobs
// folder without a job, as Print and Save start; never wherever the program
// happened to be started from.
QString SaveStart(const QString& remembered)
{
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    // Unlike OrJobFolder, this prefers the folder of the open job itself: with the job
    // "/jobs/a/site.job" it gives "/jobs/a", whatever the Jobs folder is.
    if (!Globals().gJobFilePath.isEmpty())
        return QFileInfo(Globals().gJobFilePath).absolutePath();
    return Globals().gJobDIR.isEmpty() ? remembered : Globals().gJobDIR;
}

// A folder given to a question as it stands: a folder, or a file whose
// folder is there.
bool StandsAsGiven(const QString& given)
{
    const QFileInfo f(given);
    // "/jobs/new.csv" stands when "/jobs" exists, though the file itself need not. A bare
    // "new.csv" has "." as its folder and is turned down, since that would mean the current
    // directory.
    return !given.isEmpty() && (f.isDir() || (f.dir().exists() && !f.fileName().isEmpty() && f.dir().path() != QStringLiteral(".")));
}

// The name a save question proposes: the open job's, with the kind's
// extension ("" without a job).
QString JobNamed(const QString& extension)
{
    if (Globals().gJobFilePath.isEmpty())
        return QString();
    // Only the last extension is dropped: the job "/jobs/site.v2.job" with ".csv" proposes
    // "site.v2.csv".
    return QFileInfo(Globals().gJobFilePath).completeBaseName() + extension;
}

// A save question starting in the remembered folder, else the job's (see
// SaveStart), proposing the job's name.
QString SaveRemembered(const Kind& k, const QString& title = QString())
{
    FileDialogOptions o;
    // Only the preparation is guarded. If it fails, the error is trapped and the caller sees the
    // same empty string as for a cancel, with no question shown.
    try {
        o = Options(k, SaveStart(Remembered(MainKey(k.name))), title);
        o.fileName = JobNamed(QString::fromLatin1(k.extension));
    } catch (...) {
        Trap(k.name, std::current_exception());
        return QString();
    }
    return AskSave(k, o);
}

// An open question starting in the remembered folder, or the job folder when
// jobFallback is set and nothing is remembered or that folder is gone.
QString OpenRemembered(const Kind& k, bool jobFallback)
{
    FileDialogOptions o;
    try {
        // Without jobFallback the remembered folder is used unchecked, even when it is empty.
        QString start = Remembered(MainKey(k.name));
        if (jobFallback)
            start = OrJobFolder(start);
        o = Options(k, start);
    } catch (...) {
        Trap(k.name, std::current_exception());
        return QString();
    }
    return AskOpen(k, o);
}

// PutTXTDialog's rule: the argument, else the remembered folder, else (or
// when that folder is gone) the job folder; the current directory when there
// is no job folder either.
QString OpenStart(const Kind& k, const QString& startFolder, bool jobFallback = true)
{
    // A folder passed by the caller wins and is not checked for existence.
    if (!startFolder.isEmpty())
        return startFolder;
    QString start = Remembered(MainKey(k.name));
    if (jobFallback)
        start = OrJobFolder(start);
    return start.isEmpty() ? QDir::currentPath() : start;
}

bool IsXfr(const QString& path)
{
    // Upper-cased first, so "site.xfr" and "SITE.XFR" both pass.
    return QFileInfo(path).fileName().toUpper().endsWith(QStringLiteral(".XFR"));
}

}  // namespace

QString MainKey(const char* wrapperName) { return QStringLiteral("frmMain/") + QString::fromLatin1(wrapperName); }

QString FolderPart(const QString& path)
{
    // "/jobs/site.csv" gives "/jobs"; a bare "site.csv" gives an empty string. Only "/" separates
    // here, the form Qt uses in its paths.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut);
}

// These wrappers differ only in their Kind; the start folder, the proposed name and the
// remembering all come from SaveRemembered.
QString GetBMPDialog() { return SaveRemembered(kBMP); }
QString GetMDBDialog() { return SaveRemembered(kMDB); }
QString GetCSVDialog() { return SaveRemembered(kCSV); }
QString GetKMLDialog() { return SaveRemembered(kKML); }
QString GetLWCDialog() { return SaveRemembered(kLWC); }
QString GetMLFDialog() { return SaveRemembered(kMLF); }
QString GetCOVDialog() { return SaveRemembered(kCOV); }
QString GetTXTDialog(const QString& title) { return SaveRemembered(kTXT, title); }

QString GetMLineFDialog()
{
    FileDialogOptions o;
    try {
        // Starts in the Jobs folder each time, without looking at a remembered folder or at where
        // the open job lies.
        o = Options(kMLineF, Globals().gJobDIR);
        o.fileName = JobNamed(QString::fromLatin1(kMLineF.extension));
    } catch (...) {
        Trap(kMLineF.name, std::current_exception());
        return QString();
    }
    return AskSave(kMLineF, o);
}

QString GetGEODialog(const QString& proposed)
{
    FileDialogOptions o;
    try {
        QString folder;
        QString name;
        if (!proposed.isEmpty()) {
            // "/jobs/a.geo" splits into "/jobs" and "a.geo". For a bare "a.geo" no slash is found
            // (-1), so the name starts at 0 and is whole, and the empty folder is replaced by the
            // Jobs folder below.
            folder = FolderPart(proposed);
            name = proposed.mid(proposed.lastIndexOf(QLatin1Char('/')) + 1);
        } else {
            // Without a proposal the name stays empty: this question does not suggest the job's
            // name as SaveRemembered does.
            folder = Remembered(MainKey(kGEO.name));
        }
        if (folder.isEmpty())
            folder = Globals().gJobDIR;
        o = Options(kGEO, folder);
        o.fileName = name;
    } catch (...) {
        Trap(kGEO.name, std::current_exception());
        return QString();
    }
    return AskSave(kGEO, o);
}

// All five fall back on the Jobs folder when the remembered one is missing.
QString PutMLineFDialog() { return OpenRemembered(kPutMLineF, true); }
QString PutMLFDialog() { return OpenRemembered(kPutMLF, true); }
QString PutCSVDialog() { return OpenRemembered(kPutCSV, true); }
QString PutCOVDialog() { return OpenRemembered(kPutCOV, true); }
QString PutLWCDialog() { return OpenRemembered(kPutLWC, true); }

QString PutTXTDialog(const QString& startFolder, const QString& title)
{
    FileDialogOptions o;
    try {
        o = Options(kPutTXT, OpenStart(kPutTXT, startFolder), title);
    } catch (...) {
        Trap(kPutTXT.name, std::current_exception());
        return QString();
    }
    return AskOpen(kPutTXT, o);
}

QString PutMDBDialog(const QString& startFolder, const QString& title)
{
    FileDialogOptions o;
    try {
        // The false turns the job folder off: a database question starts in the given folder, else
        // the remembered one, else the current directory.
        o = Options(kPutMDB, OpenStart(kPutMDB, startFolder, false), title);
    } catch (...) {
        Trap(kPutMDB.name, std::current_exception());
        return QString();
    }
    return AskOpen(kPutMDB, o);
}

// The title comes before the folder, the other way round from PutTXTDialog and PutMDBDialog. Both
// are strings, so the compiler does not notice a swap.
QString PutGEODialog(const QString& title, const QString& startFolder)
{
    FileDialogOptions o;
    try {
        o = Options(kPutGEO, OpenStart(kPutGEO, startFolder), title);
    } catch (...) {
        Trap(kPutGEO.name, std::current_exception());
        return QString();
    }
    return AskOpen(kPutGEO, o);
}

QString PutPolygonDialog(const QString& title, const QString& startFolder)
{
    FileDialogOptions o;
    try {
        // The first filter pair shows .geo and .kml files together; the default extension is .geo.
        o = Options(kPutPolygon, OpenStart(kPutPolygon, startFolder), title);
    } catch (...) {
        Trap(kPutPolygon.name, std::current_exception());
        return QString();
    }
    return AskOpen(kPutPolygon, o);
}

QStringList GetXFRDialog(const QString& mode)
{
    static constexpr const char* kName = "GetXFRDialog";
    const QString key = MainKey(kName);
    // Exactly "Open" asks for files to read; any other text, "open" included, asks where to save.
    const bool open = mode == QStringLiteral("Open");
    // Built here because the title depends on the mode. The name is the same both ways, so saving
    // and reading share one remembered folder.
    const Kind k{kName, open ? "Get From Data Transfer File" : "Save to Data Transfer File",
                 "Data Transfer File (*.xfr)|*.xfr", ".xfr"};
    FileDialogOptions o;
    try {
        // Saved and read where the job's other files are, or where the
        // user last chose for them.
        o = Options(k, open ? OrJobFolder(Remembered(key)) : SaveStart(Remembered(key)));
        if (!open)
            o.fileName = JobNamed(QString::fromLatin1(k.extension));
    } catch (...) {
        Trap(kName, std::current_exception());
        return {};
    }
    // A save gives a list of one path, or an empty one after a cancel.
    if (!open) {
        const QString path = AskSave(k, o);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    const auto chosen = CurrentDialogService().GetOpenFileNames(o);
    if (!chosen || chosen->isEmpty())
        return {};
    QStringList result;
    try {
        // Remembered before the names are tested, so the folder is kept even when the file picked
        // turns out not to be an .xfr file.
        Remember(key, chosen->front());
        if (chosen->size() == 1) {
            if (IsXfr(chosen->front()))
                result << chosen->front();
        } else {
            // With several files each keeps its place, and a wrong one becomes an empty string:
            // "a.xfr" and "b.txt" give "a.xfr" and "". A single wrong file gives an empty list
            // instead, so callers must handle both.
            for (const QString& p : *chosen)
                result << (IsXfr(p) ? p : QString());
        }
    } catch (...) {
        Trap(kName, std::current_exception());
        return {};
    }
    return result;
}

QString GetPathLossDialog(const QString& defaultFile, bool multiSelect)
{
    const Kind k{"GetPathLossDialog", "Specify Propagation File", "Zorvane Propagation File (*.qvprop)|*.qvprop",
                 ".qvprop"};
    FileDialogOptions o;
    try {
        QString start = Remembered(kPathLossKey);
        // Propagation files fall back on the coverage folder, not on the job's.
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = Globals().CoverageFolder;
        o = Options(k, start);
        // Only the name of the default file is proposed; its folder is ignored in favour of the
        // start folder.
        o.fileName = QFileInfo(defaultFile).fileName();
    } catch (...) {
        bool show = true;
        // Called directly because Trap would log the location under "frmMain:".
        modErrorTrap::ErrTrap("modMapping:GetPathLossDialog:0", show, std::current_exception());
        return QString();
    }
    QStringList files;
    if (multiSelect) {
        const auto chosen = CurrentDialogService().GetOpenFileNames(o);
        if (chosen)
            files = *chosen;
    } else {
        const auto chosen = CurrentDialogService().GetOpenFileName(o);
        if (chosen && !chosen->isEmpty())
            files << *chosen;
    }
    if (files.isEmpty())
        return QString();
    const QString folder = FolderPart(files.front());
    modUtilForm::SaveMRUFolder(kPathLossKey.toStdString(), folder.toStdString());
    // One file comes back as its full path, with no NUL in it; that is how a caller tells it from
    // the joined form below.
    if (files.size() == 1)
        return files.front();
    // Several files come back as the folder and then the bare names, parted by NUL characters:
    // "/p/a.qvprop" and "/p/b.qvprop" give "/p", "a.qvprop", "b.qvprop". The folder is taken from
    // the first file, so this holds only for files of one folder.
    QStringList parts{folder};
    for (const QString& f : files)
        parts << QFileInfo(f).fileName();
    return parts.join(QChar(0));
}

namespace {

// The save question of GetSaveToDialog and GetSaveToDialogAt, its start
// folder and name already chosen.
QString AskSaveTo(FileDialogOptions prepared)
{
    static constexpr const char* kName = "GetSaveToDialog";
    const auto chosen = CurrentDialogService().GetSaveFileName(prepared);
    if (!chosen || chosen->isEmpty())
        return QString();
    QString ext = prepared.defaultSuffix;
    // Prepared options may give the suffix as "csv" or ".csv"; WithExtension simply appends, so
    // the point has to be there.
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    const QString path = WithExtension(*chosen, ext);
    try {
        // Both callers remember under this one key, whatever type of file was saved.
        Remember(MainKey(kName), path);
    } catch (...) {
        Trap(kName, std::current_exception());
    }
    return path;
}

}  // namespace

QString GetSaveToDialog(FileDialogOptions prepared)
{
    try {
        // The start folder and name in the prepared options are overwritten; a caller that wants
        // its own kept uses GetSaveToDialogAt.
        prepared.initialFolder = SaveStart(Remembered(MainKey("GetSaveToDialog")));
        prepared.fileName = JobNamed(prepared.defaultSuffix);
        if (!prepared.parent)
            prepared.parent = modUtilForm::MainWindow();
    } catch (...) {
        // A failure while preparing gives the same empty answer as a cancel, and no question is
        // shown.
        return QString();
    }
    return AskSaveTo(std::move(prepared));
}

QString GetSaveToDialogAt(FileDialogOptions prepared)
{
    // The main window is filled in only when the caller named no parent.
    if (!prepared.parent)
        prepared.parent = modUtilForm::MainWindow();
    return AskSaveTo(std::move(prepared));
}

QString GetReadFromDialog(FileDialogOptions prepared)
{
    // A name left in the options from an earlier question is dropped, so an open question proposes
    // none.
    prepared.fileName.clear();
    const auto chosen = CurrentDialogService().GetOpenFileName(prepared);
    return chosen ? *chosen : QString();
}

// Hands the start rule to SetFileQuestionStart. The function captures nothing and reads Globals
// when it is called, so a job opened later is taken into account.
void StartEveryFileQuestionInTheJobsFolder()
{
    SetFileQuestionStart([](FileDialogOptions& o, bool save) {
        // A start folder that stands is left alone. Otherwise the empty argument makes SaveStart
        // skip the remembered folder and go straight to the open job's folder, then the Jobs
        // folder.
        if (!StandsAsGiven(o.initialFolder))
            o.initialFolder = SaveStart(QString());
        // Only a save question without a name gets one. The point is put before the suffix first,
        // since JobNamed just appends: "kml" and the job "site.job" give "site.kml". Without an
        // open job the name stays empty.
        if (save && o.fileName.isEmpty()) {
            QString extension = o.defaultSuffix;
            if (!extension.isEmpty() && !extension.startsWith(QLatin1Char('.')))
                extension.prepend(QLatin1Char('.'));
            o.fileName = JobNamed(extension);
        }
    });
}

}  // namespace modFileDialogs
