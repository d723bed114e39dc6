// HTTP downloads over libcurl: station database archives and the update
// server's listing pages.
//
// A download is written to a temporary file beside the target and renamed into
// place only when it is complete: HTTP status 2xx, at least one byte, no
// transfer error. Anything else (an error page such as a 404, a refused or
// timed-out connection) leaves no file at the target and any older file there
// untouched. Connections go direct (no proxy) with connect and whole-transfer
// time-outs, so an unreachable server never holds the program up for long.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

struct DownloadOptions {
    int connectTimeoutSec = 10;
    int totalTimeoutSec = 300;
    qint64 maxBytes = 0;        // 0: no limit
    bool noCache = false;       // ask caches along the way for a fresh copy
    // Set from another thread to abandon the transfer (checked at least once a
    // second); the outcome is then a failure with the error "cancelled".
    const std::atomic<bool>* cancel = nullptr;
};

struct DownloadResult {
    bool ok = false;
    long httpStatus = 0;        // 0 when no answer came
    bool connected = false;     // false: the server could not be reached at all
    QString error;              // libcurl's or our own reason when not ok
};

// Fetches the address into the file. True when a non-empty body with a 2xx
// status was received and is now whole at `filePath`. When libcurl cannot be
// set up at all it shows "Error opening Internet connection". The progress
// flag has no visible effect.
bool DownloadURLToFile(const QString& url, const QString& filePath, bool progress = false);
// The same with explicit options and the details of the outcome.
DownloadResult DownloadToFile(const QString& url, const QString& filePath, const DownloadOptions& options);
// Fetches into memory (listing pages); nullopt unless the status is 2xx.
std::optional<QByteArray> DownloadToMemory(const QString& url, const DownloadOptions& options,
                                           DownloadResult* result = nullptr);

// The agent name the program sends: "Orbalyx/<version>".
QString UserAgent();
