// FTP folder listings as a server sends them (LIST, Unix "ls -l" form).
#include "FuzzTarget.h"

#include "components/tools/ftp/FtpTool.h"

namespace {

std::vector<QByteArray> ListingSeeds()
{
    return {"-rw-r--r-- 1 owner group 512 Jan 10 12:30 notes.txt\r\n"
            "drwxr-xr-x 2 owner group 4096 Mar 3 2024 archive\r\n",
            "total 0\r\n", "a b c d e f g h i j k l m n o p q r s t u v w x y z\n"};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"ftp_listing",
                     [](const QByteArray& b) { (void)FtpTool::ParseListing(QString::fromUtf8(b)); },
                     ListingSeeds, 5000});
