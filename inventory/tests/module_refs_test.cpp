// Module resolution over record trees built in memory (directory lookups, the
// order of the search path, what is accepted by file and by module name, the
// two tables and their limits) and over files on drive C: (reads on demand and
// a whole two-pass resolution).
#include "engine/module_refs.h"

#include "engine/exe_header.h"
#include "engine_tree.h"
#include "tests/ne_writer.h"

namespace kelvane_testing {
namespace {

using winplat::testing::NeFile;
using winplat::testing::build_ne_file;
using winplat::testing::write_binary_file;

using ModuleRefsTest = EngineTest;
using Pairs = std::vector<std::pair<WORD, WORD>>;

// Kinds are bit sets: a library carries KIND_LIBRARY on top of KIND_WINDOWS, so the two constants
// differ in that bit alone.
constexpr WORD kProgram = KIND_WINDOWS;
constexpr WORD kLibrary = KIND_WINDOWS | KIND_LIBRARY;

// A path is followed segment by segment from the drive, and 0 is the answer when a segment has no
// match. The drive needs its backslash, the comparison respects case, and a trailing backslash
// makes no difference.
TEST_F(ModuleRefsTest, FindDirectoryNamesDrivesAndDirectories)
{
    RecordTree tree;
    WORD c = tree.folder("C:");
    WORD windows = tree.folder("WINDOWS");
    WORD system = tree.folder("SYSTEM");
    tree.file("USER.EXE");
    tree.end();
    tree.end();
    // Ending a folder uses up no record number: USER.EXE is system + 1 and this file system + 2,
    // which the cases below rely on.
    tree.file("SYSTEM.INI", 0);
    tree.folder("MY.DIR");
    tree.end();
    tree.end();
    WORD d = tree.folder("D:");
    WORD util = tree.folder("UTIL");
    tree.end();
    tree.end();
    tree.finish();
    // The expected values are record numbers, so they mean something only if the tree was built
    // without an error.
    ASSERT_TRUE(tree.ok());

    struct Case {
        const char* path;
        WORD record;
    } cases[] = {
        {"C:\\", c},
        {"D:\\", d},
        {"C:\\WINDOWS\\SYSTEM", system},
        {"C:\\WINDOWS\\SYSTEM\\", system},
        {"D:\\UTIL", util},
        {"C:\\WINDOWS\\SYSTEM\\USER", static_cast<WORD>(system + 1)},  // a file's stem, as the core modules are found
        {"C:\\WINDOWS", windows},
        {"C:\\SYSTEM", static_cast<WORD>(system + 2)},  // the file SYSTEM.INI
        {"C:", 0},
        {"WINDOWS\\SYSTEM", 0},
        {"\\WINDOWS", 0},
        {"c:\\windows", 0},
        {"C:\\MY.DIR", 0},
        {"C:\\NOWHERE\\SYSTEM", 0},
        {"E:\\", 0},
        {"", 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FindDirectory(k.path), k.record) << k.path;
}

// Records lie in depth-first order, so a folder's children are not neighbours when one of them has
// a subtree. Counting from C: as c, the folder APP\USER is c + 4, the file in it c + 5 and
// APP\USER.DLL c + 6; a search for USER after c + 4 must answer c + 6.
TEST_F(ModuleRefsTest, FindInDirectoryWalksOnlyTheFoldersChildren)
{
    RecordTree tree;
    WORD c = tree.folder("C:");
    WORD empty = tree.folder("EMPTY");
    tree.end();
    WORD app = tree.folder("APP");
    // The module name differs from the stem here and in the library below, so a hit shows which of
    // the two was compared.
    WORD exe = tree.file("USER.EXE", kProgram, "USEREXE");
    WORD sub = tree.folder("USER");
    tree.file("USER.DLL", kLibrary);  // inside APP\USER, not a child of APP
    tree.end();
    WORD dll = tree.file("USER.DLL", kLibrary, "USERLIB");
    // A name without a dot is compared whole. It also guards against prefix matches: USER must not
    // find USERS, nor USE find either.
    WORD bare = tree.file("USERS", kLibrary);
    tree.end();
    tree.end();
    tree.finish();

    struct Case {
        const char* name;
        // With after at 0 the walk starts at the first child, otherwise behind the given record;
        // by_module at 1 compares module names instead of file stems. A found of 0 means no
        // further match.
        WORD directory, after, by_module, found;
    } cases[] = {
        {"USER", app, 0, 0, exe},
        {"USER", app, exe, 0, sub},     // folders take part by file name
        {"USER", app, sub, 0, dll},     // behind the subfolder's whole subtree
        {"USER", app, dll, 0, 0},
        {"USERS", app, 0, 0, bare},
        {"USE", app, 0, 0, 0},
        {"USERLIB", app, 0, 1, dll},
        {"USEREXE", app, 0, 1, exe},
        {"USER", app, 0, 1, 0},
        {"APP", c, 0, 0, app},
        {"APP", c, empty, 0, app},
        {"APP", empty, 0, 0, 0},        // the record behind EMPTY belongs to C:
        {"USER", exe, 0, 0, 0},         // a file has no children
    };
    for (const Case& k : cases)
        EXPECT_EQ(FindInDirectory(k.name, k.directory, k.after, k.by_module), k.found)
            << k.name << " in " << k.directory << " after " << k.after;
}

// A search asked again after a new walk answers from the new tree, even where
// the directory and the name are the same numbers and bytes as before.
TEST_F(ModuleRefsTest, FindInDirectoryAnswersFromTheTreeOfTheLastWalk)
{
    WORD dir = 0, first = 0;
    {
        RecordTree tree;
        tree.folder("C:");
        dir = tree.folder("DIR");
        first = tree.file("LIB.DLL", kLibrary);
        tree.end();
        tree.end();
        tree.finish();
        ASSERT_EQ(FindInDirectory("LIB", dir, 0, 0), first);
        ASSERT_EQ(FindInDirectory("OTHER", dir, 0, 0), 0);
    }
    RecordTree tree;
    tree.folder("C:");
    ASSERT_EQ(tree.folder("DIR"), dir);
    WORD other = tree.file("OTHER.DLL", kLibrary);
    WORD lib = tree.file("LIB.DLL", kLibrary);
    tree.end();
    tree.end();
    tree.finish();
    EXPECT_EQ(FindInDirectory("LIB", dir, 0, 0), lib);
    EXPECT_EQ(FindInDirectory("OTHER", dir, 0, 0), other);
}

// C:\WINDOWS, C:\APP and C:\UTIL on the PATH, with the search list of a screening.
class SearchPathTest : public ModuleRefsTest {
protected:
    // Record numbers filled in by build; program is the importing file in the tests that call it.
    WORD windows = 0, app = 0, program = 0, util = 0;

    // Adds the files in the order given, directly behind their folder. The files of APP follow
    // APP.EXE, so they are counted from program and not from app.
    void build(const std::vector<std::pair<const char*, WORD>>& windows_files,
               const std::vector<std::pair<const char*, WORD>>& app_files,
               const std::vector<std::pair<const char*, WORD>>& util_files)
    {
        RecordTree tree;
        tree.folder("C:");
        windows = tree.folder("WINDOWS");
        for (auto& [name, kind] : windows_files)
            tree.file(name, kind);
        tree.end();
        app = tree.folder("APP");
        program = tree.file("APP.EXE", kProgram);
        for (auto& [name, kind] : app_files)
            tree.file(name, kind);
        tree.end();
        util = tree.folder("UTIL");
        for (auto& [name, kind] : util_files)
            tree.file(name, kind);
        tree.end();
        tree.end();
        tree.finish();
        ASSERT_TRUE(tree.ok());
        // The order of these three calls is the order of the search: WINDOWS, the importer's
        // directory, then UTIL.
        AddSearchEntry(windows);
        AddSearchEntry(0);
        AddSearchEntry(util);
    }
    // Counts from 1, since 0 would be the base record itself. This holds only because build puts
    // no subfolder between the files. The sum is an int and is narrowed back to a record number.
    WORD at(WORD folder, int child) { return static_cast<WORD>(folder + child); }
};

// Either copy would be acceptable, so the position of the search entries alone decides.
TEST_F(SearchPathTest, TheWindowsDirectorysCopyWinsOverTheProgramsOwn)
{
    build({{"MYLIB.DLL", kLibrary}}, {{"MYLIB.DLL", kLibrary}}, {});
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(windows, 1));
}

TEST_F(SearchPathTest, ThePlaceholderStandsForTheImportersOwnDirectory)
{
    build({}, {{"MYLIB.DLL", kLibrary}}, {{"TOOLS.DLL", kLibrary}});
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(program, 1));
    EXPECT_EQ(FindModule("TOOLS", program, 0), at(util, 1));
    // 0 comes back once every search entry has been tried.
    EXPECT_EQ(FindModule("OTHER", program, 0), 0);
}

// A rejected hit must not end the search of its directory: in APP the program at program + 1 is
// refused and the walk goes on to program + 2.
TEST_F(SearchPathTest, ByFileNameOnlyLibrariesAreTaken)
{
    build({{"MYLIB.EXE", kProgram}, {"MYLIB.TXT", 0}},
          {{"MYLIB.EXE", kProgram}, {"MYLIB.DLL", kLibrary}},
          {{"MYLIB.DLL", KIND_OS2 | KIND_LIBRARY}});
    // Both programs called MYLIB are passed over; the one of APP is rejected
    // before MYLIB.DLL behind it in the same directory.
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(program, 2));
    // By module name a Windows program is taken too.
    std::strcpy(RecordAt(at(windows, 1))->moduleName, "MYPROG");
    // No file has the stem MYPROG, so only the module name can match. The record is the same one
    // that the search by file name refused above.
    EXPECT_EQ(FindModule("MYPROG", program, 1), at(windows, 1));
}

// The importer's parent is the drive's own record here. The placeholder is the sole search entry,
// so the library can be found only through it.
TEST_F(SearchPathTest, AProgramInADrivesRootSearchesThatRoot)
{
    RecordTree root_tree;
    root_tree.folder("C:");
    WORD prog = root_tree.file("ROOTAPP.EXE", kProgram);
    WORD lib = root_tree.file("ROOTLIB.DLL", kLibrary);
    root_tree.end();
    root_tree.finish();
    AddSearchEntry(0);
    EXPECT_EQ(FindModule("ROOTLIB", prog, 0), lib);
}

TEST_F(SearchPathTest, CopiesOfANameAreTriedInTheOrderOfTheSearchPathNotOfTheTree)
{
    // Folders F0..Fn-1 each hold LIB.DLL; the search path lists them from the
    // last to the first, the first listed twice. The first two copies met
    // along it are programs and are passed over; one copy lies off the path.
    for (int folders : {4, 20}) {
        RecordTree tree;
        tree.folder("C:");
        std::vector<WORD> dirs, libs;
        for (int i = 0; i < folders; ++i) {
            dirs.push_back(tree.folder(("F" + std::to_string(i)).c_str()));
            const bool passed_over = i >= folders - 2;
            libs.push_back(tree.file("LIB.DLL", passed_over ? kProgram : kLibrary));
            tree.end();
        }
        tree.folder("OFF");
        tree.file("LIB.DLL", kLibrary);
        tree.end();
        tree.folder("APP");
        WORD program = tree.file("APP.EXE", kProgram);
        tree.end();
        tree.end();
        tree.finish();
        ASSERT_TRUE(tree.ok());
        FreeSearchList();
        ASSERT_EQ(NewSearchList(), 0);
        AddSearchEntry(dirs.back());
        AddSearchEntry(0);
        for (int i = folders; i-- > 0;)
            AddSearchEntry(dirs[i]);
        EXPECT_EQ(FindModule("LIB", program, 0), libs[folders - 3]) << folders << " folders";
        EXPECT_EQ(FindModule("NONE", program, 0), 0) << folders << " folders";
    }
}

TEST_F(SearchPathTest, RepeatedSearchesFollowTheImportersFolderTheSearchPathAndTheKinds)
{
    build({{"MYLIB.DLL", kLibrary}}, {{"MYLIB.DLL", kLibrary}}, {{"UTILPROG.EXE", kProgram}, {"MYLIB.DLL", kLibrary}});
    const WORD util_program = at(util, 1);
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(windows, 1));
    // A kind that changed since (a file read again) is seen by the next search.
    RecordAt(at(windows, 1))->kind = kProgram;
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(program, 1));
    EXPECT_EQ(FindModule("MYLIB", util_program, 0), at(util, 2));
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(program, 1));
    // A new search path is followed at once.
    FreeSearchList();
    ASSERT_EQ(NewSearchList(), 0);
    AddSearchEntry(util);
    AddSearchEntry(0);
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(util, 2));
    AddSearchEntry(windows);
    RecordAt(at(windows, 1))->kind = kLibrary;
    RecordAt(at(util, 2))->kind = kProgram;
    EXPECT_EQ(FindModule("MYLIB", program, 0), at(program, 1));
}

TEST_F(SearchPathTest, SystemModulesCountInPassOneOnly)
{
    build({{"USER.EXE", kProgram}, {"KRNL386.EXE", kProgram}, {"KBD.DRV", kLibrary}}, {{"GDI.EXE", kLibrary}}, {});
    SystemModuleTable[0].record = at(windows, 2);  // KERNEL
    SystemModuleTable[2].record = at(windows, 3);  // KEYBOARD, a second row whose name starts with K
    SystemModuleTable[4].record = at(windows, 1);  // USER

    for (WORD pass : {0, 1}) {
        ResolveReference("KERNEL", program, pass);
        ResolveReference("USER", program, pass);
        ResolveReference("KEYBOARD", program, pass);
        ResolveReference("GDI", program, pass);  // no row filled: found by file name
    }
    EXPECT_EQ(pairs(), (Pairs{{program, at(windows, 2)},
                              {program, at(windows, 1)},
                              {program, at(windows, 3)},
                              {program, at(program, 1)}}));
    EXPECT_EQ(RecordAt(at(windows, 2))->refCount, 1u);
    EXPECT_EQ(RecordAt(at(windows, 1))->refCount, 1u);
    EXPECT_EQ(RecordAt(at(windows, 3))->refCount, 1u);
    EXPECT_EQ(RecordAt(at(program, 1))->refCount, 1u);
    EXPECT_EQ(RecordAt(program)->missingCount, 0);
    // A core module's first bytes alone make no core module.
    ResolveReference("KERNE", program, 0);
    ResolveReference("KEYBOARDS", program, 0);
    EXPECT_EQ(RecordAt(program)->missingCount, 2);
    EXPECT_EQ(referenceCount, 4u);
}

// VID.DLL has the stem VID, so the first pass, which compares file names only, counts VIDEO as
// missing. It merely counts; pairs for such names are made in the second pass, which also tries
// module names.
TEST_F(SearchPathTest, ModuleNamesAndMissingNamesInPassTwo)
{
    build({{"VID.DLL", kLibrary}}, {}, {});
    std::strcpy(RecordAt(at(windows, 1))->moduleName, "VIDEO");

    ResolveReference("VIDEO", program, 0);
    ResolveReference("NOWHERE", program, 0);
    EXPECT_EQ(RecordAt(program)->missingCount, 2);
    EXPECT_EQ(referenceCount, 0u);

    RecordAt(program)->missingCount = 0;  // as the second read of the file starts
    ResolveReference("VIDEO", program, 1);
    ResolveReference("NOWHERE", program, 1);
    ResolveReference("NOWHERE", program, 1);  // stored anew
    EXPECT_EQ(RecordAt(at(windows, 1))->refCount, 1u);
    EXPECT_EQ(RecordAt(program)->missingCount, 2);
    // Bit 0x8000 marks an offset into MissingNameStore instead of a record number. NOWHERE takes 7
    // letters and a terminator, 8 bytes, so the first copy lies at offset 0 (0x8000) and the
    // second at 8 (0x8008).
    EXPECT_EQ(pairs(), (Pairs{{program, at(windows, 1)}, {program, 0x8000}, {program, 0x8008}}));
    EXPECT_STREQ(MissingNameStore, "NOWHERE");
    EXPECT_STREQ(MissingNameStore + 8, "NOWHERE");
    EXPECT_EQ(missingUsed, 16u);
}

// The name store ends at 32768. From 32753, 14 letters and the terminator reach exactly 32768,
// while 15 letters would need 32769. A name that is not stored still gets its pair, with the bare
// code 0x8000, and missingUsed stays as it was.
TEST_F(SearchPathTest, FullTablesDropPairsAndNamesButStillCount)
{
    build({{"MYLIB.DLL", kLibrary}}, {}, {});
    struct Case {
        DWORD used;
        const char* name;
        WORD code;
        DWORD used_after;
    } cases[] = {
        {32753, "ABCDEFGHIJKLMN", static_cast<WORD>(0x8000 | 32753), 32768},  // fills the store exactly
        {32753, "ABCDEFGHIJKLMNO", 0x8000, 32753},
        {32754, "A", 0x8000, 32754},
        {32760, "ABCDEFG", 0x8000, 32760},  // would fit, but lies beyond the last offset taken
    };
    for (const Case& k : cases) {
        // A new table for each case empties the pairs, so exactly one is expected. The name store
        // is not filled; only its used count is set.
        ASSERT_EQ(NewReferenceTable(), 0);
        missingUsed = k.used;
        ResolveReference(k.name, program, 1);
        EXPECT_EQ(pairs(), (Pairs{{program, k.code}})) << k.used << " " << k.name;
        EXPECT_EQ(missingUsed, k.used_after);
    }

    // Setting the count is enough to make the table look full. The reference and missing counts
    // are kept in the records, so they still rise when the pair is dropped.
    referenceCount = MAX_REFERENCES;
    ResolveReference("MYLIB", program, 0);
    EXPECT_EQ(referenceCount, DWORD{MAX_REFERENCES});
    EXPECT_EQ(RecordAt(at(windows, 1))->refCount, 1u);
    // The four cases above each counted a missing name for this program.
    RecordAt(program)->missingCount = 0;
    ResolveReference("ELSEWHERE", program, 1);
    EXPECT_EQ(referenceCount, DWORD{MAX_REFERENCES});
    EXPECT_EQ(RecordAt(program)->missingCount, 1);
}

TEST_F(ModuleRefsTest, TablesAreReplacedAndFreed)
{
    // With the first allocation failing the call gives -2; with the second failing it succeeds, so
    // it makes no more than one.
    for (int nth : {1, 2}) {
        winplat::test::fail_nth_allocation(nth);
        EXPECT_EQ(NewReferenceTable(), nth == 1 ? -2 : 0);
        // Disarms a failure that was not used up; otherwise the one set for a second allocation
        // would strike later.
        winplat::test::fail_nth_allocation(0);
    }
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(NewMissingNameStore(), -2);
    EXPECT_EQ(MissingNameStore, nullptr);
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(NewSearchList(), -2);
    AddSearchEntry(5);  // nowhere to go
    EXPECT_EQ(searchCount, 0);

    ASSERT_EQ(NewSearchList(), 0);
    // Entry i lands at index i - 1, so index 127 holds 128. Entries beyond the limit are dropped
    // without an error.
    for (WORD i = 1; i <= 130; ++i)
        AddSearchEntry(i);
    EXPECT_EQ(searchCount, MAX_SEARCH_ENTRIES);
    EXPECT_EQ(SearchList[127], 128);

    FreeModuleTables();
    // A second call must cope with handles that are already null.
    FreeModuleTables();
    EXPECT_EQ(referenceHandle, nullptr);
    EXPECT_EQ(missingHandle, nullptr);
    EXPECT_EQ(searchListHandle, nullptr);
    EXPECT_EQ(referenceCount, 0u);
}

// Files on C:, read as the screening reads them.
TEST_F(ModuleRefsTest, ResolutionReadsCandidatesOnDemandAndRunsBothPasses)
{
    // Writes a real NE file on drive C:, because this test reads headers instead of presetting the
    // kinds.
    auto ne = [&](const char* path, bool library, const char* module, std::vector<std::string> imports) {
        NeFile file;
        file.library = library;
        file.module_name = module;
        file.imports = std::move(imports);
        ASSERT_TRUE(write_binary_file(on_c(path), build_ne_file(file)));
    };
    // One import for each way a name can end: a system table row, a file name, a module name
    // unlike its file's stem, and no match at all.
    ne("APP\\APP.EXE", false, "APP", {"KERNEL", "MYLIB", "VIDEO", "NOWHERE"});
    ne("APP\\MYLIB.DLL", true, "mylib", {"KERNEL", "HELPER"});
    ne("WINDOWS\\HELPER.DLL", true, "HELPER", {"KERNEL"});
    ne("WINDOWS\\VID.DLL", true, "VIDEO", {});
    ne("WINDOWS\\SYSTEM\\KRNL386.EXE", true, "KERNEL", {});

    RecordTree tree;
    WORD c = tree.folder("C:");
    tree.folder("APP");
    WORD app = tree.file("APP.EXE");
    WORD mylib = tree.file("MYLIB.DLL");
    tree.end();
    WORD windows = tree.folder("WINDOWS");
    WORD helper = tree.file("HELPER.DLL");
    WORD vid = tree.file("VID.DLL");
    WORD system = tree.folder("SYSTEM");
    WORD kernel = tree.file("KRNL386.EXE");
    tree.end();
    tree.end();
    tree.end();
    tree.finish();
    ASSERT_TRUE(tree.ok());
    AddSearchEntry(c);
    AddSearchEntry(windows);
    AddSearchEntry(system);
    AddSearchEntry(0);
    // The row has to be set by hand: the stem KRNL386 would not match KERNEL.
    SystemModuleTable[0].record = kernel;

    // Pass 1 in record order; MYLIB and HELPER are read on demand inside
    // APP's read of MYLIB, so their pairs come before APP's own MYLIB pair.
    for (WORD n = 0; n < recordCount; ++n) {
        // Files already read on demand are no longer KIND_UNREAD. Without this check MYLIB and
        // HELPER would be read again and their imports counted twice.
        if (!(RecordAt(n)->attrib & _A_SUBDIR) && RecordAt(n)->kind == KIND_UNREAD) {
            EXPECT_EQ(ReadExeHeader(n, 0), 0);
        }
    }
    EXPECT_EQ(pairs(), (Pairs{{app, kernel}, {mylib, kernel}, {helper, kernel}, {mylib, helper}, {app, mylib}}));
    // VIDEO and NOWHERE: VID.DLL does not match by file name.
    EXPECT_EQ(RecordAt(app)->missingCount, 2);
    EXPECT_STREQ(RecordAt(mylib)->moduleName, "MYLIB");
    EXPECT_EQ(RecordAt(vid)->kind, kLibrary);
    EXPECT_EQ(listedCount, 3);  // APP, MYLIB and HELPER have imports

    // The second pass has to wait until every header is read, as the module name VIDEO is known
    // only from VID.DLL itself. Only APP still has missing names, so only APP is read again.
    for (WORD n = 0; n < recordCount; ++n) {
        if (!(RecordAt(n)->attrib & _A_SUBDIR) && RecordAt(n)->missingCount != 0) {
            EXPECT_EQ(ReadExeHeader(n, 1), 0);
        }
    }
    // The new read of APP appends just its two open names; KERNEL and MYLIB are not paired again.
    EXPECT_EQ(pairs(), (Pairs{{app, kernel}, {mylib, kernel}, {helper, kernel}, {mylib, helper}, {app, mylib},
                              {app, vid}, {app, 0x8000}}));
    EXPECT_EQ(RecordAt(app)->missingCount, 1);
    EXPECT_STREQ(MissingNameStore, "NOWHERE");
    EXPECT_EQ(RecordAt(kernel)->refCount, 3u);
    EXPECT_EQ(RecordAt(mylib)->refCount, 1u);
    EXPECT_EQ(RecordAt(helper)->refCount, 1u);
    EXPECT_EQ(RecordAt(vid)->refCount, 1u);
}

TEST_F(ModuleRefsTest, ACandidateThatCannotBeReadIsPassedOver)
{
    ASSERT_TRUE(write_binary_file(on_c("APP\\GOOD.DLL"), [] {
        NeFile file;
        file.library = true;
        return build_ne_file(file);
    }()));
    RecordTree tree;
    WORD c = tree.folder("C:");
    tree.file("GOOD.DLL");  // exists only in APP
    tree.folder("APP");
    WORD app = tree.file("APP.EXE", kProgram);
    WORD good = tree.file("GOOD.DLL");
    tree.end();
    tree.end();
    tree.finish();
    AddSearchEntry(c);
    AddSearchEntry(0);
    EXPECT_EQ(FindModule("GOOD", app, 0), good);
    // The failed read leaves kind 0, the value the other trees give to files such as SYSTEM.INI.
    EXPECT_EQ(RecordAt(static_cast<WORD>(c + 1))->kind, 0);
}

// A search by module name after a reading that changed a module name finds
// the file by its new name and no longer by its old one.
TEST_F(ModuleRefsTest, SearchesByModuleNameFollowTheNamesThatReadingsGive)
{
    NeFile file;
    file.library = true;
    file.module_name = "NEWNAME";
    ASSERT_TRUE(write_binary_file(on_c("APP\\LIB.DLL"), build_ne_file(file)));
    RecordTree tree;
    tree.folder("C:");
    tree.folder("APP");
    WORD app = tree.file("APP.EXE", kProgram);
    WORD lib = tree.file("LIB.DLL", kLibrary, "OLDNAME");
    tree.end();
    tree.end();
    tree.finish();
    AddSearchEntry(0);

    EXPECT_EQ(FindModule("OLDNAME", app, 1), lib);
    EXPECT_EQ(FindModule("NEWNAME", app, 1), 0);
    ASSERT_EQ(ReadExeHeader(lib, 1), 0);
    EXPECT_EQ(FindModule("NEWNAME", app, 1), lib);
    EXPECT_EQ(FindModule("OLDNAME", app, 1), 0);
}

}  // namespace
}  // namespace kelvane_testing
