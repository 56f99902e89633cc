/*
 * Generates FAT floppy images, ISO images and an optional zip whose small programs and libraries
 * import one another across disks. Floppy f's program needs a library beside it, another from CD f
 * % isos, and KERNEL and USER from CD 0, while the CD programs point back at floppies. Paths enter
 * facts once their files are finished, floppies first, then CDs, then the zip, and damaged ones
 * are listed in both sources and damaged. The first failure returns false and leaves the files
 * already written in place.
 */
#include "tests/images/collection.h"

#include <cstdio>

#include <unistd.h>

#include "tests/images/disk_images.h"
#include "tests/ne_writer.h"

namespace winplat::testing {
namespace {

std::string bytes(const std::vector<uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

std::string program(const std::string& module, const std::vector<std::string>& imports)
{
    NeFile f;
    f.module_name = module;
    f.imports = imports;
    return bytes(build_ne_file(f));
}

// A negative minor leaves out the version resource altogether, whereas 0 still writes one.
std::string library(const std::string& module, const std::vector<std::string>& imports, int minor)
{
    NeFile f;
    f.library = true;
    f.module_name = module;
    f.imports = imports;
    if (minor >= 0) {
        NeVersion v;
        v.file_version[1] = static_cast<uint16_t>(minor);
        v.product_version[1] = static_cast<uint16_t>(minor);
        v.strings = {{"FileDescription", module + " library"}};
        f.version = v;
    }
    return bytes(build_ne_file(f));
}

// The format must take exactly one int; a result longer than 63 characters is cut off.
std::string numbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

}  // namespace

bool write_collection(const std::string& folder, const CollectionShape& shape, CollectionFacts* facts,
                      std::string* error)
{
    *facts = CollectionFacts{};
    // 160 KB single-sided floppies: the smallest real format, and enough.
    FatLayout floppy;
    floppy.sectors = 320;
    floppy.root_entries = 64;
    for (int f = 0; f < shape.floppies; ++f) {
        // The modulo needs at least one ISO whenever floppies are asked for. With 4 ISOs, floppy 6
        // imports LIB2.
        std::vector<std::string> imports = {"KERNEL", "USER", numbered("FLOP%d", f), numbered("LIB%d", f % shape.isos)};
        if (f % 25 == 0)
            imports.push_back(numbered("NOWHERE%d", f % 5));
        std::vector<ImageFile> files = {
            {numbered("PROG%d.EXE", f), program(numbered("PROG%d", f), imports)},
            {numbered("FLOP%d.DLL", f), library(numbered("FLOP%d", f), {"KERNEL"}, -1)},
            {"README.TXT", "Disk " + std::to_string(f) + "\r\n"},
        };
        std::vector<uint8_t> image = build_fat_image(floppy, files);
        if (image.empty()) {
            *error = "floppy " + std::to_string(f) + " does not fit";
            return false;
        }
        // With damaged_every 10, floppies 9, 19, 29 and so on are damaged; 0 turns damage off.
        bool damaged = shape.damaged_every > 0 && f % shape.damaged_every == shape.damaged_every - 1;
        if (damaged) {
            // Clearing the field after the build leaves the file data intact but takes away the
            // sector size needed to locate it.
            image[11] = 0;  // bytes per sector
            image[12] = 0;
        }
        std::string path = folder + numbered("/floppy%04d.img", f);
        if (!write_bytes(path, image)) {
            *error = path + ": cannot be written";
            return false;
        }
        facts->sources.push_back(path);
        if (damaged)
            facts->damaged.push_back(path);
    }
    for (int c = 0; c < shape.isos; ++c) {
        // COMMON.DLL is on every CD with minor version 0, 1 or 2 in turn, so the set holds
        // same-named libraries that differ.
        std::vector<ImageFile> files = {
            {numbered("LIB%d.DLL", c), library(numbered("LIB%d", c), {"KERNEL"}, c)},
            {"COMMON.DLL", library("COMMON", {"KERNEL"}, c % 3)},
        };
        if (c == 0) {
            files.push_back({"WINDOWS/SYSTEM/KRNL386.EXE", library("KERNEL", {}, 10)});
            files.push_back({"WINDOWS/SYSTEM/USER.EXE", library("USER", {"KERNEL"}, 10)});
            files.push_back({"WINDOWS/SYSTEM/GDI.EXE", library("GDI", {"KERNEL"}, 10)});
        }
        for (int k = 0; k < 4; ++k) {
            // Four consecutive floppies per CD, wrapping round: with 6 floppies, CD 1 uses 4, 5, 0
            // and 1. Without floppies the import is still FLOP0, which no disk then supplies.
            int floppy_of = shape.floppies ? (4 * c + k) % shape.floppies : 0;
            std::string name = numbered("APPS/APP%d/", c) + numbered("PROG%d_", c) + std::to_string(k);
            files.push_back({name + ".EXE", program(numbered("PROG%d_", c) + std::to_string(k),
                                                    {"KERNEL", "USER", numbered("LIB%d", c),
                                                     numbered("FLOP%d", floppy_of)})});
        }
        std::string path = folder + numbered("/cd%02d.iso", c);
        if (!write_archive(path, ArchiveKind::kIso, files, error))
            return false;
        // Only the last CD is cut short, after being written whole; with a single ISO that is also
        // the one carrying the core modules.
        bool damaged = shape.damaged_iso && c == shape.isos - 1;
        if (damaged && truncate(path.c_str(), 50000) != 0) {
            *error = path + ": cannot be cut off";
            return false;
        }
        facts->sources.push_back(path);
        if (damaged)
            facts->damaged.push_back(path);
    }
    if (shape.climbing_zip) {
        std::string path = folder + "/tools.zip";
        // The second entry's name climbs out of the folder it would be unpacked into; the archive
        // itself is not listed as damaged.
        if (!write_archive(path, ArchiveKind::kZip,
                           {{"TOOL.EXE", program("TOOL", {"KERNEL"})}, {"../ESCAPE.EXE", program("ESCAPE", {})}},
                           error))
            return false;
        facts->sources.push_back(path);
        facts->climbing_zip = path;
    }
    return true;
}

}  // namespace winplat::testing
