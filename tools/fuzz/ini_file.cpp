/*
 * Feeds arbitrary bytes through the ini reader into fresh settings, then looks up a directory
 * built from the result.
 */
#include "frame/ini_file.h"

#include "frame/blmapp.h"
#include "frame/directories.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    tambu::blmapp goApp;
    tambu::IniFile(QByteArrayView(data, data + size)).applyTo(goApp);
    tambu::isDirectory(tambu::DirJust(goApp.DirData, "data", goApp.RegionFraInifil));
    return 0;
}
