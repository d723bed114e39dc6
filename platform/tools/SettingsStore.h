// The program's settings: string values by application title, section and key,
// kept in INI files of our own, one per application title ("Common" included),
// under $XDG_CONFIG_HOME/orbalyx (default ~/.config/orbalyx).
//
// - Sections and keys are compared without regard to case; the spelling first
//   written is the one kept in the file.
// - Every write goes to disk at once, whole, by temporary file and rename, under
//   an advisory lock so two processes never lose each other's keys.
// - Reads notice when the file changed on disk (another process wrote it) and
//   re-read it, so the path-loss server sees a request the moment it is saved.
// Values are text; callers convert. Booleans are written "True"/"False", numbers
// as their decimal text with a point.
//
// Saving hundreds of keys at once (the column tables at shutdown) goes through a
// Batch: the writes collect in memory and reach the file in one atomic write at
// Commit(); reads in this process see them at once.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class SettingsStore {
public:
    // Files in the default folder ($XDG_CONFIG_HOME/orbalyx).
    SettingsStore();
    // Files in the given folder (tests, a private configuration).
    explicit SettingsStore(const QString& folder);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The program-wide store over the default folder.
    static SettingsStore& instance();
    static QString defaultFolder();

    const QString& folder() const { return folder_; }
    // The INI file of an application title.
    QString filePath(const QString& app) const;

    // The stored text, or the default when nothing is stored. An empty
    // application, section and key give the per-user data folder (the parent
    // of the components' own data folders).
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& def = QString()) const;
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const char* def) const;
    QString GetSetting(const QString& app, const QString& section, const QString& key, int def) const;
    QString GetSetting(const QString& app, const QString& section, const QString& key, qint64 def) const;
    QString GetSetting(const QString& app, const QString& section, const QString& key, double def) const;
    QString GetSetting(const QString& app, const QString& section, const QString& key, bool def) const;
    // Other whole-number types (long, unsigned, short) as their decimal text.
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> &&
                 !std::is_same_v<T, qint64> && !std::is_same_v<T, char>)
    QString GetSetting(const QString& app, const QString& section, const QString& key, T def) const
    {
        return GetSetting(app, section, key, QString::number(def));
    }
    bool HasSetting(const QString& app, const QString& section, const QString& key) const;

    void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
    void SaveSetting(const QString& app, const QString& section, const QString& key, const char* value);
    void SaveSetting(const QString& app, const QString& section, const QString& key, int value);
    void SaveSetting(const QString& app, const QString& section, const QString& key, qint64 value);
    void SaveSetting(const QString& app, const QString& section, const QString& key, double value);
    void SaveSetting(const QString& app, const QString& section, const QString& key, bool value);

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> &&
                 !std::is_same_v<T, qint64> && !std::is_same_v<T, char>)
    void SaveSetting(const QString& app, const QString& section, const QString& key, T value)
    {
        SaveSetting(app, section, key, QString::number(value));
    }

    // Removing what is not there is no error.
    void DeleteSetting(const QString& app, const QString& section, const QString& key);
    void DeleteSection(const QString& app, const QString& section);

    // Names as first written, in file order.
    QStringList GetSections(const QString& app) const;
    QStringList GetKeys(const QString& app, const QString& section) const;

    // Text conversions the callers share: "True"/"False" (any case) or a number
    // (non-zero is true); anything else gives def.
    static bool ToBool(const QString& text, bool def = false);
    static QString FromBool(bool value);
    static QString FromDouble(double value);

    // Steps of section and key look-up made so far by every store of the
    // process (a hash probe, one name compared, one name indexed): the tests
    // compare the count for a file with that for a file four times as long.
    static std::uint64_t NameSteps();

    // A settings file that is not readable text (NUL bytes, not UTF-8) is
    // moved aside to "<file>.bad" and read as empty, so the program goes on
    // with its defaults; the handler is told the file's path and where it went
    // (by default a warning on standard error).
    using DamagedFileHandler = std::function<void(const QString& path, const QString& movedTo)>;
    static void SetDamagedFileHandler(DamagedFileHandler handler);

    // What the store does when a settings file cannot be written (a read-only
    // settings folder, a full disk). By default the write throws FileError.
    // With a handler set, the store keeps that write and every later one in
    // memory for the rest of the run (reads see them; the files are left as
    // they are), no write throws for it, and the handler is told once, with
    // the folder and the reason. A program can then run on what it can read
    // and say once that its settings are not being kept.
    using UnwritableHandler = std::function<void(const QString& folder, const QString& reason)>;
    void KeepWritesInMemoryWhenUnwritable(UnwritableHandler handler);
    // True once a write has failed with a handler set.
    bool WritesKeptInMemory() const;

    // Collects the store's writes until Commit() (nested batches commit with
    // the outermost). Commit() throws FileError when a file cannot be written.
    // Destroyed uncommitted (an exception on the way), the collected writes are
    // still attempted, and a failure is logged as a warning.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void Commit();

    private:
        SettingsStore& store_;
        bool open_ = true;
    };

private:
    struct AppFile;
    struct Op {
        enum Kind { Set, DeleteKey, DeleteSection } kind;
        QString section, key, value;
    };
    AppFile& fileOf(const QString& app) const;
    void refresh(AppFile& f) const;
    void modify(const QString& app, Op op);
    void writeLocked(AppFile& f);
    void flushBatch();
    // Under the mutex: a write failed; true when the store may go on in
    // memory (a handler is set), and the reason is to be told (first time).
    bool goOnInMemory(const char* reason, QString& toTell);
    void tellUnwritable(const QString& reason);

    QString folder_;
    mutable std::mutex mutex_;
    mutable std::map<QString, std::unique_ptr<AppFile>> files_;  // by lower-case title
    int batchDepth_ = 0;
    UnwritableHandler unwritable_;
    bool memoryOnly_ = false;
};
