/*
 * Runs each FTP job as one blocking libcurl transfer held entirely in memory, then turns the
 * result into listing records or a local file. The public calls build an address from the current
 * folder, hand it to Transfer and translate its bool into the status, which stays BUSY while the
 * call runs. Transfer makes a fresh handle each time, so only the public settings, the status and
 * the last error text carry over between calls. A success leaves the error text as it was, so it
 * describes the latest job only when the status is ERROR.
 */
#include "components/tools/ftp/FtpTool.h"

#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/tools/FileTools.h"
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kListingTries = 3;

// libcurl may deliver a body in many pieces, so each is appended. Returning any count other than
// size * count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

struct UploadSource {
    const QByteArray* bytes;
    qsizetype pos = 0;
};

// Hands out the next slice and advances pos. With 100000 bytes and a 65536-byte buffer the calls
// return 65536, 34464 and then 0, which libcurl takes as the end of the upload.
size_t Feed(char* buffer, size_t size, size_t count, void* user)
{
    auto* src = static_cast<UploadSource*>(user);
    const qsizetype left = src->bytes->size() - src->pos;
    const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, src->bytes->constData() + src->pos, static_cast<size_t>(n));
    src->pos += n;
    return static_cast<size_t>(n);
}

QString ClientTitle()
{
    const auto app = ComponentErrTrap::ClientApp();
    return app && !app->Title.empty() ? QString::fromStdString(app->Title) : QStringLiteral("Orbalyx");
}

}  // namespace

void FtpTool::Directory(const QString& folder)
{
    QString d = msDirectory;
    // Trailing slashes go first, so that "/pub/data/" loses "data" and becomes "/pub", not
    // "/pub/data". A single part such as "pub" or "/pub" ends as the empty string. An empty folder
    // argument changes nothing.
    if (folder == QLatin1String("..")) {
        while (d.endsWith(QLatin1Char('/')))
            d.chop(1);
        const int cut = static_cast<int>(d.lastIndexOf(QLatin1Char('/')));
        d = cut >= 0 ? d.left(cut) : QString();
    } else if (!folder.isEmpty()) {
        if (!d.isEmpty() && !d.endsWith(QLatin1Char('/')))
            d += QLatin1Char('/');
        d += folder;
    }
    msDirectory = d;
}

std::vector<QString> FtpTool::LSplit(const QString& line)
{
    std::vector<QString> tokens;
    QString current;
    for (const QChar c : line) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (!current.isEmpty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
        // Tested after each character, so the rest of a long line is dropped once the twentieth
        // token is complete.
        if (tokens.size() == 20)
            return tokens;
    }
    if (!current.isEmpty() && tokens.size() < 20)
        tokens.push_back(current);
    return tokens;
}

std::vector<udtFileInfo> FtpTool::ParseListing(const QString& body)
{
    std::vector<udtFileInfo> out;
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        const std::vector<QString> t = LSplit(line);
        if (t.empty())
            continue;
        // Token numbers count from 1, and one past the end gives an empty string, so a short line
        // still yields a record with blank fields. Passing 0 would index before the first token.
        const auto at = [&t](std::size_t i) { return i <= t.size() ? t[i - 1] : QString(); };
        // The token count keeps a full entry whose first token merely begins with "total"; "total
        // 12" has two tokens and is skipped.
        if (t.size() < 9 && at(1).startsWith(QLatin1String("total")))
            continue;  // the "total n" line of a Unix listing
        udtFileInfo r;
        r.Permission = at(1);
        r.Size = at(5);
        r.Date = at(6) + QLatin1Char(' ') + at(7) + QLatin1Char(' ') + at(8);
        r.Name = at(9);
        out.push_back(r);
    }
    return out;
}

QString FtpTool::Url(const QString& name) const
{
    QString path = msDirectory;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Each path part percent-encoded: a name never becomes a command or another URL.
    QStringList parts;
    // Splitting before encoding keeps the slashes as separators: folder "pub" and name "a b.txt"
    // give "/pub/a%20b.txt". An empty name leaves the trailing slash, which makes libcurl list the
    // folder instead of fetching a file.
    for (const QString& p : (path + name).split(QLatin1Char('/')))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return QStringLiteral("ftp://") + msHost + parts.join(QLatin1Char('/'));
}

// Without an upload, download must point to a buffer, because Collect writes through it unchecked.
// With an upload, download is not used.
bool FtpTool::Transfer(const QString& url, QByteArray* download, const QByteArray* upload, bool listing)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        lastError_ = QStringLiteral("FTP: no transfer handle");
        return false;
    }
    const QByteArray u = url.toUtf8();
    QString user = msUsername, password = msPassword;
    // An empty user name also replaces whatever msPassword holds.
    if (user.isEmpty()) {
        user = QStringLiteral("anonymous");
        password = SettingsStore::instance().GetSetting(ClientTitle(), QStringLiteral("FTP"),
                                                        QStringLiteral("AnonymousPassword"),
                                                        QStringLiteral("guest@example.com"));
    }
    const QByteArray userBytes = user.toUtf8(), passBytes = password.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, u.constData());
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, passBytes.constData());
    // libcurl reads a time-out of 0 as no limit here, so anything below 1 is raised to one second.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(std::max(1, Timeout)));
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, Timeout)));
    // Keeps libcurl from using signals for time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_TRANSFERTEXT, mfmMode == FTP_MODE_ASCII ? 1L : 0L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "ftp");
    // Asks for the full listing and not bare names, since ParseListing takes its fields from the
    // columns.
    if (listing)
        curl_easy_setopt(curl.get(), CURLOPT_DIRLISTONLY, 0L);
    // libcurl keeps only the pointer to src, so it must outlive curl_easy_perform.
    UploadSource src{upload};
    if (upload) {
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, &Feed);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, &src);
        curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload->size()));
    } else {
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, download);
    }
    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        lastError_ = QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    return true;
}

void FtpTool::GetData(std::vector<udtFileInfo>& FileInfo, int& fileCount)
{
    status_ = FTP_STATUS_BUSY;
    fileCount = 0;
    QByteArray body;
    bool ok = false;
    QString url = Url(QString());
    // Any failure is retried, not just a time-out, so with Timeout at 30 the caller can be blocked
    // for about 90 seconds. Clearing body drops what a broken attempt had already received.
    for (int attempt = 0; attempt < kListingTries && !ok; ++attempt) {
        body.clear();
        ok = Transfer(url, &body, nullptr, true);
    }
    if (!ok) {
        status_ = FTP_STATUS_ERROR;
        return;
    }
    const std::vector<udtFileInfo> records = ParseListing(QString::fromUtf8(body));
    fileCount = static_cast<int>(records.size());
    // The vector grows but never shrinks, so records beyond fileCount may be left from an earlier
    // listing. After a failure fileCount is 0 and the vector is untouched.
    if (FileInfo.size() < records.size() + 1)
        FileInfo.resize(records.size() + 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        FileInfo[i + 1] = records[i];
    status_ = FTP_STATUS_READY;
}

void FtpTool::GetFile(const QString& remoteName, const QString& localPath)
{
    status_ = FTP_STATUS_BUSY;
    QByteArray body;
    // The download finishes before the local file is opened, so a failed transfer leaves an
    // existing file alone.
    if (!Transfer(Url(remoteName), &body, nullptr, false)) {
        status_ = FTP_STATUS_ERROR;
        return;
    }
    SaveFile out(localPath);
    // The order matters: commit is reached only after every byte was accepted by write.
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        lastError_ = QStringLiteral("Cannot write ") + localPath;
        status_ = FTP_STATUS_ERROR;
        return;
    }
    status_ = FTP_STATUS_READY;
}

void FtpTool::PutFile(const QString& localPath, const QString& remoteName)
{
    status_ = FTP_STATUS_BUSY;
    QFile in(localPath);
    // An unreadable local file ends the job before the server is contacted.
    if (!in.open(QIODevice::ReadOnly)) {
        lastError_ = QStringLiteral("Cannot read ") + localPath;
        status_ = FTP_STATUS_ERROR;
        return;
    }
    const QByteArray bytes = in.readAll();
    status_ = Transfer(Url(remoteName), nullptr, &bytes, false) ? FTP_STATUS_READY : FTP_STATUS_ERROR;
}
