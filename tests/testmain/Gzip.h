// Bytes as one gzip member (RFC 1952, level 9), for tests and fuzz seeds of
// readers that take gzip-compressed files; the program itself only reads them.
#pragma once

#include <QByteArray>

#include <zlib.h>

namespace testutil {

inline QByteArray GzipMember(const QByteArray& plain)
{
    z_stream zs{};
    // 16 + MAX_WBITS: a gzip wrapper, not a bare zlib stream.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(plain.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

}  // namespace testutil
