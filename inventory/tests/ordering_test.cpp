// Ordering of the inventory list in the five sort orders (collating order for
// names and module names, byte order for extensions and paths), and the
// marking of duplicate names after a by-name refill.
#include <optional>

#include "inventory_fixture.h"

namespace kelvane_testing {
namespace {

class OrderingTest : public InventoryTest {
protected:
    // Names with digits, punctuation and mixed case, in folders whose names
    // sort differently by bytes (AB before A_B) and by collation.
    void build_mixed_tree()
    {
        tree->folder("C:");
        tree->folder("A_B");
        add("_SETUP.EXE", kProgram, "SETUP", 2);
        add("2WAY.EXE", kProgram, "way2", 0);
        tree->end();
        tree->folder("AB");
        add("10BASE.DLL", kLibrary, "_BASE", 5);
        add("Zeta.dll", kLibrary, "ZETA", 2);
        tree->end();
        tree->folder("WINDOWS");
        add("alpha.EXE", kProgram, "Alpha", 0);
        add("NODOT", kProgram, "NODOT", 1);
        tree->folder("SYSTEM");
        add("BETA.DRV", kLibrary, "10BETA", 5);
        tree->end();
        tree->file("NOTWIN.EXE", KIND_FOLDER);
        tree->file("OS2.EXE", KIND_OS2, "OS2");
        tree->end();
        tree->finish();
        ASSERT_TRUE(tree->ok());
    }

    WORD add(const char* name, WORD kind, const char* module, DWORD refs, DWORD size = 100)
    {
        WORD n = tree->file(name, kind, module, size);
        RecordAt(n)->refCount = refs;
        return n;
    }

    // Built after the platform is set up for the test.
    void SetUp() override
    {
        InventoryTest::SetUp();
        tree.emplace();
    }
    std::optional<RecordTree> tree;
};

TEST_F(OrderingTest, FiveOrdersOnNamesWithDigitsPunctuationAndMixedCase)
{
    build_mixed_tree();
    struct Case {
        WORD command;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // Collating: punctuation, digits, then letters without regard to case.
        {IDM_BYNAME, {"_SETUP.EXE", "10BASE.DLL", "2WAY.EXE", "alpha.EXE", "BETA.DRV", "NODOT", "Zeta.dll"}},
        // Bytes from the dot: .DLL .DRV .EXE .dll; equal extensions keep the
        // order they were added in; a name without a dot goes last.
        {IDM_BYEXT, {"10BASE.DLL", "BETA.DRV", "_SETUP.EXE", "2WAY.EXE", "alpha.EXE", "Zeta.dll", "NODOT"}},
        // Bytes of the full path: C:\AB\ before C:\A_B\, C:\WINDOWS\NODOT
        // before C:\WINDOWS\SYSTEM\ before C:\WINDOWS\alpha.EXE.
        {IDM_BYPATH, {"10BASE.DLL", "Zeta.dll", "2WAY.EXE", "_SETUP.EXE", "NODOT", "BETA.DRV", "alpha.EXE"}},
        // Collating module names: _BASE, 10BETA, Alpha, NODOT, SETUP, way2, ZETA.
        {IDM_BYMODULE, {"10BASE.DLL", "BETA.DRV", "alpha.EXE", "NODOT", "_SETUP.EXE", "2WAY.EXE", "Zeta.dll"}},
        // Most referenced first; equal counts in name order.
        {IDM_BYREFS, {"10BASE.DLL", "BETA.DRV", "_SETUP.EXE", "Zeta.dll", "NODOT", "2WAY.EXE", "alpha.EXE"}},
    };
    run_kelvane({[&] {
        for (const Case& c : cases) {
            SendMessage(mainWindow, WM_COMMAND, c.command, 0);
            EXPECT_EQ(SortMode, c.command - IDM_BYNAME);
            EXPECT_EQ(listed_names(), c.names) << "command " << c.command;
        }
    }});
}

TEST_F(OrderingTest, EqualNamesLargerFirstAndMarkedAfterTheByNameRefill)
{
    tree->folder("C:");
    tree->folder("A");
    WORD small = add("SETUP.EXE", kProgram, "SETUP", 0, 10000);
    tree->end();
    tree->folder("B");
    WORD large = add("SETUP.EXE", kProgram, "SETUP", 0, 20000);
    WORD other = add("SETUPX.EXE", kProgram, "SETUPX", 0, 5000);
    tree->end();
    tree->finish();

    run_kelvane({[&] {
        EXPECT_EQ(listed_records(), (std::vector<WORD>{large, small, other}));
        EXPECT_EQ(duplicatesMarked, 1);
        EXPECT_TRUE(RecordAt(small)->attrib & ATTRIB_DUPLICATE);
        EXPECT_TRUE(RecordAt(large)->attrib & ATTRIB_DUPLICATE);
        EXPECT_FALSE(RecordAt(other)->attrib & ATTRIB_DUPLICATE);
        // Painted yellow at once.
        paint_now();
        for (WORD n : {large, small}) {
            RECT r = item_rect(item_of(n));
            EXPECT_TRUE(has_colour(inventory_list(), 1, 140, r.top + 1, r.bottom - 1, RGB(255, 255, 0))) << n;
        }
        RECT r = item_rect(item_of(other));
        EXPECT_FALSE(has_colour(inventory_list(), 1, 140, r.top + 1, r.bottom - 1, RGB(255, 255, 0)));
    }});
}

TEST_F(OrderingTest, DuplicatesWaitForByNameAndOnlyListedItemsTakePart)
{
    tree->folder("C:");
    WORD prog_a = add("EDIT.EXE", kProgram, "EDIT", 0);
    WORD lib_a = add("SHARED.DLL", kLibrary, "SHARED", 0);
    tree->folder("SUB");
    WORD prog_b = add("EDIT.EXE", kProgram, "EDIT2", 0);
    WORD lib_b = add("SHARED.DLL", kLibrary, "SHARED2", 0);
    tree->end();
    tree->finish();
    // The scan ended with another order and programs only.
    SortMode = 1;
    ViewFlags = VIEW_PROGRAMS | VIEW_PATH;

    run_kelvane({[&] {
        EXPECT_EQ(duplicatesMarked, 0);
        SendMessage(mainWindow, WM_COMMAND, IDM_BYPATH, 0);
        EXPECT_FALSE(RecordAt(prog_a)->attrib & ATTRIB_DUPLICATE);
        SendMessage(mainWindow, WM_COMMAND, IDM_BYNAME, 0);
        EXPECT_EQ(duplicatesMarked, 1);
        EXPECT_TRUE(RecordAt(prog_a)->attrib & ATTRIB_DUPLICATE);
        EXPECT_TRUE(RecordAt(prog_b)->attrib & ATTRIB_DUPLICATE);
        // The libraries were not listed when the marking ran; widening the view later marks nothing.
        SendMessage(mainWindow, WM_COMMAND, IDM_BOTH, 0);
        EXPECT_FALSE(RecordAt(lib_a)->attrib & ATTRIB_DUPLICATE);
        EXPECT_FALSE(RecordAt(lib_b)->attrib & ATTRIB_DUPLICATE);
    }});
}

TEST_F(OrderingTest, ComparisonReadsNoRecordItCannotReach)
{
    build_mixed_tree();
    run_kelvane({[&] {
        auto compare = [](ULONG_PTR a, ULONG_PTR b) {
            COMPAREITEMSTRUCT cis{};
            cis.CtlType = ODT_LISTBOX;
            cis.CtlID = IDC_LISTBOX;
            cis.itemData1 = a;
            cis.itemData2 = b;
            return SendMessage(mainWindow, WM_COMPAREITEM, IDC_LISTBOX, reinterpret_cast<LPARAM>(&cis));
        };
        std::vector<WORD> items = listed_records();
        ASSERT_GE(items.size(), 2u);
        EXPECT_EQ(compare(items[0], items[1]), -1);
        EXPECT_EQ(compare(items[1], items[0]), 1);
        EXPECT_EQ(compare(items[0], recordCount), 0);
        EXPECT_EQ(compare(0xFFFF, items[0]), 0);
        // Only the low word is the record number.
        EXPECT_EQ(compare(0x10000 | items[1], items[0]), 1);
        scanActive = 1;
        EXPECT_EQ(compare(items[0], items[1]), 0);
        scanActive = 0;
        SortMode = 7;
        EXPECT_EQ(compare(items[0], items[1]), 0);
        SortMode = 0;
    }});
}

}  // namespace
}  // namespace kelvane_testing
