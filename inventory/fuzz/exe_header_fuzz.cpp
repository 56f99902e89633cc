// Fuzz target of the executable header reader: any bytes as a file on drive
// C:, read as the screening reads it (both passes, imports resolved against a
// library of the same bytes that is read on demand), must end with a code and
// never read outside the file or a window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>

#include "engine/exe_header.h"
#include "engine/module_refs.h"
#include "engine/record_store.h"

namespace {

std::string drive_folder;

void write_bytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// C:\ holding FILE.EXE and A.DLL, the second of which a by-name search for
// "A" reaches through the importer's own directory.
void build_tree()
{
    ReleaseRecordStore();
    NewArenaBlock(&arenaHead, 0);
    NewRecordIndex();
    RecordRef root = currentSlot;
    FileRecord* rec = RecordFrom(root);
    rec->attrib = _A_SUBDIR | ATTRIB_ROOTDRIVE;
    std::strcpy(rec->name, "Search");
    AppendRecord(root);

    RecordRef drive = TakeRecordSlot();
    AppendRecord(drive);
    FileRecord* c = RecordFrom(drive);
    c->parent = root;
    c->attrib = _A_SUBDIR | ATTRIB_ROOTDRIVE;
    c->childCount = 2;
    std::strcpy(c->name, "C:");
    for (const char* name : {"FILE.EXE", "A.DLL"}) {
        RecordRef slot = TakeRecordSlot();
        AppendRecord(slot);
        FileRecord* file = RecordFrom(slot);
        file->parent = drive;
        file->attrib = _A_ARCH;
        file->kind = KIND_UNREAD;
        std::strcpy(file->name, name);
    }
    CloseRecordIndex();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char home_template[] = "/tmp/exe_header_fuzz.XXXXXX";
    const char* home = mkdtemp(home_template);
    if (!home)
        std::abort();
    drive_folder = std::string(home) + "/c";
    std::filesystem::create_directories(drive_folder);
    std::ofstream(std::string(home) + "/winplat.ini") << "[Drives]\nC=" << drive_folder << ",fixed\n";
    setenv("WINPLAT_HOME", home, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_bytes(drive_folder + "/FILE.EXE", data, size);
    write_bytes(drive_folder + "/A.DLL", data, size);
    build_tree();
    NewReferenceTable();
    NewMissingNameStore();
    NewSearchList();
    AddSearchEntry(0);
    ReadExeHeader(2, 0);
    if (RecordAt(2)->missingCount != 0)
        ReadExeHeader(2, 1);
    FreeModuleTables();
    ReleaseRecordStore();
    return 0;
}
