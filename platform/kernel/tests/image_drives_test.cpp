// Drives mapped to disk images and archives: the same tree seen through every
// kind of volume, and what damaged input gives.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/host.h>

#include "kernel/dos_internal.h"
#include "kernel/volume.h"
#include "tests/images/disk_images.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::ArchiveKind;
using winplat::testing::FatLayout;
using winplat::testing::FatPlaces;
using winplat::testing::ImageFile;
using winplat::testing::TempDir;
namespace wk = winplat::kernel;

// The 70000-byte file goes past what a 16-bit count can hold and spans many clusters, and its
// "end" makes the last four bytes "Lend", so a wrong last cluster shows. The empty file owns no
// data at all, and the long DLL name has to come out as a DOS alias on each volume kind.
const std::vector<ImageFile> kTree = {
    {"AUTOEXEC.BAT", "PATH=C:\\WINDOWS\n"},
    {"EMPTY.DAT", ""},
    {"WINDOWS/WIN.COM", std::string(1500, 'w')},  // three clusters of a floppy
    {"WINDOWS/SYSTEM/KRNL386.EXE", "MZ kernel"},
    {"WINDOWS/SYSTEM/Long Library Name.dll", "long name"},
    {"APPS/LEDGER/LEDGER.EXE", std::string(70000, 'L') + "end"},
};

// Everything a walk of drive D: shows: one line per entry with its attribute
// directory bit, size and contents, in the order find first/next gives them.
std::string walk(const std::string& dir)
{
    // The result is plain text, so two volumes compare with one string equality and a failure
    // prints both listings. For a directory the children follow directly after its own line, which
    // later tests use to check what lies inside it.
    std::string out;
    DOSFINDRECORD rec;
    std::string pattern = dir + "\\*.*";
    for (int rc = DosFindFirst(pattern.c_str(), _A_SUBDIR | _A_HIDDEN | _A_SYSTEM, &rec); rc == 0;
         rc = DosFindNext(&rec)) {
        std::string name = rec.name;
        // Subdirectories list themselves and their parent as entries; following "." would walk the
        // same directory again without end.
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "\\" + name;
        out += path + " " + std::to_string(rec.size) + ((rec.attrib & _A_SUBDIR) ? " dir\n" : "\n");
        if (rec.attrib & _A_SUBDIR) {
            DOSFINDRECORD saved = rec;
            out += walk(path);
            rec = saved;
            continue;
        }
        OFSTRUCT ofs;
        HFILE h = OpenFile(path.c_str(), &ofs, OF_READ);
        // A file that cannot be opened becomes a line with its DOS error code and the walk goes
        // on, so the tests with damaged images can still look at the rest of the disk.
        if (h == HFILE_ERROR) {
            out += "  open error " + std::to_string(ofs.nErrCode) + "\n";
            continue;
        }
        // Ten bytes more than the listed size are asked for, so a file that yields more data than
        // its entry says shows in the byte count. For the 70003-byte LEDGER.EXE the request is
        // 70013 and the answer should be 70003.
        std::string data(rec.size + 10, '\0');
        UINT got = _lread(h, data.data(), static_cast<UINT>(data.size()));
        // A failed read counts as no data: HFILE_ERROR cast to UINT is a huge number, and resizing
        // to it would throw instead of giving a line that differs.
        data.resize(got == static_cast<UINT>(HFILE_ERROR) ? 0 : got);
        // Reads back behind what was read, and from the middle, give the same bytes.
        char tail[4] = {};
        // The size test keeps the seek from going before the start of a short file. Files of four
        // bytes or fewer therefore have no tail line, and those of two or fewer no head line.
        if (rec.size > 4 && _llseek(h, -4, 2) >= 0 && _lread(h, tail, 4) == 4)
            out += "  tail " + std::string(tail, 4) + "\n";
        char head[2] = {};
        if (rec.size > 2 && _llseek(h, 0, 0) == 0 && _lread(h, head, 2) == 2)
            out += "  head " + std::string(head, 2) + "\n";
        // std::hash promises equal values only within one run of the program, so sums can be
        // compared between two walks of the same run but not written into the test as constants.
        out += "  " + std::to_string(data.size()) + " bytes, sum " + std::to_string(std::hash<std::string>()(data)) + "\n";
        _lclose(h);
    }
    return out;
}

// One way to store kTree. The writer makes the file at the path it is given and, on false, may
// leave a reason in error; default_type is what GetDriveType must report when the settings name no
// type.
struct VolumeKind {
    const char* name;
    const char* file;
    std::function<bool(const std::string& path, std::string* error)> write;
    UINT default_type;
};

// An empty vector from the builder means that the tree did not fit the layout, which is told apart
// from a failed write by the message: after a failed write the result is false and error is empty.
bool write_fat(const std::string& path, const FatLayout& layout, std::string* error)
{
    std::vector<uint8_t> image = winplat::testing::build_fat_image(layout, kTree);
    *error = image.empty() ? "tree does not fit" : "";
    return !image.empty() && winplat::testing::write_bytes(path, image);
}

FatLayout floppy() { return FatLayout{}; }

// With one sector to a cluster, 20000 sectors leave far more than the 4084 clusters FAT12 can
// number and far fewer than the 65524 of FAT16, so the cluster count agrees with the fat16 flag.
// The partition table also makes the reader find the volume at an offset instead of at byte 0.
FatLayout hard_disk()
{
    FatLayout l;
    l.fat16 = true;
    l.partitioned = true;
    l.sectors = 20000;
    l.sectors_per_cluster = 1;
    l.root_entries = 512;
    return l;
}

// The returned function captures kind and options by value because it is stored in kKinds and runs
// long after this call has returned. The options are libarchive's own: "iso9660:!joliet" turns
// Joliet off, which leaves Rock Ridge as the source of long names.
std::function<bool(const std::string&, std::string*)> archive_of(ArchiveKind kind, std::string options = "")
{
    return [kind, options](const std::string& p, std::string* e) {
        return winplat::testing::write_archive(p, kind, kTree, e, {options, ""});
    };
}

// Cabinets are built in memory by the test's own writer and then saved as bytes. The error pointer
// is ignored, so a false result comes from the write and carries no message.
std::function<bool(const std::string&, std::string*)> cabinet_of(winplat::testing::CabCompression compression)
{
    return [compression](const std::string& p, std::string*) {
        std::string cab = winplat::testing::cab_file(kTree, compression);
        return winplat::testing::write_bytes(p, std::vector<uint8_t>(cab.begin(), cab.end()));
    };
}

// The partitioned hard disk also expects DRIVE_REMOVABLE: the default follows the kind of
// container, CD images being CD-ROM drives and the other kinds here removable. A new kind of
// volume is covered by adding a row, since the test below loops over the table.
const VolumeKind kKinds[] = {
    {"fat12 floppy", "disk.img", [](const std::string& p, std::string* e) { return write_fat(p, floppy(), e); },
     DRIVE_REMOVABLE},
    {"fat16 partitioned", "hd.img", [](const std::string& p, std::string* e) { return write_fat(p, hard_disk(), e); },
     DRIVE_REMOVABLE},
    {"iso", "cd.iso", archive_of(ArchiveKind::kIso), DRIVE_CDROM},
    {"iso, Rock Ridge names only", "rr.iso", archive_of(ArchiveKind::kIso, "iso9660:!joliet"), DRIVE_CDROM},
    {"iso, Joliet names only", "joliet.iso", archive_of(ArchiveKind::kIso, "iso9660:!rockridge"), DRIVE_CDROM},
    {"zip", "files.zip", archive_of(ArchiveKind::kZip), DRIVE_REMOVABLE},
    {"7z", "files.7z", archive_of(ArchiveKind::kSevenZip), DRIVE_REMOVABLE},
    {"tar.gz", "files.tgz", archive_of(ArchiveKind::kTarGzip), DRIVE_REMOVABLE},
    {"cab", "files.cab", cabinet_of(winplat::testing::CabCompression::kStored), DRIVE_REMOVABLE},
    {"cab, MSZIP", "mszip.cab", cabinet_of(winplat::testing::CabCompression::kMszip), DRIVE_REMOVABLE},
};

// The fixture is built anew for each test, so image files of one test cannot be seen by the next.
// The directory holds the image files themselves; a folder that is to be mapped as a drive gets a
// TempDir of its own.
class ImageDrives : public winplat::testing::KernelTest {
protected:
    TempDir files;
};

// The listing of a plain host folder is the reference, and each image of the same tree must give
// exactly the same text: names, aliases, order, sizes and contents.
TEST_F(ImageDrives, EveryVolumeShowsTheTreeAsTheFolderDoes)
{
    TempDir folder;
    for (const ImageFile& f : kTree)
        folder.write_file(f.path, f.data);
    write_platform_ini("[Drives]\nD=" + folder.path() + ",fixed\n");
    std::string expected = walk("D:");
    // These two checks look at the reference itself. If the folder walk came back empty or without
    // its long name, images that fail in the same way would compare equal and the test would prove
    // nothing.
    ASSERT_NE(expected.find("D:\\WINDOWS\\SYSTEM\\LONGLI~1.DLL 9"), std::string::npos) << expected;
    ASSERT_NE(expected.find("tail Lend"), std::string::npos) << expected;

    for (const VolumeKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::string path = files / kind.file, error;
        ASSERT_TRUE(kind.write(path, &error)) << error;
        write_platform_ini("[Drives]\nD=" + path + "\n");
        // Drive numbers count from 0 for A:, so 3 is D:. No type stands after the path in the
        // settings, which makes this the default for the kind.
        EXPECT_EQ(GetDriveType(3), kind.default_type);
        EXPECT_EQ(walk("D:"), expected);

        // Read-only: nothing is created, written or deleted.
        OFSTRUCT ofs;
        EXPECT_EQ(OpenFile("D:\\NEW.TXT", &ofs, OF_CREATE), HFILE_ERROR);
        // The codes are those of DOS: 5 is access denied, 2 file not found and 3 path not found.
        // Create, write and delete must all give 5, although NEW.TXT does not exist and
        // AUTOEXEC.BAT does.
        EXPECT_EQ(ofs.nErrCode, 5);
        EXPECT_EQ(OpenFile("D:\\AUTOEXEC.BAT", &ofs, OF_READWRITE), HFILE_ERROR);
        EXPECT_EQ(ofs.nErrCode, 5);
        EXPECT_EQ(OpenFile("D:\\AUTOEXEC.BAT", &ofs, OF_DELETE), HFILE_ERROR);
        EXPECT_EQ(ofs.nErrCode, 5);
        EXPECT_EQ(OpenFile("D:\\NOSUCH.TXT", &ofs, OF_READ), HFILE_ERROR);
        EXPECT_EQ(ofs.nErrCode, 2);
        // A missing directory on the way gives 3, while a missing file in a directory that exists
        // gave 2; programs tell the two apart, so a volume must not fold them into one.
        EXPECT_EQ(OpenFile("D:\\NOSUCH\\A.TXT", &ofs, OF_READ), HFILE_ERROR);
        EXPECT_EQ(ofs.nErrCode, 3);
        // "D:KRNL386.EXE" has no backslash after the colon, so it is looked up in the current
        // directory of D: and opens only if the change of directory took effect. The walk of the
        // next round starts its paths at the root and does not depend on what is left here.
        EXPECT_EQ(DosChangeDirectory("D:\\WINDOWS\\SYSTEM"), 0);
        EXPECT_NE(OpenFile("D:KRNL386.EXE", &ofs, OF_EXIST), HFILE_ERROR);
    }
}

TEST_F(ImageDrives, TheTypeInSettingsWinsOverTheDefault)
{
    std::string path = files / "cd.iso", error;
    ASSERT_TRUE(winplat::testing::write_archive(path, ArchiveKind::kIso, kTree, &error)) << error;
    // An ISO without a type would be DRIVE_CDROM, as in kKinds; the word "fixed" after the path
    // overrides that.
    write_platform_ini("[Drives]\nE=" + path + ",fixed\n");
    EXPECT_EQ(GetDriveType(4), static_cast<UINT>(DRIVE_FIXED));
}

// ---------------------------------------------------------------- damaged FAT images

struct FatDamage {
    const char* what;
    std::function<void(std::vector<uint8_t>* image, const FatPlaces& p)> damage;
    const char* mount_error;  // nullptr: the image mounts
    const char* path;         // then opening this file
    WORD open_error;          // 0: it opens, and reading it all fails
};

// FAT fields are stored low byte first: 300 is 0x012C and becomes the bytes 2C 01.
void set16(std::vector<uint8_t>* b, size_t at, uint16_t v)
{
    (*b)[at] = static_cast<uint8_t>(v);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The FAT12 entry of cluster c in the first FAT.
void set_fat12(std::vector<uint8_t>* b, const FatPlaces& p, uint32_t c, uint16_t v)
{
    // Two entries share three bytes, so the nibble of the neighbour must be kept. Cluster 3 lies
    // at fat + 4 and takes the upper 12 bits, the low nibble there being part of cluster 2.
    // Cluster 4 lies at fat + 6 and takes the lower 12 bits, the top nibble being part of cluster
    // 5.
    size_t at = p.fat + c * 3 / 2;
    uint16_t old = static_cast<uint16_t>((*b)[at] | ((*b)[at + 1] << 8));
    set16(b, at, (c & 1) ? static_cast<uint16_t>((old & 0x000F) | (v << 4))
                         : static_cast<uint16_t>((old & 0xF000) | (v & 0xFFF)));
}

// The root entry of name ("WIN     COM" form) and its first cluster.
size_t root_entry(const std::vector<uint8_t>& b, const FatPlaces& p, const char* fcb)
{
    // Entries are 32 bytes long and the root directory ends where the data area begins. The
    // comparison covers the 11 name bytes as stored, padded with blanks and without the dot.
    for (size_t at = p.root; at < p.data; at += 32)
        if (std::memcmp(b.data() + at, fcb, 11) == 0)
            return at;
    // Offset 0 is the boot sector, so it cannot be a real entry and stands for "not found". The
    // names used below are all ones that kFloppyFiles puts in the root.
    return 0;
}

// The low 16 bits of the first cluster are at offset 26 of a directory entry, low byte first;
// FAT12 needs no more.
uint16_t first_cluster(const std::vector<uint8_t>& b, size_t entry) { return static_cast<uint16_t>(b[entry + 26] | (b[entry + 27] << 8)); }

// BIG.EXE needs three clusters so that its chain has a first, a middle and a last link to break.
// DIR stays undamaged in its root entry, and the test looks for it after each case that mounts.
const std::vector<ImageFile> kFloppyFiles = {
    {"A.TXT", "aaaa"},
    {"BIG.EXE", std::string(1500, 'b')},  // clusters 3, 4, 5
    {"DIR/C.TXT", "cc"},
};

// Damage to the boot sector, or a cut before the data area, refuses the whole image; damage to one
// chain or entry costs just that file or directory. In the FAT size case, two FATs of 1 sector
// instead of 9 hand 16 sectors to the data area, so 2863 clusters are counted, not 2847, and 512
// bytes hold merely 341 entries. In the truncation case the data begins at 33 * 512 = 16896, while
// the image ends 64 bytes into the root, at 19 * 512 + 64 = 9792.
const FatDamage kFatDamage[] = {
    {"short of a boot sector", [](std::vector<uint8_t>* b, const FatPlaces&) { b->resize(100); },
     "image of 100 bytes is shorter than a boot sector", nullptr, 0},
    {"no jump", [](std::vector<uint8_t>* b, const FatPlaces&) { (*b)[0] = 0; },
     "boot sector: no jump instruction at offset 0", nullptr, 0},
    {"bytes per sector", [](std::vector<uint8_t>* b, const FatPlaces&) { set16(b, 11, 300); },
     "boot sector: bytes per sector 300 is not 512, 1024, 2048 or 4096 at offset 11", nullptr, 0},
    {"sectors per cluster", [](std::vector<uint8_t>* b, const FatPlaces&) { (*b)[13] = 3; },
     "boot sector: sectors per cluster 3 is no power of two up to 128 at offset 13", nullptr, 0},
    {"FAT32", [](std::vector<uint8_t>* b, const FatPlaces&) { set16(b, 22, 0); },
     "boot sector: FAT size 0 (a FAT32 volume, which is not read) at offset 22", nullptr, 0},
    {"FAT too small", [](std::vector<uint8_t>* b, const FatPlaces&) { set16(b, 22, 1); },
     "boot sector: FAT of 512 bytes is too small for 2863 clusters at offset 22", nullptr, 0},
    {"truncated before the data",
     [](std::vector<uint8_t>* b, const FatPlaces& p) { b->resize(p.root + 64); },
     "image ends before its data area at offset 16896 (image size 9792)", nullptr, 0},
    {"truncated inside a file",
     [](std::vector<uint8_t>* b, const FatPlaces& p) { b->resize(p.data + 2 * p.cluster_bytes); },
     nullptr, "A:\\BIG.EXE", 0},
    {"cluster loop",
     [](std::vector<uint8_t>* b, const FatPlaces& p) {
         // BIG.EXE starts at cluster 3, so the entry of cluster 4 is made to point back to 3. The
         // chain 3, 4, 3, 4 has no end, and the open must give up with 30, the DOS read fault,
         // instead of following it.
         uint16_t c = first_cluster(*b, root_entry(*b, p, "BIG     EXE"));
         set_fat12(b, p, c + 1, c);
     },
     nullptr, "A:\\BIG.EXE", 30},
    {"cluster past the end",
     [](std::vector<uint8_t>* b, const FatPlaces& p) {
         uint16_t c = first_cluster(*b, root_entry(*b, p, "BIG     EXE"));
         // 0xF00 is cluster 3840, beyond the last cluster of the floppy but below the values that
         // end a chain, so it has to be caught by comparing it with the cluster count.
         set_fat12(b, p, c, 0xF00);
     },
     nullptr, "A:\\BIG.EXE", 30},
    {"first cluster past the end",
     [](std::vector<uint8_t>* b, const FatPlaces& p) { set16(b, root_entry(*b, p, "A       TXT") + 26, 0xFF0); },
     nullptr, "A:\\A.TXT", 30},
    {"chain ends early",
     [](std::vector<uint8_t>* b, const FatPlaces& p) {
         uint16_t c = first_cluster(*b, root_entry(*b, p, "BIG     EXE"));
         // 0xFFF ends the chain after one cluster, which is 512 bytes for a file listed with 1500.
         // The mismatch is reported at the open, not as a short read.
         set_fat12(b, p, c, 0xFFF);
     },
     nullptr, "A:\\BIG.EXE", 30},
    {"free cluster in a chain",
     [](std::vector<uint8_t>* b, const FatPlaces& p) {
         uint16_t c = first_cluster(*b, root_entry(*b, p, "BIG     EXE"));
         // 0 marks a cluster as free, so a file's chain may not run into it.
         set_fat12(b, p, c, 0);
     },
     nullptr, "A:\\BIG.EXE", 30},
    {"directory cluster loop",
     [](std::vector<uint8_t>* b, const FatPlaces& p) {
         uint16_t c = first_cluster(*b, root_entry(*b, p, "DIR        "));
         // The directory's own cluster points to itself. Its contents cannot be had, so a file
         // below it fails with 3, path not found, while the entry DIR in the root is still listed.
         set_fat12(b, p, c, c);
     },
     nullptr, "A:\\DIR\\C.TXT", 3},
    {"long names, deleted entries and the label are skipped",
     [](std::vector<uint8_t>* b, const FatPlaces& p) {
         // Offset 11 is the attribute byte, and 0x0F there marks a piece of a long name. A.TXT is
         // then no file of its own and opening it gives 2, file not found.
         size_t a = root_entry(*b, p, "A       TXT");
         (*b)[a + 11] = 0x0F;  // now a piece of a long name
         // 0xE5 in place of the first name byte marks an entry as deleted. The entry has to be
         // looked up before that, because its name no longer matches afterwards.
         size_t big = root_entry(*b, p, "BIG     EXE");
         (*b)[big] = 0xE5;
     },
     nullptr, "A:\\A.TXT", 2},
};

TEST_F(ImageDrives, DamagedFatImagesGiveClearErrors)
{
    for (const FatDamage& c : kFatDamage) {
        SCOPED_TRACE(c.what);
        FatPlaces places;
        // The image is built anew for each case so that damage does not add up, and places tells
        // the damage function where FAT, root and data begin.
        std::vector<uint8_t> image = winplat::testing::build_fat_image(FatLayout{}, kFloppyFiles, &places);
        ASSERT_FALSE(image.empty());
        c.damage(&image, places);
        std::string path = files / "damaged.img", error;
        ASSERT_TRUE(winplat::testing::write_bytes(path, image));
        // The settings name no drive, so A: can come only from the dos_map_image call that
        // follows. That call is used directly here because it returns the reason as text.
        write_platform_ini("");
        bool mapped = wk::dos_map_image(0, path, 0, wk::Expand::kNo, &error);
        if (c.mount_error) {
            EXPECT_FALSE(mapped);
            EXPECT_EQ(error, c.mount_error);
            // A refused image must leave no drive behind, not even an empty one.
            EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
            continue;
        }
        ASSERT_TRUE(mapped) << error;
        OFSTRUCT ofs;
        HFILE h = OpenFile(c.path, &ofs, OF_READ);
        if (c.open_error) {
            EXPECT_EQ(h, HFILE_ERROR);
            EXPECT_EQ(ofs.nErrCode, c.open_error);
        } else {
            ASSERT_NE(h, HFILE_ERROR);
            // The buffer is larger than the 1500 bytes of BIG.EXE, so one read runs into the part
            // that was cut off. The call must fail as a whole and not return the bytes it could
            // still get.
            char all[4096];
            EXPECT_EQ(_lread(h, all, sizeof all), static_cast<UINT>(HFILE_ERROR));
            _lclose(h);
        }
        // The rest of the disk still reads.
        EXPECT_NE(walk("A:").find("A:\\DIR 0 dir"), std::string::npos);
    }
}

// A directory marked hidden and system on the disk is found only by a search
// that asks for those, as on DOS.
TEST_F(ImageDrives, AFatDirectoryKeepsItsHiddenAndSystemBits)
{
    FatPlaces places;
    std::vector<uint8_t> image = winplat::testing::build_fat_image(FatLayout{}, {{"SECRET/A.TXT", "a"}}, &places);
    ASSERT_FALSE(image.empty());
    // Offset 11 of an entry holds its attributes. Checking for 0x10, a plain directory, makes sure
    // that the next line changes the right byte; it becomes 0x16.
    ASSERT_EQ(image[places.root + 11], 0x10);  // SECRET, the root's first entry
    image[places.root + 11] |= _A_HIDDEN | _A_SYSTEM;
    std::string path = files / "hidden.img", error;
    ASSERT_TRUE(winplat::testing::write_bytes(path, image));
    ASSERT_TRUE(wk::dos_map_image(0, path, 0, wk::Expand::kNo, &error)) << error;
    DOSFINDRECORD rec;
    // 18 is the DOS code for no more files: the root has no other entry, so the search without the
    // hidden and system bits comes up empty.
    EXPECT_EQ(DosFindFirst("A:\\*.*", _A_SUBDIR, &rec), 18);
    ASSERT_EQ(DosFindFirst("A:\\*.*", _A_SUBDIR | _A_HIDDEN | _A_SYSTEM, &rec), 0);
    EXPECT_STREQ(rec.name, "SECRET");
    EXPECT_EQ(rec.attrib, _A_SUBDIR | _A_HIDDEN | _A_SYSTEM);
    // The bits hide the directory from a listing but do not bar the way: a path that names it
    // still reaches the file.
    EXPECT_EQ(DosFindFirst("A:\\SECRET\\A.TXT", 0, &rec), 0);
}

// A damaged directory that holds a name twice shows the first entry, for
// listing and opening alike, and says that the second is left out.
TEST_F(ImageDrives, AFatNameHeldTwiceShowsItsFirstEntry)
{
    // The names are chosen so that one changed byte makes a pair equal: AAB becomes AAA and ONF
    // becomes ONE. The contents differ in size, 1 byte against 2, which shows whose entry is used.
    FatPlaces places;
    std::vector<uint8_t> image = winplat::testing::build_fat_image(
        FatLayout{}, {{"AAA/FIRST.TXT", "1"}, {"AAB/SECOND.TXT", "22"}, {"ONE.TXT", "1"}, {"ONF.TXT", "22"}},
        &places);
    ASSERT_FALSE(image.empty());
    // The root holds AAA, AAB, ONE.TXT, ONF.TXT: give the second and the fourth
    // the name before them.
    ASSERT_EQ(std::memcmp(&image[places.root + 32], "AAB     ", 8), 0);
    ASSERT_EQ(std::memcmp(&image[places.root + 96], "ONF     TXT", 11), 0);
    image[places.root + 32 + 2] = 'A';
    image[places.root + 96 + 2] = 'E';
    std::string path = files / "twice.img", error;
    ASSERT_TRUE(winplat::testing::write_bytes(path, image));
    ASSERT_TRUE(wk::dos_map_image(0, path, 0, wk::Expand::kNo, &error)) << error;
    std::string seen = walk("A:");
    EXPECT_NE(seen.find("A:\\AAA 0 dir\nA:\\AAA\\FIRST.TXT 1\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("A:\\ONE.TXT 1\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("SECOND"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('~'), std::string::npos) << seen;  // no alias for a second entry
    DOSFINDRECORD rec;
    EXPECT_EQ(DosFindFirst("A:\\AAA\\SECOND.TXT", 0, &rec), 18);
    // The notes use the names as the damaged disk now holds them. The comparison is exact, so
    // listing and searching the directories before this must not have added a line twice.
    EXPECT_EQ(winplat::host::drive_notes(0),
              (std::vector<std::string>{
                  "entry AAA is left out: an earlier entry of its directory has its name",
                  "entry ONE.TXT is left out: an earlier entry of its directory has its name",
              }));
}

// ---------------------------------------------------------------- bad archives

TEST_F(ImageDrives, ArchiveMembersThatDosCannotShowAreLeftOut)
{
    // Three members leave the archive in different ways: by a leading "..", by an absolute path,
    // and by "ok/../..", which first goes in and then climbs out one level too far. "./DOT/IN.EXE"
    // is harmless and appears without its "./".
    std::vector<ImageFile> members = {
        {"../ESCAPE.EXE", "x"},     {"/ABS.EXE", "x"},         {"ok/../../UP.EXE", "x"},
        {"readme.txt", "first"},   {"README.TXT", "second"},  {"SAME.EXE", "one"},
        {"SAME.EXE", "two"},       {"./DOT/IN.EXE", "in"},
    };
    std::string path = files / "bad.zip", error;
    ASSERT_TRUE(winplat::testing::write_archive(path, ArchiveKind::kZip, members, &error)) << error;
    ASSERT_TRUE(wk::dos_map_image(3, path, 0, wk::Expand::kNo, &error)) << error;
    std::string seen = walk("D:");
    EXPECT_EQ(seen.find("ESCAPE"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("ABS"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("UP.EXE"), std::string::npos) << seen;
    // Two names that differ only in case: the second gets an alias, as on a folder.
    EXPECT_NE(seen.find("D:\\README.TXT 6"), std::string::npos) << seen;
    // The sizes tell which is which: 6 is README.TXT with "second" and 5 is readme.txt with
    // "first". The name already in upper case stays as it is, even though that member comes later
    // in the archive.
    EXPECT_NE(seen.find("D:\\README~1.TXT 5"), std::string::npos) << seen;
    // A path taken twice keeps its first member.
    EXPECT_NE(seen.find("D:\\SAME.EXE 3\n  head on"), std::string::npos) << seen;
    // Both SAME.EXE members are 3 bytes long, so size cannot tell them apart; the head line "on"
    // comes from "one", where the second member would give "tw". Being the same path and not just
    // the same DOS name, the second gets no alias.
    EXPECT_EQ(seen.find("D:\\SAME~1.EXE"), std::string::npos) << seen;
    EXPECT_NE(seen.find("D:\\DOT\\IN.EXE 2"), std::string::npos) << seen;
    // What is left out is said, one line a member.
    EXPECT_EQ(winplat::host::drive_notes(3),
              (std::vector<std::string>{
                  "member ../ESCAPE.EXE is left out: its path is absolute or leads out of the archive",
                  "member /ABS.EXE is left out: its path is absolute or leads out of the archive",
                  "member ok/../../UP.EXE is left out: its path is absolute or leads out of the archive",
                  "member SAME.EXE is left out: an earlier member has its path",
              }));
    // Notes are kept by drive: what was left out on D: must not appear under C:.
    EXPECT_TRUE(winplat::host::drive_notes(2).empty());
}

TEST_F(ImageDrives, DamagedArchivesGiveClearErrors)
{
    std::vector<ImageFile> members = {{"A.EXE", std::string(200000, 'a')}, {"B.EXE", "bbbb"}};
    std::string zip = files / "good.zip", error;
    ASSERT_TRUE(winplat::testing::write_archive(zip, ArchiveKind::kZip, members, &error)) << error;
    std::string bytes = TempDir::read_file(zip);

    // Cut short: the central directory is gone.
    std::string cut = files / "cut.zip";
    // A ZIP keeps its central directory at the end, so half of the file still begins like an
    // archive but has lost the list of its members.
    winplat::testing::write_bytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    EXPECT_FALSE(wk::dos_map_image(3, cut, 0, wk::Expand::kNo, &error));
    EXPECT_NE(error.find("damaged archive"), std::string::npos) << error;

    // Garbage of no known format.
    std::string junk = files / "junk.bin";
    winplat::testing::write_bytes(junk, std::vector<uint8_t>(4096, 0x5A));
    EXPECT_FALSE(wk::dos_map_image(3, junk, 0, wk::Expand::kNo, &error));
    EXPECT_EQ(error, "no disk image or archive of a kind read here");

    // Compressed data damaged: the member gives a read fault, the other still reads.
    std::string bad_data = files / "bad_data.tgz";
    // The file is a ZIP although its name ends in .tgz, so mapping it also shows that the format
    // is taken from the contents and not from the name.
    std::vector<ImageFile> noisy = {{"A.EXE", std::string(300000, 'a')}, {"B.EXE", "bbbb"}};
    ASSERT_TRUE(winplat::testing::write_archive(bad_data, ArchiveKind::kZip, noisy, &error)) << error;
    std::string z = TempDir::read_file(bad_data);
    // Deflate shrinks data at most about 1032 times, so 300000 bytes take at least 290. Bytes 60
    // to 199 therefore lie within the record of A.EXE, and neither B.EXE nor the central directory
    // at the end is touched.
    for (size_t i = 60; i < 200; ++i)
        z[i] = static_cast<char>(z[i] ^ 0x55);
    winplat::testing::write_bytes(bad_data, std::vector<uint8_t>(z.begin(), z.end()));
    ASSERT_TRUE(wk::dos_map_image(3, bad_data, 0, wk::Expand::kNo, &error)) << error;
    OFSTRUCT ofs;
    HFILE h = OpenFile("D:\\A.EXE", &ofs, OF_READ);
    // The damage shows at the open, not at a later read, because the open already expands the
    // start of a member and this one fits in that first part.
    EXPECT_EQ(h, HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 30);
    h = OpenFile("D:\\B.EXE", &ofs, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char b[4];
    EXPECT_EQ(_lread(h, b, 4), 4u);
    _lclose(h);
}

// A file that is no image or archive of a kind read here, or a CD image whose
// volume descriptors are cut off or garbled, is refused with a reason: none of
// them maps as a drive, empty or not.
TEST_F(ImageDrives, FilesThatAreNoImageAreRefused)
{
    std::string error;
    std::string iso_path = files / "cd.iso";
    ASSERT_TRUE(winplat::testing::write_archive(iso_path, ArchiveKind::kIso, kTree, &error)) << error;
    const std::string iso = TempDir::read_file(iso_path);
    // A CD image has sectors of 2048 bytes and its first 16 are a reserved area, so the primary
    // volume descriptor starts at byte 32768.
    const size_t pvd = 16 * 2048;  // the primary volume descriptor
    const char* kNotAnImage = "no disk image or archive of a kind read here";
    const char* kBadCd = "damaged CD image: unreadable volume descriptors";
    // The cuts and the garbling below work at fixed offsets, so the image must reach beyond the
    // end of this descriptor.
    ASSERT_GT(iso.size(), pvd + 2048);
    auto garbled = [&](size_t from, size_t count) {
        std::string bytes = iso;
        for (size_t i = from; i < from + count; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
        return bytes;
    };
    // Which reason is given depends on whether the CD signature survives. Cut at pvd it is gone
    // and the file is of no known kind. Cut 100 bytes later, or garbled from pvd + 6 on, the type
    // byte and "CD001" are still there, so it counts as a damaged CD; 6 + 2042 is the full 2048
    // bytes of the sector.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a text file", "root:x:0:0:root:/root:/bin/sh\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                        "user:x:1000:1000:user:/home/user:/bin/bash\n",
         kNotAnImage},
        {"an empty file", "", kNotAnImage},
        {"a blank floppy", std::string(1440 * 1024, '\0'), kNotAnImage},
        {"a CD image cut before its volume descriptors", iso.substr(0, pvd), kNotAnImage},
        {"a CD image cut inside its primary volume descriptor", iso.substr(0, pvd + 100), kBadCd},
        {"a CD image whose primary volume descriptor is garbled", garbled(pvd + 6, 2042), kBadCd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = files / "not-an-image";
        ASSERT_TRUE(winplat::testing::write_bytes(path, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
        // Cleared so that the reason of the case before cannot satisfy the comparison.
        error.clear();
        EXPECT_FALSE(wk::dos_map_image(3, path, 0, wk::Expand::kNo, &error)) << walk("D:");
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(GetDriveType(3), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    }
    // The whole image still maps.
    ASSERT_TRUE(wk::dos_map_image(3, iso_path, 0, wk::Expand::kNo, &error)) << error;
    EXPECT_NE(walk("D:").find("D:\\AUTOEXEC.BAT"), std::string::npos);
}

TEST_F(ImageDrives, EncryptedMembersAreDenied)
{
    std::string path = files / "secret.zip", error;
    // The first string goes to libarchive as format options, the second is the password. Not all
    // builds of libarchive can encrypt, so a failed write skips the test instead of failing it.
    winplat::testing::ArchiveOptions options{"zip:encryption=zipcrypt", "password"};
    if (!winplat::testing::write_archive(path, ArchiveKind::kZip, {{"SECRET.EXE", "hidden"}}, &error, options))
        GTEST_SKIP() << "libarchive writes no encrypted ZIP here: " << error;
    // The archive maps without a password because the ZIP directory itself is not encrypted; just
    // the open of the member is denied, with 5.
    ASSERT_TRUE(wk::dos_map_image(3, path, 0, wk::Expand::kNo, &error)) << error;
    OFSTRUCT ofs;
    EXPECT_EQ(OpenFile("D:\\SECRET.EXE", &ofs, OF_READ), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 5);
}

// A member that expands far beyond its compressed size is read as far as asked
// and no further: the open holds at most its first mebibyte.
TEST_F(ImageDrives, AHighlyCompressedMemberIsReadOnDemand)
{
    const size_t kSize = 64u << 20;
    std::string path = files / "bomb.zip", error;
    std::string zeros(kSize, '\0');
    // The last three bytes are the only ones that are not zero, so reading "end" proves that the
    // data was expanded right to its end and that the position is exact.
    zeros.replace(kSize - 3, 3, "end");
    ASSERT_TRUE(winplat::testing::write_archive(path, ArchiveKind::kZip, {{"BOMB.EXE", zeros}}, &error)) << error;
    zeros.clear();
    // clear keeps the capacity, so the 64 MiB would stay allocated while the drive is in use;
    // shrink_to_fit asks for them back.
    zeros.shrink_to_fit();
    ASSERT_TRUE(wk::dos_map_image(3, path, 0, wk::Expand::kNo, &error)) << error;
    OFSTRUCT ofs;
    HFILE h = OpenFile("D:\\BOMB.EXE", &ofs, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buf[4] = {};
    EXPECT_EQ(_llseek(h, -3, 2), static_cast<LONG>(kSize - 3));
    EXPECT_EQ(_lread(h, buf, 3), 3u);
    EXPECT_STREQ(buf, "end");
    EXPECT_EQ(_llseek(h, 1 << 21, 0), 1 << 21);  // behind the reader, past what is held: read again
    EXPECT_EQ(_lread(h, buf, 1), 1u);
    // The buffer still held the "e" of "end", so a zero here can only come from the new read.
    EXPECT_EQ(buf[0], 0);
    _lclose(h);
}

}  // namespace

// ---------------------------------------------------------------- expand

namespace {

using winplat::testing::kwaj_file;
using winplat::testing::szdd_file;

// The size is the one a search reports. It comes from the header of the packed file, before the
// data is expanded, so it can be listed even for a file whose open then fails.
struct ExpandCase {
    const char* listed;  // the name find first/next gives
    uint32_t size;
    WORD open_error;     // 0: opens and reads as expected
    std::string contents;
};

TEST_F(ImageDrives, ExpandShowsSetupFilesUnderTheirExpandedNames)
{
    const std::string dll = "MZ" + std::string(3000, 'd');
    const std::string exe = "MZ tools";
    // Half of the file keeps the header, with the missing letter and the size, but not all of the
    // data. The file is therefore listed as BROKEN.DLL with 3002 bytes and fails when opened.
    std::string truncated = szdd_file(dll, 'L');
    truncated.resize(truncated.size() / 2);
    std::string lying = szdd_file("short", 'X');
    // Bytes 10 to 13 of an SZDD header hold the expanded size, low byte first: 00 00 00 40 is
    // 0x40000000. The five real bytes fall far short of it, so the open must fail.
    lying[10] = 0x00, lying[11] = 0x00, lying[12] = 0x00, lying[13] = 0x40;  // says 1 GiB
    std::vector<ImageFile> disk = {
        {"COMMDLG.DL_", szdd_file(dll, 'L')},
        {"TOOLS.EX_", kwaj_file(exe, "TOOLS", "EXE")},
        {"NONAME.DR_", kwaj_file("driver", "", "")},  // no name kept: the '_' goes
        {"BROKEN.DL_", truncated},
        {"HUGE.EX_", lying},
        {"SAME.DLL", "plain"},
        {"SAME.DL_", szdd_file("packed", 'L')},       // its expanded name is taken
        {"NOTPACK.TX_", "just text"},
        {"README.TXT", "read me"},
    };
    std::vector<uint8_t> image = winplat::testing::build_fat_image(FatLayout{}, disk);
    std::string path = files / "setup.img", error;
    ASSERT_TRUE(winplat::testing::write_bytes(path, image));
    // The same files copied from the disk into a folder.
    TempDir folder;
    for (const ImageFile& f : disk)
        folder.write_file(f.path, f.data);

    // An SZDD header keeps one letter, which replaces the "_": L makes COMMDLG.DLL and X makes
    // HUGE.EXX. SAME.DL_ keeps its name and its packed bytes because SAME.DLL exists, and
    // NOTPACK.TX_ has the underscore but no packed contents, so it is shown as it is.
    const ExpandCase cases[] = {
        {"COMMDLG.DLL", 3002, 0, dll},
        {"TOOLS.EXE", 8, 0, exe},
        {"NONAME.DR", 6, 0, "driver"},
        {"BROKEN.DLL", 3002, 30, ""},
        {"HUGE.EXX", 0x40000000, 30, ""},
        {"SAME.DLL", 5, 0, "plain"},
        {"SAME.DL_", static_cast<uint32_t>(szdd_file("packed", 'L').size()), 0, szdd_file("packed", 'L')},
        {"NOTPACK.TX_", 9, 0, "just text"},
        {"README.TXT", 7, 0, "read me"},
    };
    // The option must work the same over a disk image and over a host folder, so one table of
    // expectations serves both.
    for (const std::string& drive : {path, folder.path()}) {
        SCOPED_TRACE(drive);
        write_platform_ini("[Drives]\nA=" + drive + ",removable,expand\n");
        ASSERT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
        for (const ExpandCase& c : cases) {
            SCOPED_TRACE(c.listed);
            DOSFINDRECORD rec;
            ASSERT_EQ(DosFindFirst((std::string("A:\\") + c.listed).c_str(), 0, &rec), 0);
            EXPECT_EQ(rec.size, c.size);
            OFSTRUCT ofs;
            HFILE h = OpenFile((std::string("A:\\") + c.listed).c_str(), &ofs, OF_READ);
            if (c.open_error) {
                EXPECT_EQ(h, HFILE_ERROR);
                EXPECT_EQ(ofs.nErrCode, c.open_error);
                continue;
            }
            ASSERT_NE(h, HFILE_ERROR);
            // One byte more than the listed size is requested, which would reveal data beyond it.
            // The cases with an open error have left the loop by now, so no buffer of 1 GiB is
            // made for HUGE.EXX.
            std::string got(c.size + 1, '\0');
            got.resize(_lread(h, got.data(), static_cast<UINT>(got.size())));
            EXPECT_EQ(got, c.contents);
            _lclose(h);
        }
        DOSFINDRECORD rec;
        EXPECT_EQ(DosFindFirst("A:\\COMMDLG.DL_", 0, &rec), 18);  // the compressed name is gone
        // What it shows is not there to be written: the drive is read-only.
        OFSTRUCT ofs;
        EXPECT_EQ(OpenFile("A:\\NEW.TXT", &ofs, OF_CREATE), HFILE_ERROR);
        EXPECT_EQ(ofs.nErrCode, 5);
        EXPECT_EQ(OpenFile("A:\\README.TXT", &ofs, OF_READWRITE), HFILE_ERROR);
        EXPECT_EQ(ofs.nErrCode, 5);

        // Without the option the drive shows what it holds.
        write_platform_ini("[Drives]\nA=" + drive + ",removable\n");
        // The two results are the reverse of those with the option: the packed name is found and
        // the expanded one gives 18.
        EXPECT_EQ(DosFindFirst("A:\\COMMDLG.DL_", 0, &rec), 0);
        EXPECT_EQ(DosFindFirst("A:\\COMMDLG.DLL", 0, &rec), 18);
    }

    // A folder's listing stays fresh behind the expansion: a packed file put
    // there later shows expanded, one taken away is gone.
    write_platform_ini("[Drives]\nA=" + folder.path() + ",removable,expand\n");
    DOSFINDRECORD rec;
    // This search comes before the folder is changed, so a listing that was kept from it would
    // still show COMMDLG.DLL and lack LATER.EXE, and the searches below would fail.
    ASSERT_EQ(DosFindFirst("A:\\COMMDLG.DLL", 0, &rec), 0);
    folder.write_file("LATER.EX_", kwaj_file(exe, "LATER", "EXE"));
    std::remove((folder / "COMMDLG.DL_").c_str());
    EXPECT_EQ(DosFindFirst("A:\\LATER.EXE", 0, &rec), 0);
    EXPECT_EQ(rec.size, 8u);
    EXPECT_EQ(DosFindFirst("A:\\COMMDLG.DLL", 0, &rec), 18);
}

}  // namespace
