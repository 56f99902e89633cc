// Opening the picture: pellum.emf by its bare name, or the file named on the
// command line, an enhanced metafile or a Windows metafile told apart by its first
// bytes. A Windows metafile becomes an enhanced one through SetWinMetaFileBits,
// with its physical size: a placeable file's bounding box over its units per
// inch; a plain file's own window extent at 96 per inch. Then it is placed,
// turned and printed exactly as pellum.emf is.
#include <cstdio>
#include <cstring>
#include <vector>

#include "viewer.h"

char szPicture[260] = "pellum.emf";

namespace {

BOOL pictureNamed = FALSE;   // a file was named on the command line
BOOL failureSaid = FALSE;    // why it cannot be shown was said on standard error

const unsigned long kPlaceableKey = 0x9AC6CDD7UL;
const size_t kPlaceableSize = 22;
const size_t kMaxPictureBytes = size_t(256) << 20;

unsigned Word(const std::vector<unsigned char>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned long Dword(const std::vector<unsigned char>& b, size_t at)
{
    return Word(b, at) | (static_cast<unsigned long>(Word(b, at + 2)) << 16);
}

// Reads the whole file; FALSE when it cannot be read.
BOOL ReadPictureFile(const char* path, std::vector<unsigned char>* bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return FALSE;
    unsigned char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0 && bytes->size() <= kMaxPictureBytes)
        bytes->insert(bytes->end(), block, block + got);
    BOOL ok = !std::ferror(f) && bytes->size() <= kMaxPictureBytes;
    std::fclose(f);
    return ok;
}

// The first window extent a Windows metafile sets.
int CALLBACK FindWindowExtent(HDC, HANDLETABLE*, METARECORD* rec, int, LPARAM data)
{
    if (rec->rdFunction != META_SETWINDOWEXT || rec->rdSize < 5)
        return 1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(rec) + 6;
    SIZE* ext = reinterpret_cast<SIZE*>(data);
    ext->cy = static_cast<short>(p[0] | (p[1] << 8));
    ext->cx = static_cast<short>(p[2] | (p[3] << 8));
    return 0;
}

// The Windows metafile bits (without a placeable header) as an enhanced metafile
// xExt by yExt hundredths of a millimetre.
HENHMETAFILE Convert(const unsigned char* bits, size_t size, LONG xExt, LONG yExt)
{
    METAFILEPICT mfp;
    mfp.mm = MM_ANISOTROPIC;
    mfp.xExt = xExt;
    mfp.yExt = yExt;
    mfp.hMF = NULL;
    return SetWinMetaFileBits(static_cast<UINT>(size), bits, NULL, &mfp);
}

HENHMETAFILE OpenNamedPicture(const char* path, const char** why)
{
    std::vector<unsigned char> b;
    if (!ReadPictureFile(path, &b)) {
        *why = "cannot be read";
        return NULL;
    }
    *why = "is not a metafile";
    if (b.size() >= 44 && Dword(b, 0) == EMR_HEADER && Dword(b, 40) == ENHMETA_SIGNATURE)
        return SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    if (b.size() >= kPlaceableSize && Dword(b, 0) == kPlaceableKey) {
        LONG left = static_cast<short>(Word(b, 6)), top = static_cast<short>(Word(b, 8));
        LONG right = static_cast<short>(Word(b, 10)), bottom = static_cast<short>(Word(b, 12));
        LONG inch = static_cast<LONG>(Word(b, 14));
        LONG w = right > left ? right - left : left - right;
        LONG h = bottom > top ? bottom - top : top - bottom;
        if (inch == 0 || w == 0 || h == 0)
            return NULL;
        return Convert(b.data() + kPlaceableSize, b.size() - kPlaceableSize, MulDiv(w, 2540, inch),
                       MulDiv(h, 2540, inch));
    }
    HMETAFILE hmf = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data());
    if (!hmf)
        return NULL;
    SIZE ext = {0, 0};
    EnumMetaFile(NULL, hmf, FindWindowExtent, reinterpret_cast<LPARAM>(&ext));
    DeleteMetaFile(hmf);
    LONG w = ext.cx < 0 ? -ext.cx : ext.cx, h = ext.cy < 0 ? -ext.cy : ext.cy;
    if (w == 0 || h == 0) {
        *why = "sets no window extent, so it has no size";
        return NULL;
    }
    return Convert(b.data(), b.size(), MulDiv(w, 2540, 96), MulDiv(h, 2540, 96));
}

}  // namespace

void NamePicture(LPCSTR commandLine)
{
    std::strcpy(szPicture, "pellum.emf");
    pictureNamed = FALSE;
    failureSaid = FALSE;
    const char* s = commandLine ? commandLine : "";
    while (*s == ' ' || *s == '\t')
        ++s;
    size_t n = std::strlen(s);
    if (*s == '"') {
        ++s;
        const char* end = std::strchr(s, '"');
        n = end ? size_t(end - s) : std::strlen(s);
    } else {
        while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
            --n;
    }
    if (n == 0 || n >= sizeof szPicture)
        return;
    std::memcpy(szPicture, s, n);
    szPicture[n] = '\0';
    pictureNamed = TRUE;
}

HENHMETAFILE OpenPictureFile()
{
    if (!pictureNamed)
        return GetEnhMetaFileA(szPicture);
    const char* why = "";
    HENHMETAFILE hemf = OpenNamedPicture(szPicture, &why);
    if (!hemf && !failureSaid) {
        std::fprintf(stderr, "%s: %s %s\n", szAppName, szPicture, why);
        failureSaid = TRUE;
    }
    return hemf;
}
