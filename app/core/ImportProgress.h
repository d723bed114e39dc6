#pragma once
// The progress of a long import (polygons, markers, labels, shapes): once an
// import has run for a second a window shows how far it is and offers
// Cancel; before that, and between its steps, the program's windows go on
// repainting. The import asks Step after each step of its work; Step answers
// false once the user pressed Cancel, and the import then stops and leaves
// the job as it was (it changes the job only after its last Step).
//
// The window is the host's (a hook filled by the main program); without one
// (no display: the tools, the fuzz targets), or off the main thread, nothing
// is shown and nothing is cancelled.

#include <QString>

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>

class ImportProgressWindow {
public:
    virtual ~ImportProgressWindow() = default;
    // Per mille of the work done, and the label ("Reading placemarks...").
    virtual void Set(int perMille, const QString& label) = 0;
    // True once its Cancel was pressed.
    virtual bool CancelPressed() const = 0;
};

using ImportProgressWindowMaker = std::function<std::unique_ptr<ImportProgressWindow>(const QString& title)>;
// The host fills this with the window that shows an import's progress.
ImportProgressWindowMaker& ImportProgressWindowHook();

class ImportProgress {
public:
    // `title` names the import ("Import Polygons"); `total` counts its steps.
    ImportProgress(const QString& title, std::int64_t total);
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // `done` steps of the total are done; false once the user cancelled.
    bool Step(std::int64_t done, const QString& label = QString());
    bool Cancelled() const { return cancelled_; }
    // Closes the window (the import goes on to change the job).
    void Finish();

    // How long an import runs before its window shows: a second, and 0 in
    // the tests that press Cancel.
    static int& ShowAfterMs();

private:
    void Pump();

    QString title_;
    std::int64_t total_ = 1;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;
    int lastPerMille_ = -1;
    bool cancelled_ = false;
    bool finished_ = false;
    std::unique_ptr<ImportProgressWindow> window_;
};

// The work the imports have done in the steps whose cost grows with the
// file (bytes scanned for a line number, polygons compared for a duplicate,
// rows put in a list): a check that an import's cost stays in proportion to
// its file's size counts it rather than timing it.
std::int64_t& ImportWorkCount();
