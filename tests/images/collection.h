// A generated collection of disk images, as people who keep old Windows
// software have them: FAT floppy images and ISO CD images whose programs and
// libraries import each other across images, a few of them damaged. Written
// by our own FAT writer and NE writer, and libarchive's ISO writer.
#pragma once

#include <string>
#include <vector>

namespace winplat::testing {

struct CollectionShape {
    int floppies = 2000;
    int isos = 50;
    int damaged_every = 100;  // every n-th floppy has a damaged boot sector; 0: none
    bool damaged_iso = true;  // the last ISO is cut off
    bool climbing_zip = true; // a ZIP file with a member that leads out of it
};

// What the collection holds, by construction:
// - ISO c (CD c) holds LIBc.DLL (version 1.c), COMMON.DLL in one of three
//   builds (version 1.(c % 3)), and APPS\APPc\PROGc_k.EXE for k = 0..3, each
//   importing KERNEL, USER, LIBc and FLOPf.DLL of floppy f = (4c + k) % floppies;
//   the last ISO (when damaged_iso) is cut off inside its directory.
//   ISO 0 also holds WINDOWS\SYSTEM\KRNL386.EXE, USER.EXE and GDI.EXE.
// - Floppy f holds PROGf.EXE importing KERNEL, USER, FLOPf, LIB(f % isos) and,
//   for every 25th floppy, NOWHERE(f % 5), which no image provides;
//   FLOPf.DLL importing KERNEL; README.TXT.
// - The ZIP (when written) holds TOOL.EXE and a member "../ESCAPE.EXE".
struct CollectionFacts {
    std::vector<std::string> sources;   // every image written, floppies first
    std::vector<std::string> damaged;   // the damaged ones
    std::string climbing_zip;           // the ZIP with a member leading out, if written
};

// Writes the images into folder (which must exist); false with the reason.
bool write_collection(const std::string& folder, const CollectionShape& shape, CollectionFacts* facts,
                      std::string* error);

}  // namespace winplat::testing
