// The site settings file as a user's damaged or hand-edited file: the INI reader, then every
// site of its list read as the web dialogs read it.

#include "fuzzcheck.h"

#include "platform/dataprotector.h"
#include "web/inifile.h"
#include "web/sitefile.h"
#include "web/weberror.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    ORV_FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("www.ini"));
    {
        QFile file(path);
        ORV_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ORV_FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    // Any file up to the size limit reads; damage costs keys, never the load.
    orv::TIniFile ini(path);
    ORV_FUZZ_CHECK(ini.Load());

    orv::TDataProtector protector(folder.filePath(QStringLiteral("key")));
    const orv::TSiteFile sites(path, protector);
    for (const QString& name : sites.ReadSiteList()) {
        orv::TWWWSettings settings;
        try {
            sites.ReadSite(name, settings);
        } catch (const orv::TWebError&) {
            // A value that does not convert is reported to the user.
        }
    }
    orv::TWWWSettings found;
    try {
        sites.FindSiteForURL(QStringLiteral("http://www.example.com/pictures/index.html"), found);
    } catch (const orv::TWebError&) {
    }
    return 0;
}
