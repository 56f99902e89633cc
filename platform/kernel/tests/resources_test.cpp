// The resource registry, FindResource and its family, LoadString and the
// loaders, on sets made in the test: what they give for good sets and how they
// refuse damaged ones.
#include "kernel/resources.h"
#include "tests/resource_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/resfmt/encode.h>
#include <winplat/test/kernel.h>

#include "tests/temp_dir.h"

namespace winplat::kernel {
namespace {

// The samples, their helpers and Bytes.
using namespace winplat::testing;
using Entry = winplat::testing::ResourceEntry;

Bytes make_set(const std::vector<Entry>& entries) { return resource_set(entries); }

// Registers a set for one test and removes it afterwards.
class RegisteredSet {
public:
    // The bytes move into the member before they are registered, because the registry knows a set
    // by the address of its data and the destructor must pass that same address.
    explicit RegisteredSet(Bytes bytes) : bytes_(std::move(bytes)) { ok_ = register_resources(bytes_.data(), bytes_.size()); }
    ~RegisteredSet()
    {
        // A set that was refused has nothing to remove, so the destructor leaves the registry
        // alone.
        if (ok_)
            unregister_resources(bytes_.data());
    }
    bool ok() const { return ok_; }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    bool ok_;
};

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

TEST(ResourceNames, FromWindowsArguments)
{
    struct Case {
        const char* arg;
        bool ordinal;
        uint16_t number;
        const char* name;
    };
    // A number after '#' counts as an ordinal only if it consists of digits alone and fits 16
    // bits: #65535 does, #65536 does not. Anything else stays a name with its '#' kept, so it can
    // still be looked up as text.
    const Case cases[] = {
        {MAKEINTRESOURCE(5), true, 5, ""},     {"#12", true, 12, ""},      {"#65535", true, 65535, ""},
        {"#65536", false, 0, "#65536"},        {"#12a", false, 0, "#12a"}, {"#", false, 0, "#"},
        {"Name", false, 0, "Name"},
    };
    for (const Case& c : cases) {
        ResourceName n = resource_name_from(c.arg);
        // Failures print c.name rather than c.arg, since MAKEINTRESOURCE yields a small number in
        // pointer form that must not be read as a string.
        EXPECT_EQ(n.is_ordinal, c.ordinal) << c.name;
        EXPECT_EQ(n.ordinal, c.number) << c.name;
        EXPECT_EQ(n.name, c.name);
    }
}

// ---------------------------------------------------------------------------
// The registry and the Windows calls
// ---------------------------------------------------------------------------

class ResourcesTest : public winplat::testing::KernelTest {};

TEST_F(ResourcesTest, RegisteredSetIsFoundAndRemoved)
{
    Bytes menu = sample_menu();
    // Held by pointer so that the test can drop the set halfway and look at what remains. Strings
    // are stored in blocks of 16, and block #1 holds ids 0 to 15, so id 15 below is its last.
    auto set = std::make_unique<RegisteredSet>(make_set({{kTypeMenu, "HandMenu", menu}, {kTypeString, "#1", sample_strings()}}));
    ASSERT_TRUE(set->ok());
    EXPECT_FALSE(register_resources(set->bytes().data(), set->bytes().size()));  // not twice

    // Names match without regard to case: the set holds HandMenu.
    HRSRC r = FindResourceA(nullptr, "handmenu", RT_MENU);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r), menu.size());
    char text[16];
    EXPECT_EQ(LoadStringA(nullptr, 15, text, sizeof text), 7);
    EXPECT_STREQ(text, "fifteen");

    set.reset();
    EXPECT_EQ(FindResourceA(nullptr, "HandMenu", RT_MENU), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r), 0u);  // the handle went with the set
    EXPECT_EQ(LoadStringA(nullptr, 15, text, sizeof text), 0);
    // An address that was never registered must be refused, not taken as removed.
    static const unsigned char kNever[1] = {0};
    EXPECT_FALSE(unregister_resources(kNever));
}

TEST_F(ResourcesTest, LoadResourceWhenMemoryRunsOut)
{
    RegisteredSet set(make_set({{kTypeMenu, "#3", sample_menu()}}));
    ASSERT_TRUE(set.ok());
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(3), RT_MENU);
    ASSERT_NE(r, nullptr);
    // Makes the next allocation fail; 0 switches this off again and has to come before the second
    // load. The same HRSRC then works, so a failed load does not spoil the resource.
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(LoadResource(nullptr, r), nullptr);
    winplat::test::fail_nth_allocation(0);
    HGLOBAL h = LoadResource(nullptr, r);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(LockResource(h), sample_menu().data(), sample_menu().size()), 0);
    // Balances the lock taken by LockResource in the comparison above.
    GlobalUnlock(h);
    // FreeResource reports success as FALSE. One load allows one such free, and the second call,
    // with nothing left to free, gives TRUE.
    EXPECT_EQ(FreeResource(h), FALSE);
    EXPECT_EQ(FreeResource(h), TRUE);
}

TEST_F(ResourcesTest, BlockFreedBehindItsBackIsLoadedAgain)
{
    RegisteredSet set(make_set({{kTypeMenu, "#3", sample_menu()}}));
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(3), RT_MENU);
    HGLOBAL h = LoadResource(nullptr, r);
    ASSERT_NE(h, nullptr);
    // Frees the block without going through FreeResource, so the resource code is not told. The
    // next load must notice that the block is gone instead of handing out the dead handle.
    GlobalFree(h);
    HGLOBAL again = LoadResource(nullptr, r);
    ASSERT_NE(again, nullptr);
    // A size other than 0 shows that the handle stands for a live block.
    EXPECT_NE(GlobalSize(again), 0u);
    EXPECT_EQ(FreeResource(again), FALSE);
}

TEST_F(ResourcesTest, DamagedStringBlockGivesNoString)
{
    // Each string is a length byte followed by its characters. String 0 is whole and must still
    // load, while string 1 runs past the end of the block. String 2 could only be found by
    // stepping over string 1, so it is lost as well.
    Bytes block = {3, 'a', 'b', 'c', 200, 'x'};  // string 1 claims 200 characters
    RegisteredSet set(make_set({{kTypeString, "#1", block}}));
    ASSERT_TRUE(set.ok());
    char text[8] = "zzzzzzz";
    EXPECT_EQ(LoadStringA(nullptr, 0, text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(LoadStringA(nullptr, 1, text, sizeof text), 0);
    // A failed load still ends the buffer at its first byte, so the earlier "abc" does not linger.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadStringA(nullptr, 2, text, sizeof text), 0);
}

// ---------------------------------------------------------------------------
// Damaged sets are refused whole; icons load their best image
// ---------------------------------------------------------------------------

TEST(ResourceSets, DamagedDirectoryRefused)
{
    const Bytes good = make_set({{kTypeMenu, "Menu", sample_menu()}, {kTypeDialog, "#9", sample_dialog()}});
    // Proves the undamaged set is accepted; without this, the refusals below could have some other
    // cause.
    ASSERT_TRUE(parse_resource_set(good.data(), good.size()));
    // Offsets of the two directory entries, which follow the header directly. The damages write
    // into an entry at its start, at 4 for the name or ordinal, at 8 for the data position and at
    // 12 for the data size.
    const size_t entry0 = kResourceSetHeaderSize, entry1 = entry0 + kResourceEntrySize;

    struct Damage {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything; the entry offsets are
        // handed in for that reason.
        void (*apply)(Bytes&, size_t, size_t);
    };
    const Damage damages[] = {
        {"bad magic", [](Bytes& b, size_t, size_t) { b[0] = 'X'; }},
        {"other version", [](Bytes& b, size_t, size_t) { b[4] = 2; }},
        {"total size wrong", [](Bytes& b, size_t, size_t) { set32(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
        {"cut short", [](Bytes& b, size_t, size_t) { b.resize(b.size() - 1); }},
        {"header only", [](Bytes& b, size_t, size_t) { b.resize(6); }},
        {"more entries than bytes", [](Bytes& b, size_t, size_t) { b[6] = 0xFF; }},
        {"data past the end", [](Bytes& b, size_t e, size_t) { set32(b, e + 8, static_cast<uint32_t>(b.size())); }},
        {"size that wraps", [](Bytes& b, size_t e, size_t) { set32(b, e + 12, 0xFFFFFFFF); }},
        {"name past the end", [](Bytes& b, size_t e, size_t) { set32(b, e + 4, kNameFlag | 0x7FFFFFFF); }},
        {"empty name",  // the NUL that ends the first entry's name
         [](Bytes& b, size_t e, size_t) {
             // The names start right after the two entries, and "Menu" is the first. Four bytes
             // further on lies its NUL, so a name read from there is empty. The sum depends on
             // there being two entries and on the length of that name.
             set32(b, e + 4, kNameFlag | static_cast<uint32_t>(kResourceSetHeaderSize + 2 * kResourceEntrySize + 4));
         }},
        {"ordinal 0", [](Bytes& b, size_t, size_t e1) { set32(b, e1 + 4, 0); }},
        {"ordinal too big", [](Bytes& b, size_t, size_t e1) { set32(b, e1, 0x10000); }},
    };
    for (const Damage& d : damages) {
        Bytes b = good;
        d.apply(b, entry0, entry1);
        // Writes the true total size back after the damage, so that a shortened set is not refused
        // merely for a wrong total and the other checks have to catch it. The case about the total
        // itself is left out, as is a buffer too short to hold the field at bytes 8 to 11.
        if (b.size() >= 12 && std::string(d.what) != "total size wrong")
            set32(b, 8, static_cast<uint32_t>(b.size()));
        EXPECT_FALSE(parse_resource_set(b.data(), b.size())) << d.what;
        EXPECT_FALSE(register_resources(b.data(), b.size())) << d.what;
    }
}

TEST_F(ResourcesTest, IconGroupPicksTheBestImage)
{
    // The three images can be told apart by what the test reads back: the small one by its width
    // of 2, and the two of width 4 by their first pixel.
    Bytes small = icon_image(2, 4, {0xFF0000}, {{0, 0}, {0, 0}}, {"..", ".."});
    Bytes big4 = icon_image(4, 4, {0x00FF00}, std::vector<std::vector<uint32_t>>(4, {0, 0, 0, 0}),
                            std::vector<std::string>(4, "...."));
    Bytes big32 = icon_image(4, 32, {}, std::vector<std::vector<uint32_t>>(4, {0xFF0000FF, 0, 0, 0}),
                             std::vector<std::string>(4, "...."));
    // The ordinal ties a group entry to the icon stored under that number, so 1, 2 and 3 must
    // match #1, #2 and #3 in the set.
    auto entry = [](int side, int bits, uint16_t ordinal) { return IconGroupEntry{side, side, 0, 1, bits, 0, ordinal}; };
    Bytes group = encode_icon_group({entry(2, 4, 1), entry(4, 4, 2), entry(4, 32, 3)});
    RegisteredSet set(make_set({{kTypeIcon, "#1", small},
                                {kTypeIcon, "#2", big4},
                                {kTypeIcon, "#3", big32},
                                {kTypeGroupIcon, "Pick", group},
                                {kTypeGroupIcon, "Broken", {0, 0, 1, 0, 1, 0, 4, 4}}}));
    ASSERT_TRUE(set.ok());

    auto four = load_icon_image(ResourceName::of("pick"), 4);
    ASSERT_TRUE(four) << four.error().message;
    EXPECT_EQ(four.value().width, 4);
    EXPECT_EQ(four.value().pixels[0], 0xFF0000FFu);  // the 32-bit one: more colours
    // No image is 1 pixel wide, so the nearest size, 2, is chosen over both of width 4, even
    // though one of those has more colours.
    auto two = load_icon_image(ResourceName::of("pick"), 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two.value().width, 2);
    // This group ends after eight bytes. It must give an error that names the entry at fault, not
    // an image, and the damage does not keep the set from being registered.
    auto broken = load_icon_image(ResourceName::of("broken"), 4);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message.find("icon group entry 0"), std::string::npos) << broken.error().message;
}

}  // namespace
}  // namespace winplat::kernel
