/*
 * Makes disk images, archives and compressed setup files from lists of paths and bytes. The FAT
 * builder turns the list into a tree of nodes, gives every node its clusters, and only then writes
 * directories and data, because a directory entry needs its cluster number. Archives go through
 * libarchive straight to a host file, while the SZDD, KWAJ and cabinet functions put their bytes
 * together in memory. Files get a fixed date wherever the code writes one, so the result does not
 * depend on the clock.
 */
#include "tests/images/disk_images.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>

namespace winplat::testing {

namespace {

constexpr size_t kSector = 512;
// DOS packs a time as hours, minutes and halved seconds in 5, 6 and 5 bits, and a date as years
// since 1980, month and day in 7, 4 and 5 bits.
constexpr uint16_t kTime = (12 << 11) | (30 << 5);        // 12:30:00
constexpr uint16_t kDate = ((1995 - 1980) << 9) | (6 << 5) | 15;  // 1995-06-15
constexpr int64_t kUnixTime = 803219400;                  // about the same day

// Walks depth first and appends regular files only, so an empty folder leaves no trace. A folder
// that cannot be opened adds nothing, and an entry that stat cannot reach is skipped.
void collect(const std::string& root, const std::string& relative, std::vector<ImageFile>* out)
{
    std::string dir = relative.empty() ? root : root + "/" + relative;
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no fixed order; sorting them keeps the list the same from host to
    // host.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat st;
        if (stat((root + "/" + rel).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            collect(root, rel, out);
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(root + "/" + rel, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out->push_back({rel, bytes.str()});
        }
    }
}

// ---------------------------------------------------------------- FAT writer

struct Node {
    std::string name;  // upper case 8.3
    bool dir = false;
    std::string data;
    std::vector<Node> children;
    // The first cluster and the length of the run, set by FatWriter::allocate. Both stay 0 for an
    // empty file, which is also what its directory entry must say.
    uint32_t cluster = 0;
    uint32_t clusters = 0;
};

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Finds or adds a subdirectory. The pointer leads into the parent's vector and is good only until
// that vector grows, so callers walk down from the root again for each file.
Node* child_dir(Node* parent, const std::string& name)
{
    for (Node& c : parent->children)
        if (c.dir && c.name == name)
            return &c;
    parent->children.push_back(Node{name, true, {}, {}, 0, 0});
    return &parent->children.back();
}

void put16(std::vector<uint8_t>* b, size_t at, uint32_t v)
{
    (*b)[at] = static_cast<uint8_t>(v);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>* b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Writes into an image that already has its full size. The places and the limit must be set first,
// then allocate_tree has to run before write_dir, which copies the cluster numbers into the
// entries.
struct FatWriter {
    std::vector<uint8_t>* image;
    FatPlaces p;
    bool fat16;
    // The next free cluster. Numbers start at 2, as the first two FAT entries are reserved; limit
    // is one past the last usable number.
    uint32_t next = 2;
    uint32_t limit = 0;

    void set_fat(uint32_t c, uint32_t v)
    {
        if (fat16) {
            put16(image, p.fat + c * 2, v);
            return;
        }
        // Two FAT12 entries share three bytes, so the neighbour's four bits must survive. Cluster
        // 2 starts at byte 3 and keeps the word's high nibble, cluster 3 at byte 4 and keeps the
        // low one: the values 0x003 and 0xFFF give the bytes 03 F0 FF.
        size_t at = p.fat + c * 3 / 2;
        uint32_t old = (*image)[at] | ((*image)[at + 1] << 8);
        uint32_t word = (c & 1) ? ((old & 0x000F) | (v << 4)) : ((old & 0xF000) | (v & 0xFFF));
        put16(image, at, word);
    }

    // Takes a run of consecutive clusters and chains it in the FAT. 1000 bytes in clusters of 512
    // need two: from cluster 2, entry 2 holds 3 and entry 3 the end mark. Returns false when the
    // volume is full.
    bool allocate(Node* n, size_t bytes)
    {
        n->clusters = static_cast<uint32_t>((bytes + p.cluster_bytes - 1) / p.cluster_bytes);
        if (n->clusters == 0)
            return true;
        if (next + n->clusters > limit)
            return false;
        n->cluster = next;
        for (uint32_t i = 0; i < n->clusters; ++i)
            set_fat(next + i, i + 1 == n->clusters ? (fat16 ? 0xFFFF : 0xFFF) : next + i + 1);
        next += n->clusters;
        return true;
    }

    bool allocate_tree(Node* dir)
    {
        // The root itself gets no clusters, as it has its own fixed area. Any other directory
        // needs 32 bytes per child and two more entries for "." and "..".
        for (Node& c : dir->children) {
            if (!allocate(&c, c.dir ? (c.children.size() + 2) * 32 : c.data.size()))
                return false;
            if (c.dir && !allocate_tree(&c))
                return false;
        }
        return true;
    }

    size_t cluster_at(uint32_t c) const { return p.data + (c - 2) * p.cluster_bytes; }

    void entry(size_t at, const std::string& name, uint8_t attrib, uint32_t cluster, uint32_t size)
    {
        std::string base = name, ext;
        // "." and ".." are stored as they are; splitting them at the dot would leave the base name
        // empty.
        if (size_t dot = name.find('.'); dot != std::string::npos && name != "." && name != "..") {
            base = name.substr(0, dot);
            ext = name.substr(dot + 1);
        }
        // Name and extension are padded with spaces to 8 and 3 bytes, without the dot. Longer
        // parts are cut.
        std::memset(image->data() + at, ' ', 11);
        std::memcpy(image->data() + at, base.data(), std::min<size_t>(base.size(), 8));
        std::memcpy(image->data() + at + 8, ext.data(), std::min<size_t>(ext.size(), 3));
        (*image)[at + 11] = attrib;
        put16(image, at + 22, kTime);
        put16(image, at + 24, kDate);
        put16(image, at + 26, cluster);
        put32(image, at + 28, size);
    }

    // Writes a directory's entries at the given offset, and each child's content at its own
    // clusters. Unused entries stay zero, which marks the end of a directory.
    void write_dir(const Node& dir, size_t at, uint32_t parent_cluster, bool root)
    {
        if (!root) {
            entry(at, ".", 0x10, dir.cluster, 0);
            entry(at + 32, "..", 0x10, parent_cluster, 0);
            at += 64;
        }
        for (const Node& c : dir.children) {
            entry(at, c.name, c.dir ? 0x10 : 0x20, c.cluster, c.dir ? 0 : static_cast<uint32_t>(c.data.size()));
            at += 32;
            // A directory directly below the root names its parent as cluster 0. File data can be
            // copied in one piece because its clusters are consecutive.
            if (c.dir)
                write_dir(c, cluster_at(c.cluster), root ? 0 : dir.cluster, false);
            else if (!c.data.empty())
                std::memcpy(image->data() + cluster_at(c.cluster), c.data.data(), c.data.size());
        }
    }
};

}  // namespace

std::vector<ImageFile> files_below(const std::string& folder)
{
    std::vector<ImageFile> out;
    collect(folder, "", &out);
    return out;
}

std::vector<uint8_t> build_fat_image(const FatLayout& layout, const std::vector<ImageFile>& files, FatPlaces* places)
{
    Node root;
    root.dir = true;
    for (const ImageFile& f : files) {
        Node* at = &root;
        std::string rest = upper(f.path);
        for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1))
            at = child_dir(at, rest.substr(0, slash));
        at->children.push_back(Node{rest, false, f.data, {}, 0, 0});
    }
    // The root directory has a fixed size and write_dir checks no bounds, so too many entries must
    // be refused here.
    if (root.children.size() > layout.root_entries)
        return {};

    uint32_t root_sectors = (layout.root_entries * 32 + kSector - 1) / kSector;
    // The FAT's size depends on the number of clusters, which depends on the space the two FATs
    // leave, so both are worked out in rounds. The default layout goes from 1 sector and 2863
    // clusters to 9 sectors and 2847 clusters, and stays there.
    uint32_t fat_sectors = 1, clusters = 0;
    for (int round = 0; round < 4; ++round) {
        clusters = (layout.sectors - 1 - 2 * fat_sectors - root_sectors) / layout.sectors_per_cluster;
        uint32_t fat_bytes = layout.fat16 ? (clusters + 2) * 2 : (clusters + 2) * 3 / 2 + 1;
        fat_sectors = (fat_bytes + kSector - 1) / kSector;
    }
    // Readers tell FAT12 from FAT16 by the cluster count alone: below 4085 it is FAT12, below
    // 65525 FAT16. A layout whose count contradicts its fat16 flag is refused.
    if (layout.fat16 != (clusters >= 4085) || clusters >= 65525)
        return {};

    size_t base = layout.partitioned ? 63 * kSector : 0;
    std::vector<uint8_t> image(base + size_t{layout.sectors} * kSector, 0);
    FatWriter w{&image, {}, layout.fat16};
    w.p.volume = base;
    // One boot sector, two FATs, the root directory, then the clusters. The boot sector fields
    // below must describe this same order.
    w.p.fat = base + kSector;
    w.p.root = w.p.fat + 2 * size_t{fat_sectors} * kSector;
    w.p.data = w.p.root + size_t{root_sectors} * kSector;
    w.p.cluster_bytes = size_t{layout.sectors_per_cluster} * kSector;
    w.limit = clusters + 2;

    uint8_t media = layout.fat16 ? 0xF8 : 0xF0;
    const uint8_t jump[] = {0xEB, 0x3C, 0x90};
    std::memcpy(image.data() + base, jump, 3);
    std::memcpy(image.data() + base + 3, "WPTEST  ", 8);
    put16(&image, base + 11, kSector);
    image[base + 13] = layout.sectors_per_cluster;
    put16(&image, base + 14, 1);
    image[base + 16] = 2;
    put16(&image, base + 17, layout.root_entries);
    // A count that does not fit 16 bits is written as 0 here and goes into the 32-bit field at
    // offset 32 instead.
    put16(&image, base + 19, layout.sectors < 65536 ? layout.sectors : 0);
    image[base + 21] = media;
    put16(&image, base + 22, fat_sectors);
    put16(&image, base + 24, 18);
    put16(&image, base + 26, 2);
    put32(&image, base + 28, layout.partitioned ? 63 : 0);
    put32(&image, base + 32, layout.sectors < 65536 ? 0 : layout.sectors);
    image[base + 38] = 0x29;
    std::memcpy(image.data() + base + 43, "NO NAME    ", 11);
    std::memcpy(image.data() + base + 54, layout.fat16 ? "FAT16   " : "FAT12   ", 8);
    put16(&image, base + 510, 0xAA55);
    if (layout.partitioned) {
        // The first entry of the partition table: active, the type, the first sector and the
        // length. The cylinder, head and sector fields stay zero.
        image[446] = 0x80;
        image[446 + 4] = layout.fat16 ? 0x06 : 0x01;
        put32(&image, 446 + 8, 63);
        put32(&image, 446 + 12, layout.sectors);
        put16(&image, 510, 0xAA55);
    }

    // Entry 0 repeats the media byte with all higher bits set: 0xFF0 for FAT12, 0xFFF8 for FAT16.
    w.set_fat(0, layout.fat16 ? 0xFF00u | media : 0xF00u | media);
    w.set_fat(1, layout.fat16 ? 0xFFFF : 0xFFF);
    if (!w.allocate_tree(&root))
        return {};
    w.write_dir(root, w.p.root, 0, true);
    // set_fat changes only the first FAT, so the second is copied once all chains are in place.
    std::memcpy(image.data() + w.p.fat + size_t{fat_sectors} * kSector, image.data() + w.p.fat,
                size_t{fat_sectors} * kSector);
    if (places)
        *places = w.p;
    return image;
}

// ---------------------------------------------------------------- archives

bool write_archive(const std::string& path, ArchiveKind kind, const std::vector<ImageFile>& files,
                   std::string* error, const ArchiveOptions& options)
{
    // From here on rc holds the first result other than ARCHIVE_OK, and every later step but the
    // cleanup is skipped. A mere warning counts as a failure too.
    struct archive* a = archive_write_new();
    int rc = ARCHIVE_OK;
    switch (kind) {
    case ArchiveKind::kIso:
        rc = archive_write_set_format_iso9660(a);
        break;
    case ArchiveKind::kZip:
        rc = archive_write_set_format_zip(a);
        break;
    case ArchiveKind::kSevenZip:
        rc = archive_write_set_format_7zip(a);
        break;
    case ArchiveKind::kTarGzip:
        rc = archive_write_set_format_pax_restricted(a);
        if (rc == ARCHIVE_OK)
            rc = archive_write_add_filter_gzip(a);
        break;
    }
    // Options and passphrase apply to the format and filter chosen above, and must be set before
    // the archive is opened.
    if (rc == ARCHIVE_OK && !options.options.empty())
        rc = archive_write_set_options(a, options.options.c_str());
    if (rc == ARCHIVE_OK && !options.passphrase.empty())
        rc = archive_write_set_passphrase(a, options.passphrase.c_str());
    if (rc == ARCHIVE_OK)
        rc = archive_write_open_filename(a, path.c_str());
    std::map<std::string, bool> dirs;
    for (const ImageFile& f : files) {
        if (rc != ARCHIVE_OK)
            break;
        struct archive_entry* e = archive_entry_new();
        // Writes an entry for each parent directory the first time it appears: "a/b/c.txt" gives
        // "a", "a/b" and then the file. Prefixes that are empty, absolute or contain ".." get no
        // entry, though the file keeps its path as given.
        for (size_t slash = f.path.find('/'); slash != std::string::npos && rc == ARCHIVE_OK;
             slash = f.path.find('/', slash + 1)) {
            std::string dir = f.path.substr(0, slash);
            if (dirs[dir] || dir.empty() || dir[0] == '/' || dir.find("..") != std::string::npos)
                continue;
            dirs[dir] = true;
            archive_entry_clear(e);
            archive_entry_set_pathname(e, dir.c_str());
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            archive_entry_set_mtime(e, kUnixTime, 0);
            rc = archive_write_header(a, e);
        }
        // The entry object is shared with the directories above, so their type and mode must be
        // cleared first.
        archive_entry_clear(e);
        archive_entry_set_pathname(e, f.path.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(f.data.size()));
        archive_entry_set_mtime(e, kUnixTime, 0);
        if (rc == ARCHIVE_OK)
            rc = archive_write_header(a, e);
        // A short write counts as an error, since the header has already promised the full size.
        if (rc == ARCHIVE_OK && !f.data.empty() &&
            archive_write_data(a, f.data.data(), f.data.size()) != static_cast<la_ssize_t>(f.data.size()))
            rc = ARCHIVE_FATAL;
        archive_entry_free(e);
    }
    if (rc != ARCHIVE_OK && error)
        *error = archive_error_string(a) ? archive_error_string(a) : "archive writer failed";
    // Closing still writes data, such as the central directory of a ZIP file, so it can fail by
    // itself. Its message is stored only if no earlier error has been reported.
    if (archive_write_close(a) != ARCHIVE_OK && rc == ARCHIVE_OK) {
        rc = ARCHIVE_FATAL;
        if (error)
            *error = archive_error_string(a) ? archive_error_string(a) : "archive writer failed";
    }
    archive_write_free(a);
    return rc == ARCHIVE_OK;
}

// ---------------------------------------------------------------- setup compression

namespace {

std::string le16(uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Groups of eight literals behind a control byte of all ones.
std::string literals(const std::string& data)
{
    // Ten bytes become 12: a control byte and eight literals, then a control byte and two. The
    // last control byte may thus announce more literals than follow.
    std::string out;
    for (size_t at = 0; at < data.size(); at += 8) {
        out += static_cast<char>(0xFF);
        out += data.substr(at, 8);
    }
    return out;
}

}  // namespace

std::string szdd_file(const std::string& data, char missing)
{
    // A header of 14 bytes: the signature, the mode 'A', the missing character and the expanded
    // length.
    return std::string("SZDD\x88\xF0\x27\x33", 8) + 'A' + missing + le32(static_cast<uint32_t>(data.size())) +
           literals(data);
}

std::string kwaj_file(const std::string& data, const std::string& name, const std::string& ext)
{
    // Each flag announces one optional field, and the fields must follow in this order: length,
    // name, extension. With the name "SETUP" and no extension the flags are 0x09, the optional
    // part has 4 + 6 bytes, and the data starts at 14 + 10 = 24.
    uint16_t flags = 0x01 | (name.empty() ? 0 : 0x08) | (ext.empty() ? 0 : 0x10);
    std::string optional = le32(static_cast<uint32_t>(data.size()));
    if (!name.empty())
        optional += name + '\0';
    if (!ext.empty())
        optional += ext + '\0';
    std::string head = std::string("KWAJ\x88\xF0\x27\xD1", 8) + le16(2) + le16(static_cast<uint32_t>(14 + optional.size())) + le16(flags);
    return head + optional + literals(data);
}

namespace {

// One MSZIP block: "CK" and the block deflated on its own, as a complete raw
// deflate stream (it refers to nothing of the blocks before it).
std::string mszip_block(const std::string& piece)
{
    z_stream z{};
    // Negative window bits ask zlib for raw deflate data, without its header and checksum.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // With room for the worst case, a single deflate call can finish the stream; total_out then
    // gives the real length.
    std::string out(deflateBound(&z, static_cast<uLong>(piece.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? "CK" + out : std::string();
}

}  // namespace

// Lays out the header, one folder entry, the file entries and the data blocks. The parts behind
// the header are built first, because it holds the total size and the folder entry holds where the
// data starts.
std::string cab_file(const std::vector<ImageFile>& files, CabCompression compression)
{
    constexpr size_t kHeader = 36, kFolder = 8, kBlock = 32768;
    std::string entries, folder;
    for (const ImageFile& f : files) {
        std::string name = f.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        // The folder's length before the file is appended is the file's offset in the uncompressed
        // data. Files of 40000 and 10000 bytes get the offsets 0 and 40000.
        entries += le32(static_cast<uint32_t>(f.data.size())) + le32(static_cast<uint32_t>(folder.size())) + le16(0) +
                   le16(kDate) + le16(kTime) + le16(0x20) + name + '\0';
        folder += f.data;
    }
    std::string blocks;
    size_t count = 0;
    // Blocks cut the joined data every 32768 bytes without regard to file borders: 50000 bytes
    // give blocks of 32768 and 17232. The leading zero stands for no checksum.
    for (size_t at = 0; at < folder.size(); at += kBlock, ++count) {
        std::string piece = folder.substr(at, kBlock);
        std::string data = compression == CabCompression::kMszip ? mszip_block(piece) : piece;
        blocks += le32(0) + le16(static_cast<uint32_t>(data.size())) + le16(static_cast<uint32_t>(piece.size())) + data;
    }
    size_t data_at = kHeader + kFolder + entries.size();
    std::string header = std::string("MSCF", 4) + le32(0) + le32(static_cast<uint32_t>(data_at + blocks.size())) +
                         le32(0) + le32(kHeader + kFolder) + le32(0) + std::string("\x03\x01", 2) + le16(1) +
                         le16(static_cast<uint32_t>(files.size())) + le16(0) + le16(0) + le16(0);
    std::string folder_entry = le32(static_cast<uint32_t>(data_at)) + le16(static_cast<uint32_t>(count)) +
                               le16(compression == CabCompression::kMszip ? 1 : 0);
    return header + folder_entry + entries + blocks;
}

// Replaces an existing file but makes no folders, so the parent folder must exist.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace winplat::testing
