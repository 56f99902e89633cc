// Settings files with Windows INI rules: sections and keys match without regard to
// case, lines starting with ';' are comments, names and values are trimmed, the first
// of duplicate sections or keys wins. Writes replace the file through a temporary
// file and a rename, so a crash never leaves a half-written file behind.
//
// A settings file is read once and kept; before a kept copy is used, one stat of
// the file tells whether it is still the file that was read (its device, inode,
// size, modification and change times), so a change made by hand is seen at once.
// The settings directory's names are kept the same way, checked by the
// directory's own identity and times, so a file is found without regard to case
// without reading the directory for each key. A copy read within the time
// stamps' granularity of its file's last change is read again next time, since
// a later change might not move the time. Files on the mapped drives are read
// through the drive each time.
#include "kernel/kernel_internal.h"
#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

namespace winplat::kernel {

// ---------------------------------------------------------------- settings directory

namespace {

constexpr int64_t kRacyNanoseconds = 100'000'000;  // coarser than any file system's time stamps

// What tells a file or directory from its earlier self without reading it.
struct Signature {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {}, ctime = {};

    explicit Signature(const struct stat& st)
        : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim)
    {
    }
    Signature() = default;
    bool operator==(const Signature& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

int64_t nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// True when a change made now might leave the modification time as it is.
bool racy(const struct stat& st)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now) - nanoseconds(st.st_mtim) < kRacyNanoseconds;
}

// The settings directory's names as last read, in the order the directory gave them.
struct KeptDirectory {
    std::string path;
    Signature signature;
    bool trusted = false;  // false: read the directory again before the names are used
    std::vector<std::string> names;
    // The path settings_file gave last for a name the trusted names lack: the
    // load that follows it knows the file is missing without trying to open
    // it. Taken by that load; empty otherwise.
    std::string missing;
};

KeptDirectory g_directory;

std::string settings_directory_path()
{
    if (const char* home = getenv("WINPLAT_HOME"); home && *home)
        return home;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/winplat";
    if (const char* user = getenv("HOME"); user && *user)
        return std::string(user) + "/.config/winplat";
    return ".winplat";
}

// The settings directory, created when missing, with its names read again
// unless the kept ones still hold.
const KeptDirectory& settings_listing()
{
    std::string dir = settings_directory_path();
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (stat(dir.c_str(), &st) != 0)
            st = {};
    }
    KeptDirectory& kept = g_directory;
    if (kept.trusted && kept.path == dir && kept.signature == Signature(st))
        return kept;
    kept.path = std::move(dir);
    kept.names.clear();
    kept.trusted = false;
    // Taken before the directory is read: a change while it is read moves them.
    kept.signature = Signature(st);
    bool listed = false;
    if (DIR* d = opendir(kept.path.c_str())) {
        listed = true;
        while (dirent* e = readdir(d))
            kept.names.emplace_back(e->d_name);
        closedir(d);
    }
    kept.trusted = listed && S_ISDIR(st.st_mode) && !racy(st);
    return kept;
}

}  // namespace

std::string settings_directory() { return settings_listing().path; }

namespace {

// A file in the settings directory, found without regard to case so that a
// hand-made win.ini serves as WIN.INI; a new file gets the name as given.
std::string settings_file(const std::string& name)
{
    const KeptDirectory& dir = settings_listing();
    const std::string* found = nullptr;
    for (const std::string& entry : dir.names) {
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) {
            found = &entry;
            if (entry == name)
                break;
        }
    }
    std::string path = dir.path + "/" + (found ? *found : name);
    g_directory.missing = dir.trusted && !found ? path : std::string();
    return path;
}

// Host path of a settings file name: a bare name lands in the settings directory,
// a host-absolute path (the platform's own use) stands as it is, and a DOS path
// goes through the drive mapping. Anything else is refused (empty result).
std::string host_path_of(LPCSTR file_name)
{
    if (!file_name || !*file_name)
        return {};
    std::string_view name(file_name);
    if (name.front() == '/')
        return std::string(name);
    bool dos_form = name.find('\\') != std::string_view::npos ||
                    (name.size() >= 2 && name[1] == ':');
    if (dos_form) {
        std::string host;
        if (resolve_dos_path(file_name, false, &host) != 0)
            return {};
        return host;
    }
    if (name.find('/') != std::string_view::npos || name == "." || name == "..")
        return {};
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return {};
    return settings_file(std::string(name));
}

std::string win_ini_path() { return settings_file("WIN.INI"); }

// ---------------------------------------------------------------- parsing

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

enum class LineKind { Other, Section, Key };

struct Line {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

Line classify(std::string_view raw)
{
    Line line;
    std::string_view s = trim(raw);
    if (s.empty() || s.front() == ';')
        return line;
    if (s.front() == '[') {
        size_t close = s.find(']');
        if (close == std::string_view::npos)
            return line;
        line.kind = LineKind::Section;
        line.name = trim(s.substr(1, close - 1));
        return line;
    }
    size_t eq = s.find('=');
    line.kind = LineKind::Key;
    if (eq == std::string_view::npos) {
        line.name = s;
        return line;
    }
    line.name = trim(s.substr(0, eq));
    line.value = trim(s.substr(eq + 1));
    if (line.name.empty())
        line.kind = LineKind::Other;
    return line;
}

// Larger settings files are read as far as this.
constexpr size_t kMaxIniBytes = 16u << 20;

// A settings file split into lines, with the text kept so views stay valid.
struct IniFile {
    std::string text;
    std::vector<std::string_view> lines;  // without their line ends
    bool crlf = false;                    // the file's lines end in CR LF
};

// Splits the text into lines.
void split_lines(IniFile* file)
{
    std::string_view all(file->text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            file->crlf = true;
        }
        file->lines.push_back(line);
        start = end + 1;
    }
}

// A settings file as last read, and what its file looked like then.
struct KeptFile {
    Signature signature;
    bool trusted = false;
    std::shared_ptr<const IniFile> file;
};

std::unordered_map<std::string, KeptFile> g_files;

// Reads a host file outside the drives: its bytes and the signature of the
// file they came from. False when it cannot be read.
bool read_host_file(const std::string& path, std::string* text, struct stat* st)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fstat(fd, st) == 0 && S_ISREG(st->st_mode);
    if (ok) {
        text->resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st->st_size), kMaxIniBytes)));
        size_t done = 0;
        while (done < text->size()) {
            ssize_t n = read(fd, text->data() + done, text->size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        text->resize(done);
    }
    close(fd);
    return ok;
}

// The settings file at a host path, nullptr when it cannot be read.
std::shared_ptr<const IniFile> load(const std::string& path)
{
    if (!g_directory.missing.empty() && path == g_directory.missing) {
        g_directory.missing.clear();
        return nullptr;  // the settings directory, just checked, has no such file
    }
    // Settings files of a drive may lie in a disk image or archive.
    if (dos_host_path_on_drive(path)) {
        auto file = std::make_shared<IniFile>();
        if (!dos_read_host_file(path, kMaxIniBytes, &file->text))
            return nullptr;
        split_lines(file.get());
        return file;
    }
    auto it = g_files.find(path);
    if (it != g_files.end()) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            g_files.erase(it);
            return nullptr;
        }
        if (it->second.trusted && it->second.signature == Signature(st))
            return it->second.file;
    }
    auto file = std::make_shared<IniFile>();
    struct stat st;
    if (!read_host_file(path, &file->text, &st)) {
        if (it != g_files.end())
            g_files.erase(it);
        return nullptr;
    }
    split_lines(file.get());
    KeptFile& kept = g_files[path];
    kept.signature = Signature(st);
    kept.trusted = !racy(st);
    kept.file = file;
    return file;
}

// Forgets what was read of a file this process is about to replace.
void forget(const std::string& path)
{
    g_files.erase(path);
    g_directory.trusted = false;
    g_directory.missing.clear();
}

// Index of the line that opens section, or -1.
long find_section(const IniFile& file, std::string_view section)
{
    for (size_t i = 0; i < file.lines.size(); ++i) {
        Line l = classify(file.lines[i]);
        if (l.kind == LineKind::Section && same_name(l.name, section))
            return static_cast<long>(i);
    }
    return -1;
}

// Calls fn(line index, line) for the key lines of the section opened at line start.
template <typename Fn>
void for_each_key(const IniFile& file, long start, Fn fn)
{
    for (size_t i = static_cast<size_t>(start) + 1; i < file.lines.size(); ++i) {
        Line l = classify(file.lines[i]);
        if (l.kind == LineKind::Section)
            break;
        if (l.kind == LineKind::Key && !fn(i, l))
            break;
    }
}

std::optional<std::string> lookup(const IniFile& file, std::string_view section, std::string_view key)
{
    long start = find_section(file, section);
    if (start < 0)
        return std::nullopt;
    std::optional<std::string> result;
    for_each_key(file, start, [&](size_t, const Line& l) {
        if (!same_name(l.name, key))
            return true;
        std::string_view v = l.value;
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        result = std::string(v);
        return false;
    });
    return result;
}

// ---------------------------------------------------------------- copying results

// Copies a string into the caller's buffer, truncated to fit; returns the length copied.
DWORD copy_string(std::string_view s, LPSTR out, DWORD size)
{
    if (!out || size == 0)
        return 0;
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    size_t nul = s.find('\0');
    if (nul != std::string_view::npos && nul < n)
        n = nul;
    memcpy(out, s.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Copies a list of names, each NUL-terminated, with a final extra NUL. When the
// list does not fit, the last name is cut and the result is size - 2, as Windows does.
DWORD copy_list(const std::vector<std::string>& names, LPSTR out, DWORD size)
{
    if (!out || size == 0)
        return 0;
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    out[1] = '\0';
    size_t pos = 0;
    for (const std::string& name : names) {
        std::string_view n(name.c_str());  // up to an embedded NUL
        if (pos + n.size() + 2 > size) {
            size_t room = size - 2 - pos;
            memcpy(out + pos, n.data(), room);
            pos += room;
            out[pos] = '\0';
            out[pos + 1] = '\0';
            return size - 2;
        }
        memcpy(out + pos, n.data(), n.size());
        pos += n.size();
        out[pos++] = '\0';
    }
    out[pos] = '\0';
    return static_cast<DWORD>(pos == 0 ? 0 : pos);
}

DWORD get_string(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, DWORD size, const std::string& path)
{
    if (!out || size == 0)
        return 0;
    std::shared_ptr<const IniFile> loaded = path.empty() ? nullptr : load(path);

    if (!section || !key) {
        std::vector<std::string> names;
        if (loaded && !section) {
            for (std::string_view raw : loaded->lines) {
                Line l = classify(raw);
                if (l.kind == LineKind::Section)
                    names.emplace_back(l.name);
            }
        } else if (loaded) {
            long start = find_section(*loaded, section);
            if (start >= 0)
                for_each_key(*loaded, start, [&](size_t, const Line& l) {
                    names.emplace_back(l.name);
                    return true;
                });
        }
        return copy_list(names, out, size);
    }

    if (loaded)
        if (std::optional<std::string> value = lookup(*loaded, trim(section), trim(key)))
            return copy_string(*value, out, size);
    // The default is handed back as given, trailing blanks included, as the 16-bit
    // system does; programs read "EXE " and rely on its blank.
    return copy_string(fallback ? std::string_view(fallback) : std::string_view(), out, size);
}

bool has_key(LPCSTR section, LPCSTR key, const std::string& path)
{
    if (path.empty())
        return false;
    std::shared_ptr<const IniFile> file = load(path);
    return file && lookup(*file, trim(section), trim(key)).has_value();
}

// Reads an integer as Windows does: an optional minus sign and leading digits;
// an empty or missing value gives the default, anything else without digits 0.
UINT get_int(LPCSTR section, LPCSTR key, INT fallback, const std::string& path)
{
    if (!section || !key)
        return static_cast<UINT>(fallback);
    std::shared_ptr<const IniFile> file = path.empty() ? nullptr : load(path);
    if (!file)
        return static_cast<UINT>(fallback);
    std::optional<std::string> value = lookup(*file, trim(section), trim(key));
    if (!value || value->empty())
        return static_cast<UINT>(fallback);
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    uint32_t n = 0;
    while (*p >= '0' && *p <= '9')
        n = n * 10 + static_cast<uint32_t>(*p++ - '0');
    return negative ? 0u - n : n;
}

// ---------------------------------------------------------------- writing

bool replace_file(const std::string& path, const std::string& contents)
{
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty())
        dir = ".";
    std::string temp = dir + "/.winplat-ini-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || fchmod(fd, 0644) != 0) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    close(fd);
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool has_line_break(LPCSTR s)
{
    return s && (strchr(s, '\n') || strchr(s, '\r'));
}

BOOL write_string(LPCSTR section, LPCSTR key, LPCSTR value, const std::string& path)
{
    if (path.empty() || !section)
        return FALSE;
    // A name or value with a line break would write lines the caller never meant.
    if (has_line_break(section) || has_line_break(key) || has_line_break(value) ||
        strchr(section, ']') || (key && strchr(key, '=')))
        return FALSE;
    std::string_view sec = trim(section);
    std::string_view k = key ? trim(key) : std::string_view();
    if (sec.empty() || (key && k.empty()))
        return FALSE;

    std::shared_ptr<const IniFile> loaded = load(path);
    static const IniFile kNoFile;
    const IniFile& file = loaded ? *loaded : kNoFile;
    bool exists = loaded != nullptr;
    if (!exists && (!key || !value))
        return TRUE;  // nothing to delete
    const char* eol = file.crlf ? "\r\n" : "\n";

    std::vector<std::string> out;
    out.reserve(file.lines.size() + 2);
    for (std::string_view l : file.lines)
        out.emplace_back(l);
    // A file ending in a line break splits into a last empty piece; drop it, it is re-added.
    bool ends_with_break = !file.text.empty() && file.text.back() == '\n';
    if (ends_with_break && !out.empty() && out.back().empty())
        out.pop_back();

    long start = find_section(file, sec);
    std::string new_line = key && value ? std::string(k) + "=" + value : std::string();

    if (start < 0) {
        if (!key || !value)
            return TRUE;
        if (!out.empty() && !trim(out.back()).empty())
            out.emplace_back("");
        out.push_back("[" + std::string(sec) + "]");
        out.push_back(new_line);
    } else if (!key) {
        // Delete the whole section: its header and every line up to the next section.
        size_t end = static_cast<size_t>(start) + 1;
        while (end < out.size() && classify(out[end]).kind != LineKind::Section)
            ++end;
        out.erase(out.begin() + start, out.begin() + static_cast<long>(end));
    } else {
        long found = -1;
        size_t last_key = static_cast<size_t>(start);
        for_each_key(file, start, [&](size_t i, const Line& l) {
            last_key = i;
            if (same_name(l.name, k)) {
                found = static_cast<long>(i);
                return false;
            }
            return true;
        });
        if (found >= 0) {
            if (value)
                out[static_cast<size_t>(found)] = new_line;
            else
                out.erase(out.begin() + found);
        } else if (value) {
            out.insert(out.begin() + static_cast<long>(last_key) + 1, new_line);
        }
    }

    std::string contents;
    for (const std::string& l : out) {
        contents += l;
        contents += eol;
    }
    forget(path);
    return replace_file(path, contents) ? TRUE : FALSE;
}

}  // namespace

std::string platform_ini_path() { return settings_file("winplat.ini"); }

std::string platform_setting(const char* section, const char* key, const char* fallback)
{
    char buffer[1024];
    get_string(section, key, fallback, buffer, sizeof buffer, platform_ini_path());
    return buffer;
}

void profile_reset()
{
    g_files.clear();
    g_directory = KeptDirectory{};
}

namespace {

struct WinIniSupplied {
    std::string section, key;
    WinIniProvider provider;
};

// Registered once by the layers above, at start-up; kernel resets keep them.
std::vector<WinIniSupplied>& win_ini_providers()
{
    static std::vector<WinIniSupplied> providers;
    return providers;
}

WinIniProvider provider_for(LPCSTR section, LPCSTR key)
{
    if (!section || !key)
        return nullptr;
    for (const WinIniSupplied& p : win_ini_providers())
        if (strcasecmp(p.section.c_str(), std::string(trim(section)).c_str()) == 0 &&
            strcasecmp(p.key.c_str(), std::string(trim(key)).c_str()) == 0)
            return p.provider;
    return nullptr;
}

}  // namespace

void set_win_ini_provider(const char* section, const char* key, WinIniProvider provider)
{
    win_ini_providers().push_back({section, key, provider});
}

}  // namespace winplat::kernel

using namespace winplat::kernel;

UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault)
{
    return get_int(lpAppName, lpKeyName, nDefault, win_ini_path());
}

DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize)
{
    if (WinIniProvider provider = provider_for(lpAppName, lpKeyName); provider && lpReturnedString && nSize) {
        std::string value;
        if (!has_key(lpAppName, lpKeyName, win_ini_path()) && provider(&value))
            return copy_string(value, lpReturnedString, nSize);
    }
    return get_string(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, win_ini_path());
}

BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString)
{
    return write_string(lpAppName, lpKeyName, lpString, win_ini_path());
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    return get_int(lpAppName, lpKeyName, nDefault, host_path_of(lpFileName));
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    return get_string(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, host_path_of(lpFileName));
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    return write_string(lpAppName, lpKeyName, lpString, host_path_of(lpFileName));
}
