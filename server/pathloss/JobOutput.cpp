#include "server/pathloss/JobOutput.h"

#include "server/pathloss/JobFaults.h"
#include "server/pathloss/Temporaries.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pathloss {
namespace fs = std::filesystem;

namespace {

// Writes all of bytes to fd: 0, or the errno of the write that failed (ENOSPC when a write
// took nothing).
int WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

void ReplaceFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // A fault names the file replaced: its temporary, named for this process, is gone with the
    // fault and found by nobody who reads the log.
    const fs::path tmp = TemporaryFor(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw NodeFault("Cannot write " + FileFault(path, errno));
    if (const int e = WriteAll(fd, bytes)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw NodeFault("Cannot write " + FileFault(path, e));
    }
    // On the disk before it replaces the file: a sync the disk refuses (an I/O error) would
    // otherwise put in place a file that is not there.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        throw NodeFault("Cannot write " + FileFault(path, e));
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        throw NodeFault("Cannot replace " + FileFault(path, e));
    }
}

void AppendRows(const fs::path& path, const std::vector<std::int16_t>& cells)
{
    std::vector<std::uint8_t> bytes(cells.size() * 2);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(cells[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw NodeFault("Cannot open " + FileFault(path, errno));
    if (const int e = WriteAll(fd, bytes)) {
        ::close(fd);
        throw NodeFault("Cannot append rows to " + FileFault(path, e));
    }
    const bool synced = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    if (!synced) throw NodeFault("Cannot flush " + FileFault(path, e));
}

}  // namespace pathloss
