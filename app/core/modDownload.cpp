/*
 * Fetches web addresses with libcurl into a file or into memory. Both public routes fill a Sink
 * and pass it to one shared transfer function, which sets the options, runs the request and turns
 * the outcome into a result with an error text. Body blocks arrive through a callback that
 * enforces the size limit as they come. The file route commits its temporary only after the
 * transfer has fully succeeded, and the memory route returns no bytes unless it has.
 */
#include "app/core/modDownload.h"

#include "app/core/modGlobals.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {
void globalInit()
{
    // libcurl's global set-up must come before its other use and need not be repeated; call_once
    // also makes threads that arrive together wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Where the body goes: a file or memory, with the byte limit checked here so a
// server that sends no length still cannot fill the disk.
struct Sink {
    // Each caller sets either file or memory, and file is looked at first. A limit of 0 means no
    // limit. The sink borrows both targets, so they must outlive the transfer.
    QFile* file = nullptr;
    QByteArray* memory = nullptr;
    qint64 limit = 0;
    qint64 received = 0;
    bool failed = false;
};

// libcurl may call this many times per answer and takes any return other than the full byte count
// as a failure that ends the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Counted before the limit test, so a refused block still leaves received above limit; perform
    // uses that to tell an oversized answer from a failed disk write.
    sink->received += static_cast<qint64>(n);
    if (sink->limit > 0 && sink->received > sink->limit) {
        sink->failed = true;
        return 0;   // makes libcurl stop with a write error
    }
    if (sink->file) {
        if (sink->file->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            sink->failed = true;
            return 0;
        }
    } else if (sink->memory) {
        sink->memory->append(data, static_cast<qsizetype>(n));
    }
    return n;
}

// A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which perform reports as
// "cancelled". The flag is atomic so that another thread can set it during the transfer.
int checkCancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

DownloadResult perform(const QString& url, Sink& sink, const DownloadOptions& o)
{
    DownloadResult r;
    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        r.error = QStringLiteral("Error opening Internet connection");
        return r;
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (o.noCache) {
        headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
        // The append returns the head of the same list, so ownership is released first; otherwise
        // reset would free the list it is about to hold.
        headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    }
    const QByteArray u = url.toUtf8();
    const QByteArray agent = UserAgent().toUtf8();
    // Starts zeroed so that an empty first character later shows that libcurl wrote no message of
    // its own.
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_PROXY, "");   // direct: no proxy from the environment
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // These options exist from libcurl 7.85.0. They keep the request and its redirects to web
    // protocols, so a redirect cannot lead to a local file, for instance.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#endif
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(o.connectTimeoutSec));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(o.totalTimeoutSec));
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);   // the status is checked below
    // Lets libcurl refuse at once when the server announces too great a length; writeBody covers
    // answers without one.
    if (o.maxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    if (o.cancel) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &checkCancel);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(o.cancel));
        // Progress calls are off by default, and without this line checkCancel would never run.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    r.httpStatus = status;
    // Any HTTP status proves that the server answered, even 404. Without one, only failing to
    // connect, failing to resolve the name or timing out counts as not connected; a timeout in the
    // middle of a body after status 200 still counts as connected.
    r.connected = status != 0 || (rc != CURLE_COULDNT_CONNECT && rc != CURLE_COULDNT_RESOLVE_HOST &&
                                  rc != CURLE_OPERATION_TIMEDOUT);
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        r.error = QStringLiteral("cancelled");
        return r;
    }
    if (rc != CURLE_OK) {
        r.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        // Replaces libcurl's general write error with the real cause when the limit stopped the
        // transfer.
        if (sink.failed && sink.limit > 0 && sink.received > sink.limit)
            r.error = QStringLiteral("answer larger than allowed");
        return r;
    }
    // Needed because FAILONERROR is off: an error page arrives as a normal body with CURLE_OK. For
    // a file download that page is already in the temporary, and returning without ok keeps it
    // from being committed.
    if (status < 200 || status > 299) {
        r.error = QStringLiteral("HTTP status %1").arg(status);
        return r;
    }
    // A success status with no body counts as a failure, so an empty file never replaces a good
    // one.
    if (sink.received == 0) {
        r.error = QStringLiteral("empty answer");
        return r;
    }
    r.ok = true;
    return r;
}
} // namespace

QString UserAgent()
{
    const QString v = Globals().gProgramVersion;
    return Globals().AppTitle + QStringLiteral("/") + (v.isEmpty() ? QStringLiteral("0") : v);
}

DownloadResult DownloadToFile(const QString& url, const QString& filePath, const DownloadOptions& options)
{
    DownloadResult r;
    const QFileInfo target(filePath);
    // Creates missing parent folders first, as the temporary is opened beside the target.
    if (filePath.isEmpty() || !QDir().mkpath(target.absolutePath())) {
        r.error = QStringLiteral("no folder for ") + filePath;
        return r;
    }
    // Written through a temporary beside the target, named for this process (the final rename
    // never crosses file systems, and what a killed download left goes at the next one); given
    // up unless the whole body came.
    SaveFile part(target.absoluteFilePath());
    if (!part.open(QIODevice::WriteOnly)) {
        r.error = QStringLiteral("cannot write ") + filePath;
        return r;
    }
    Sink sink;
    sink.file = &part;
    sink.limit = options.maxBytes;
    r = perform(url, sink, options);
    if (!r.ok)
        return r;
    // rename(2) replaces an older file at the target in one step.
    if (!part.commit()) {
        // perform has already set ok, so it must be taken back when the finished file cannot be
        // put in place.
        r.ok = false;
        r.error = QStringLiteral("cannot write ") + filePath;
        return r;
    }
    return r;
}

std::optional<QByteArray> DownloadToMemory(const QString& url, const DownloadOptions& options,
                                           DownloadResult* result)
{
    QByteArray body;
    Sink sink;
    sink.memory = &body;
    sink.limit = options.maxBytes;
    const DownloadResult r = perform(url, sink, options);
    // Filled on failure too, since the caller may need the error text or whether the server was
    // reached.
    if (result)
        *result = r;
    if (!r.ok)
        return std::nullopt;
    return body;
}

bool DownloadURLToFile(const QString& url, const QString& filePath, bool progress)
{
    (void)progress;
    DownloadOptions o;
    // A setting of 30 allows 300 seconds in all; zero or less is raised to 1 and so allows 10.
    o.totalTimeoutSec = std::max(Globals().gDownloadTimeoutSec, 1) * 10;   // archives are large
    o.connectTimeoutSec = std::min(Globals().gDownloadTimeoutSec, 10);
    const DownloadResult r = DownloadToFile(url, filePath, o);
    // The text must stay identical to the one set in perform when no handle can be made. Other
    // failures show nothing here and reach the caller only as false.
    if (!r.ok && r.error == QLatin1String("Error opening Internet connection"))
        MsgBox(r.error, vbOKOnly, Globals().AppTitle);
    return r.ok;
}
