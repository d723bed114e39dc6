#include "platform/tools/SettingsStore.h"

#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// File layout (UTF-8):
//   ; Orbalyx settings: <application title>
//   [Section]
//   Key=Value
// In values, "\" "\n" and "\r" are written as \\ \n \r; in section and key names
// also = [ ] ; # are escaped by a backslash. Lines starting ";" or "#" are
// comments. Everything after the first unescaped "=" is the value, blanks
// included.

namespace {

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Steps of name look-up and upkeep, for the growth guards of the tests.
std::atomic<std::uint64_t> gNameSteps{0};

// Items with a name, kept in file order and found by name without regard to
// case. A long list is found through a hash of the case-folded names, so
// reading a file of n sections and keys costs O(n): a settings file may hold
// tens of thousands of keys. A short list (the keys of most sections) is
// searched in turn: a hash for each of many small sections would cost more
// in allocations than it saves.
template <class T>
class NamedList {
public:
    T* find(const QString& name)
    {
        if (indexed_)
            return at(index_.constFind(name.toCaseFolded()));
        for (T& item : items_) {
            gNameSteps.fetch_add(1, std::memory_order_relaxed);
            if (same(item.name, name))
                return &item;
        }
        return nullptr;
    }
    const T* find(const QString& name) const { return const_cast<NamedList*>(this)->find(name); }
    // The item of that name, appended as make() gives it when there is none;
    // the name is folded once for both.
    template <class Make>
    T& findOrAdd(const QString& name, Make make)
    {
        if (!indexed_) {
            if (T* item = find(name))
                return *item;
            return push_back(make());
        }
        QString folded = name.toCaseFolded();
        if (T* item = at(index_.constFind(folded)))
            return *item;
        items_.push_back(make());
        gNameSteps.fetch_add(1, std::memory_order_relaxed);
        index_.insert(std::move(folded), items_.size() - 1);
        return items_.back();
    }
    // Appends an item whose name is not in the list yet.
    T& push_back(T item)
    {
        items_.push_back(std::move(item));
        if (indexed_) {
            gNameSteps.fetch_add(1, std::memory_order_relaxed);
            index_.insert(items_.back().name.toCaseFolded(), items_.size() - 1);
        } else if (items_.size() >= kIndexFrom) {
            reindex();
        }
        return items_.back();
    }
    // Removes the item of that name; false when there is none.
    bool erase(const QString& name)
    {
        const T* item = find(name);
        if (!item)
            return false;
        const std::size_t gone = static_cast<std::size_t>(item - items_.data());
        if (indexed_) {
            // The names stay folded in the hash: only the places after the
            // removed item move down by one.
            index_.remove(items_[gone].name.toCaseFolded());
            for (auto it = index_.begin(); it != index_.end(); ++it) {
                gNameSteps.fetch_add(1, std::memory_order_relaxed);
                if (it.value() > gone)
                    --it.value();
            }
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(gone));
        return true;
    }
    void clear()
    {
        items_.clear();
        index_.clear();
        indexed_ = false;
    }
    // Room for n items, so a long file is read without moving what it read.
    void reserve(std::size_t n)
    {
        items_.reserve(n);
        if (n >= kIndexFrom) {
            index_.reserve(static_cast<qsizetype>(n));
            indexed_ = true;
        }
    }
    bool empty() const { return items_.empty(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    static constexpr std::size_t kIndexFrom = 16;
    using Index = QHash<QString, std::size_t>;

    T* at(Index::const_iterator it)
    {
        gNameSteps.fetch_add(1, std::memory_order_relaxed);
        return it == index_.cend() ? nullptr : &items_[it.value()];
    }

    void reindex()
    {
        index_.clear();
        index_.reserve(static_cast<qsizetype>(items_.size()));
        for (std::size_t i = 0; i < items_.size(); ++i) {
            gNameSteps.fetch_add(1, std::memory_order_relaxed);
            index_.insert(items_[i].name.toCaseFolded(), i);
        }
        indexed_ = true;
    }

    std::vector<T> items_;
    Index index_;
    bool indexed_ = false;
};

struct Entry {
    QString name;
    QString value;
};

struct Section {
    QString name;
    NamedList<Entry> keys;
};

QString escape(const QString& text, bool name)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '=': case '[': case ']': case ';': case '#':
            if (name)
                out += QLatin1Char('\\');
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            QChar n = text[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return out;
}

// Position of the first "=" not escaped by a backslash, -1 when none.
qsizetype findSeparator(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\'))
            ++i;
        else if (line[i] == QLatin1Char('='))
            return i;
    }
    return -1;
}

QString safeFileName(const QString& app)
{
    QString name;
    for (QChar c : app)
        name += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                 c == QLatin1Char('_') || c == QLatin1Char(' '))
                    ? c
                    : QLatin1Char('_');
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    // A file name holds 255 bytes, and the atomic write's temporary name adds to it: a long
    // title keeps its beginning and a hash of the whole (folded as titles are compared), so
    // two long titles still get two files.
    constexpr qsizetype kMaxNameBytes = 120;
    if (name.toUtf8().size() > kMaxNameBytes) {
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
        for (const char b : app.toLower().toUtf8()) {
            hash ^= static_cast<unsigned char>(b);
            hash *= 1099511628211ull;
        }
        QString head;
        for (QChar c : name) {
            if ((head + c).toUtf8().size() > 80)
                break;
            head += c;
        }
        name = head + QLatin1Char('~') + QString::number(hash, 16);
    }
    return name + QStringLiteral(".ini");
}

// Text a person or this program wrote: no NUL byte and valid UTF-8.
bool isText(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);   // decoding happens on conversion
    return !decoder.hasError();
}

SettingsStore::DamagedFileHandler& damagedFileHandler()
{
    static SettingsStore::DamagedFileHandler h;
    return h;
}

// Moves a damaged file aside (replacing an older ".bad") and reports it.
void setAside(const QString& path)
{
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    const bool moved = QFile::rename(path, bad);
    const QString where = moved ? bad : QString();
    if (damagedFileHandler())
        damagedFileHandler()(path, where);
    else
        qWarning("Settings file %s is not readable text; %s", qPrintable(path),
                 moved ? qPrintable(QStringLiteral("moved to ") + bad) : "it could not be moved aside");
}

}  // namespace

void SettingsStore::SetDamagedFileHandler(DamagedFileHandler handler) { damagedFileHandler() = std::move(handler); }

struct SettingsStore::AppFile {
    QString title;
    QString path;
    NamedList<Section> sections;
    // What the file looked like when last read or written; a difference means
    // another process (or another store object) replaced it.
    bool known = false;
    bool exists = false;
    bool unreadable = false;
    // What stands under the file's name when it is no plain file (a folder, a
    // pipe): never opened, as a pipe would hold the reader for good.
    QString notAFile;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    // Writes of an open batch not yet in the file; replayed after every re-read.
    std::vector<SettingsStore::Op> pending;

    bool apply(const SettingsStore::Op& op)
    {
        switch (op.kind) {
        case SettingsStore::Op::Set: {
            if (Entry* e = find(op.section, op.key)) {
                if (e->value == op.value)
                    return false;
                e->value = op.value;
                return true;
            }
            Section& s = sections.findOrAdd(op.section, [&op] { return Section{op.section, {}}; });
            s.keys.push_back(Entry{op.key, op.value});
            return true;
        }
        case SettingsStore::Op::DeleteKey: {
            Section* s = find(op.section);
            return s && s->keys.erase(op.key);
        }
        case SettingsStore::Op::DeleteSection:
            return sections.erase(op.section);
        }
        return false;
    }

    Section* find(const QString& name) { return sections.find(name); }
    Entry* find(const QString& section, const QString& key)
    {
        Section* s = find(section);
        return s ? s->keys.find(key) : nullptr;
    }

    void parse(const QByteArray& bytes)
    {
        sections.clear();
        // Every section line holds a "[": room for that many at most.
        sections.reserve(static_cast<std::size_t>(bytes.count('[')));
        Section* current = nullptr;
        const QString text = QString::fromUtf8(bytes);
        for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            QStringView t = line.trimmed();
            if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
                continue;
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
                !(t.size() >= 2 && t[t.size() - 2] == QLatin1Char('\\'))) {
                const QString name = unescape(t.mid(1, t.size() - 2));
                current = &sections.findOrAdd(name, [&name] { return Section{name, {}}; });
                continue;
            }
            const qsizetype eq = findSeparator(line);
            if (eq < 0 || !current)
                continue;  // not a setting line: ignored, as a hand edit may leave
            const QString key = unescape(line.left(eq).trimmed());
            const QString value = unescape(line.mid(eq + 1));
            // A repeated key keeps its last value.
            current->keys.findOrAdd(key, [&key] { return Entry{key, QString()}; }).value = value;
        }
    }

    QByteArray serialise() const
    {
        QString out = QStringLiteral("; Orbalyx settings: ") + escape(title, true) + QLatin1Char('\n');
        for (const Section& s : sections) {
            if (s.keys.empty())
                continue;
            out += QLatin1Char('[') + escape(s.name, true) + QStringLiteral("]\n");
            for (const Entry& e : s.keys)
                out += escape(e.name, true) + QLatin1Char('=') + escape(e.value, false) + QLatin1Char('\n');
        }
        return out.toUtf8();
    }
};

namespace {

// Exclusive advisory lock on "<file>.lock" for one read-modify-write, so that
// two processes writing different keys at once both keep their key.
class WriteLock {
public:
    explicit WriteLock(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~WriteLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

SettingsStore::SettingsStore() : SettingsStore(defaultFolder()) {}

SettingsStore::SettingsStore(const QString& folder) : folder_(QDir::cleanPath(folder)) {}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

QString SettingsStore::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/orbalyx"));
}

QString SettingsStore::filePath(const QString& app) const
{
    return folder_ + QLatin1Char('/') + safeFileName(app);
}

SettingsStore::AppFile& SettingsStore::fileOf(const QString& app) const
{
    const QString id = app.toLower();
    auto it = files_.find(id);
    if (it == files_.end()) {
        auto f = std::make_unique<AppFile>();
        f->title = app;
        f->path = filePath(app);
        it = files_.emplace(id, std::move(f)).first;
    }
    return *it->second;
}

void SettingsStore::refresh(AppFile& f) const
{
    struct stat st {};
    bool exists = ::stat(QFile::encodeName(f.path).constData(), &st) == 0;
    if (f.known && exists == f.exists &&
        (!exists || (st.st_dev == f.dev && st.st_ino == f.ino && st.st_size == f.size &&
                     st.st_mtim.tv_sec == f.mtime.tv_sec && st.st_mtim.tv_nsec == f.mtime.tv_nsec)))
        return;
    f.sections.clear();
    f.notAFile.clear();
    if (exists && !S_ISREG(st.st_mode)) {
        f.notAFile = FileTools::NotAFile(f.path);
        if (f.notAFile.isEmpty())
            f.notAFile = QStringLiteral("no plain file");
        f.unreadable = true;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        f.size = st.st_size;
        f.mtime = st.st_mtim;
    } else if (exists) {
        QFile file(f.path);
        // An unreadable file reads as empty; a write refuses to replace it.
        f.unreadable = !file.open(QIODevice::ReadOnly);
        QByteArray bytes;
        if (!f.unreadable)
            bytes = file.readAll();
        if (!f.unreadable && !isText(bytes)) {
            file.close();
            setAside(f.path);
            exists = ::stat(QFile::encodeName(f.path).constData(), &st) == 0;
            // Not moved (a read-only folder): treated as unreadable, so no
            // write replaces what the user may still want to recover.
            f.unreadable = exists;
            bytes.clear();
        }
        if (!f.unreadable)
            f.parse(bytes);
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        f.size = st.st_size;
        f.mtime = st.st_mtim;
    } else {
        f.unreadable = false;
    }
    for (const Op& op : f.pending)
        f.apply(op);
    f.exists = exists;
    f.known = true;
}

// Under the mutex: re-read what is on disk now under the inter-process lock,
// replay this process's pending writes over it, write it whole.
void SettingsStore::writeLocked(AppFile& f)
{
    FileTools::CheckFolder(folder_);
    WriteLock lock(f.path);
    f.known = false;
    refresh(f);
    if (f.unreadable && !f.notAFile.isEmpty())
        throw FileError(QStringLiteral("The settings file is ") + f.notAFile +
                            QStringLiteral(", not a file, so it is neither read nor replaced"),
                        f.path);
    if (f.unreadable)
        throw FileError(QStringLiteral("Cannot read the settings file, so it is not replaced"), f.path);
    try {
        FileTools::WriteFileAtomic(f.path, f.serialise());
    } catch (...) {
        f.known = false;  // memory no longer matches the disk
        throw;
    }
    f.pending.clear();
    // Memory holds what was just written (empty sections, which the file leaves out, are never
    // shown): only the file's stamp is new. Other writers wait for the lock, so the stamp is ours;
    // reading the file back would double the work of every write to a large file.
    struct stat st {};
    if (::stat(QFile::encodeName(f.path).constData(), &st) == 0) {
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        f.size = st.st_size;
        f.mtime = st.st_mtim;
        f.exists = true;
        f.unreadable = false;
        f.known = true;
    } else {
        f.known = false;
        refresh(f);
    }
}

void SettingsStore::KeepWritesInMemoryWhenUnwritable(UnwritableHandler handler)
{
    std::lock_guard<std::mutex> guard(mutex_);
    unwritable_ = std::move(handler);
}

bool SettingsStore::WritesKeptInMemory() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return memoryOnly_;
}

bool SettingsStore::goOnInMemory(const char* reason, QString& toTell)
{
    if (!unwritable_)
        return false;
    if (!memoryOnly_)
        toTell = QString::fromUtf8(reason);
    memoryOnly_ = true;
    return true;
}

void SettingsStore::tellUnwritable(const QString& reason)
{
    if (reason.isEmpty())
        return;
    UnwritableHandler handler;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        handler = unwritable_;
    }
    // Outside the lock: the handler may show a message and read settings.
    if (handler)
        handler(folder_, reason);
}

void SettingsStore::modify(const QString& app, Op op)
{
    QString toTell;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        AppFile& f = fileOf(app);
        refresh(f);
        const bool changed = f.apply(op);
        if (batchDepth_ > 0) {
            f.pending.push_back(std::move(op));
            return;
        }
        if (!changed)
            return;  // the file as just read already says so
        f.pending.push_back(std::move(op));
        // Pending writes are replayed over the file at every re-read, so in
        // memory they stay visible for the rest of the run.
        if (memoryOnly_)
            return;
        try {
            writeLocked(f);
        } catch (const std::exception& e) {
            if (!goOnInMemory(e.what(), toTell)) {
                f.pending.clear();
                f.known = false;   // the next read shows what the disk holds
                throw;
            }
        }
    }
    tellUnwritable(toTell);
}

void SettingsStore::flushBatch()
{
    QString toTell;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (memoryOnly_)
            return;
        QString firstError;
        for (auto& [id, f] : files_) {
            if (f->pending.empty() || memoryOnly_)
                continue;
            try {
                writeLocked(*f);
            } catch (const std::exception& e) {
                if (goOnInMemory(e.what(), toTell))
                    continue;
                f->pending.clear();
                if (firstError.isEmpty())
                    firstError = QString::fromUtf8(e.what());
            }
        }
        if (!firstError.isEmpty())
            throw FileError(QStringLiteral("Settings not saved (") + firstError + QLatin1Char(')'), folder_);
    }
    tellUnwritable(toTell);
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store)
{
    std::lock_guard<std::mutex> guard(store_.mutex_);
    ++store_.batchDepth_;
}

SettingsStore::Batch::~Batch()
{
    if (!open_)
        return;
    try {
        Commit();
    } catch (const std::exception& e) {
        qWarning("SettingsStore: %s", e.what());
    }
}

void SettingsStore::Batch::Commit()
{
    if (!open_)
        return;
    open_ = false;
    {
        std::lock_guard<std::mutex> guard(store_.mutex_);
        if (--store_.batchDepth_ > 0)
            return;
    }
    store_.flushBatch();
}

QString SettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                  const QString& def) const
{
    if (app.isEmpty() && section.isEmpty() && key.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        return QDir::cleanPath(base + QStringLiteral("/orbalyx"));
    }
    std::lock_guard<std::mutex> guard(mutex_);
    AppFile& f = fileOf(app);
    refresh(f);
    const Entry* e = f.find(section, key);
    return e ? e->value : def;
}

QString SettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                  const char* def) const
{
    return GetSetting(app, section, key, QString::fromUtf8(def));
}

QString SettingsStore::GetSetting(const QString& app, const QString& section, const QString& key, int def) const
{
    return GetSetting(app, section, key, QString::number(def));
}

QString SettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                  qint64 def) const
{
    return GetSetting(app, section, key, QString::number(def));
}

QString SettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                  double def) const
{
    return GetSetting(app, section, key, FromDouble(def));
}

QString SettingsStore::GetSetting(const QString& app, const QString& section, const QString& key, bool def) const
{
    return GetSetting(app, section, key, FromBool(def));
}

bool SettingsStore::HasSetting(const QString& app, const QString& section, const QString& key) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    AppFile& f = fileOf(app);
    refresh(f);
    return f.find(section, key) != nullptr;
}

void SettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key,
                                const QString& value)
{
    modify(app, Op{Op::Set, section, key, value});
}

void SettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key, const char* value)
{
    SaveSetting(app, section, key, QString::fromUtf8(value));
}

void SettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key, int value)
{
    SaveSetting(app, section, key, QString::number(value));
}

void SettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key, qint64 value)
{
    SaveSetting(app, section, key, QString::number(value));
}

void SettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key, double value)
{
    SaveSetting(app, section, key, FromDouble(value));
}

void SettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key, bool value)
{
    SaveSetting(app, section, key, FromBool(value));
}

void SettingsStore::DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    modify(app, Op{Op::DeleteKey, section, key, QString()});
}

void SettingsStore::DeleteSection(const QString& app, const QString& section)
{
    modify(app, Op{Op::DeleteSection, section, QString(), QString()});
}

QStringList SettingsStore::GetSections(const QString& app) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    AppFile& f = fileOf(app);
    refresh(f);
    QStringList out;
    for (const Section& s : f.sections)
        if (!s.keys.empty())
            out << s.name;
    return out;
}

QStringList SettingsStore::GetKeys(const QString& app, const QString& section) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    AppFile& f = fileOf(app);
    refresh(f);
    QStringList out;
    if (const Section* s = f.find(section))
        for (const Entry& e : s->keys)
            out << e.name;
    return out;
}

bool SettingsStore::ToBool(const QString& text, bool def)
{
    const QString t = text.trimmed();
    if (same(t, QStringLiteral("True")))
        return true;
    if (same(t, QStringLiteral("False")))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v != 0.0 : def;
}

std::uint64_t SettingsStore::NameSteps() { return gNameSteps.load(std::memory_order_relaxed); }

QString SettingsStore::FromBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString SettingsStore::FromDouble(double value)
{
    // Shortest text that reads back to the same value, with a point.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
