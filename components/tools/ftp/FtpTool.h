#pragma once
// FtpTool: lists a remote folder and fetches or sends single files over FTP,
// in-process through libcurl (no script file, shell or child process).
//
// The password is held in memory only; with no user name the login is
// anonymous, with the address of "FTP"/"AnonymousPassword" (default
// "guest@example.com") as its password. Every transfer is bounded by Timeout
// seconds; a listing that times out is tried three times in all. Status is
// FTP_STATUS_ERROR after any failure or time-out, FTP_STATUS_READY after a
// success.

#include <QString>

#include <vector>

struct udtFileInfo {
    QString Name, Date, Size, Permission;
};

enum FTP_MODE { FTP_MODE_ASCII = 0, FTP_MODE_BINARY = 1 };
enum FTP_STATUS { FTP_STATUS_READY = 0, FTP_STATUS_BUSY = 1, FTP_STATUS_ERROR = 2 };

class FtpTool {
public:
    QString msHost;       // host name or address, optionally host:port
    QString msDirectory;  // remote folder, "/"-separated
    QString msUsername;
    QString msPassword;
    FTP_MODE mfmMode = FTP_MODE_BINARY;
    int Timeout = 30;  // seconds per transfer

    FTP_STATUS Status() const { return status_; }
    const QString& LastError() const { return lastError_; }

    // Moves into a subfolder, or up one level with "..".
    void Directory(const QString& folder);

    // Lists msDirectory: records 1..fileCount of FileInfo (record 0 unused;
    // an array too short grows to fileCount + 1).
    void GetData(std::vector<udtFileInfo>& FileInfo, int& fileCount);
    // Fetches a file of msDirectory into a local path (whole or not at all).
    void GetFile(const QString& remoteName, const QString& localPath);
    // Sends a local file into msDirectory.
    void PutFile(const QString& localPath, const QString& remoteName);

    // --- the listing's parse (pure) ---------------------------------------------
    // Tokens of one listing line: blanks, CR and LF separate (a tab does not);
    // at most 20 tokens.
    static std::vector<QString> LSplit(const QString& line);
    // Records of a LIST body in the Unix "ls -l" form: permission (token 1),
    // size (5), date (6 7 8 joined by single blanks) and name (9).
    static std::vector<udtFileInfo> ParseListing(const QString& body);

private:
    QString Url(const QString& name) const;
    bool Transfer(const QString& url, QByteArray* download, const QByteArray* upload, bool listing);

    FTP_STATUS status_ = FTP_STATUS_READY;
    QString lastError_;
};
