// Compiled resources: the registry of a program's resource sets, FindResource and
// its family, LoadString, and the loaders the user layer builds on. The layouts
// are parsed by the resource format's parsers (winplat/resfmt/parse.h).
#include "kernel/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <windows.h>

#include "kernel/handle_table.h"

namespace winplat::kernel {
namespace {

// ===========================================================================
// The registry
// ===========================================================================

struct RegisteredSet {
    // The address doubles as the set's identity: registration, unregistration and every
    // ResourceRef compare this pointer, not the bytes behind it.
    const unsigned char* data;
    std::vector<ResourceEntry> entries;
};

// A found resource: which set and which entry of it.
struct ResourceRef {
    // Names the set by address instead of by position, so erasing another set from the registry
    // leaves this reference correct.
    const unsigned char* set;
    size_t entry;
};

// A resource loaded into global memory, and how often it was loaded.
struct LoadedResource {
    const unsigned char* set;
    size_t entry;
    // Held on behalf of all loads of the entry. It is freed when the count reaches zero or the set
    // is unregistered, whichever comes first.
    HGLOBAL memory;
    unsigned loads;
};

struct Registry {
    std::vector<RegisteredSet> sets;               // in registration order
    HandleTable<ResourceRef> found;                // HRSRC values, one per entry found
    std::vector<LoadedResource> loaded;
};

// Constructed on first use, so that registrations from other files' static
// objects find it ready whatever the order of initialisation.
Registry& registry()
{
    static Registry r;
    return r;
}

// Turns a reference back into its entry by searching for the set, and gives null once that set has
// been unregistered. The pointer stays good while the set is registered, because growing the
// vector of sets moves the entry vectors without moving their elements.
const ResourceEntry* entry_of(const ResourceRef& ref)
{
    for (const RegisteredSet& s : registry().sets)
        if (s.data == ref.set && ref.entry < s.entries.size())
            return &s.entries[ref.entry];
    return nullptr;
}

// The first match in registration order wins, so a set registered earlier hides an entry of the
// same type and name in a later one.
std::optional<ResourceRef> find_entry(const ResourceName& type, const ResourceName& name)
{
    for (const RegisteredSet& s : registry().sets)
        for (size_t i = 0; i < s.entries.size(); ++i)
            if (same_name(s.entries[i].type, type) && same_name(s.entries[i].name, name))
                return ResourceRef{s.data, i};
    return std::nullopt;
}

// Ordinal 5 with the word "menu" gives: no menu resource #5. A textual name is put in quotes
// instead.
ParseError missing(const char* what, const ResourceName& name)
{
    std::string text = name.is_ordinal ? "#" + std::to_string(name.ordinal) : "\"" + name.name + "\"";
    return ParseError{std::string("no ") + what + " resource " + text, 0, 0};
}

}  // namespace

// ===========================================================================
// Names
// ===========================================================================

ResourceName resource_name_from(const char* name_or_ordinal)
{
    // This test must come before the pointer is read, since an ordinal is a small integer passed
    // as a pointer. A null pointer also ends here, as ordinal 0.
    if (IS_INTRESOURCE(name_or_ordinal))
        return ResourceName::of(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name_or_ordinal)));
    if (name_or_ordinal[0] == '#') {
        unsigned long value = 0;
        const char* p = name_or_ordinal + 1;
        // A lone "#" has no digits and so remains an ordinary name.
        bool digits = *p != 0;
        for (; *p; ++p) {
            // Checking the value before each further digit keeps it small: at most 65535 is
            // multiplied by ten, so long digit strings cannot overflow. A value that passes the
            // limit on its last digit, such as "#65536", is caught after the loop.
            if (*p < '0' || *p > '9' || value > 0xFFFF) {
                digits = false;
                break;
            }
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        if (digits && value <= 0xFFFF)
            return ResourceName::of(static_cast<uint16_t>(value));
    }
    // Strings such as "#12a" or "#65536" arrive here too and keep their "#" as part of the name.
    return ResourceName::of(std::string(name_or_ordinal));
}

// ===========================================================================
// The registry
// ===========================================================================

bool register_resources(const unsigned char* data, size_t size)
{
    auto parsed = parse_resource_set(data, size);
    if (!parsed)
        return false;
    Registry& reg = registry();
    // One address may be registered only once, because references could not tell two sets with the
    // same address apart.
    for (const RegisteredSet& s : reg.sets)
        if (s.data == data)
            return false;
    reg.sets.push_back(RegisteredSet{data, std::move(parsed.value())});
    return true;
}

}  // namespace winplat::kernel

BOOL winplat_register_resources(const unsigned char* data, size_t size)
{
    return winplat::kernel::register_resources(data, size) ? TRUE : FALSE;
}

namespace winplat::kernel {

bool unregister_resources(const unsigned char* data)
{
    Registry& reg = registry();
    auto it = std::find_if(reg.sets.begin(), reg.sets.end(), [&](const RegisteredSet& s) { return s.data == data; });
    if (it == reg.sets.end())
        return false;
    // Handles are collected first and removed afterwards, so the table does not change while it is
    // being walked.
    std::vector<uint32_t> stale;
    reg.found.for_each([&](uint32_t value, const ResourceRef& ref) {
        if (ref.set == data)
            stale.push_back(value);
    });
    for (uint32_t value : stale)
        reg.found.remove(value);
    for (auto l = reg.loaded.begin(); l != reg.loaded.end();) {
        // The block goes whatever its load count, so handles from LoadResource for this set are no
        // longer usable after unregistering.
        if (l->set == data) {
            GlobalFree(l->memory);
            l = reg.loaded.erase(l);
        } else {
            ++l;
        }
    }
    reg.sets.erase(it);
    return true;
}

std::optional<ResourceBytes> find_resource_bytes(const ResourceName& type, const ResourceName& name)
{
    auto ref = find_entry(type, name);
    if (!ref)
        return std::nullopt;
    // No null check is needed: the reference was found a moment ago and nothing has changed the
    // registry since.
    const ResourceEntry* e = entry_of(*ref);
    return ResourceBytes{e->data, e->size};
}

ParseResult<MenuTemplate> load_menu_template(const ResourceName& name)
{
    auto bytes = find_resource_bytes(ResourceName::of(kTypeMenu), name);
    if (!bytes)
        return missing("menu", name);
    return parse_menu(bytes->data, bytes->size);
}

ParseResult<std::vector<Accelerator>> load_accelerator_table(const ResourceName& name)
{
    auto bytes = find_resource_bytes(ResourceName::of(kTypeAccelerator), name);
    if (!bytes)
        return missing("accelerator", name);
    return parse_accelerators(bytes->data, bytes->size);
}

ParseResult<DialogTemplate> load_dialog_template(const ResourceName& name)
{
    auto bytes = find_resource_bytes(ResourceName::of(kTypeDialog), name);
    if (!bytes)
        return missing("dialog", name);
    return parse_dialog(bytes->data, bytes->size);
}

// Works in two steps: the group resource lists the available images, and the chosen entry's
// ordinal then leads to the icon resource holding the picture.
ParseResult<IconImage> load_icon_image(const ResourceName& name, int preferred_size)
{
    auto group_bytes = find_resource_bytes(ResourceName::of(kTypeGroupIcon), name);
    if (!group_bytes)
        return missing("icon", name);
    auto group = parse_icon_group(group_bytes->data, group_bytes->size);
    if (!group)
        return group.error();
    // Without this check an empty group would leave no best entry to read below.
    if (group.value().empty())
        return ParseError{"icon group has no images", 0, group_bytes->size};
    const IconGroupEntry* best = nullptr;
    auto better = [&](const IconGroupEntry& e) {
        if (!best)
            return true;
        // The nearest width wins. With 24 preferred, widths 16 and 32 are both 8 away, so the
        // higher bit count decides; if that is equal too, the earlier entry stays.
        int de = std::abs(e.width - preferred_size), db = std::abs(best->width - preferred_size);
        if (de != db)
            return de < db;
        return e.bit_count > best->bit_count;
    };
    for (const IconGroupEntry& e : group.value())
        if (better(e))
            best = &e;
    auto image = find_resource_bytes(ResourceName::of(kTypeIcon), ResourceName::of(best->image_ordinal));
    if (!image)
        return missing("icon image", ResourceName::of(best->image_ordinal));
    return parse_icon_image(image->data, image->size);
}

std::optional<std::string> load_string(unsigned id)
{
    // Ids are 16-bit. Without this limit the cast below would wrap, and id 0x100000 would read
    // from block 1.
    if (id > 0xFFFF)
        return std::nullopt;
    // Strings are stored in blocks of 16, numbered from 1. Id 100 lies in block 100 / 16 + 1 = 7,
    // at index 100 & 15 = 4.
    auto block = find_resource_bytes(ResourceName::of(kTypeString), ResourceName::of(static_cast<uint16_t>((id >> 4) + 1)));
    if (!block)
        return std::nullopt;
    auto s = parse_string_block(block->data, block->size, id & 15);
    // An empty slot in a block counts as a missing string, just like a parse failure.
    if (!s || s.value().empty())
        return std::nullopt;
    return s.value();
}

}  // namespace winplat::kernel

// ===========================================================================
// The Windows calls
// ===========================================================================

using namespace winplat;
using namespace winplat::kernel;

// The module handle is ignored; all registered sets are searched.
HRSRC WINAPI FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType)
{
    if (!lpName || !lpType)
        return nullptr;
    auto ref = find_entry(resource_name_from(lpType), resource_name_from(lpName));
    if (!ref)
        return nullptr;
    Registry& reg = registry();
    // Zero stands for "no handle yet". An existing handle for the same entry is reused, so
    // repeated searches do not grow the table.
    uint32_t handle = 0;
    reg.found.for_each([&](uint32_t value, const ResourceRef& r) {
        if (r.set == ref->set && r.entry == ref->entry)
            handle = value;
    });
    if (!handle)
        handle = reg.found.add(std::make_unique<ResourceRef>(*ref));
    return make_handle<HRSRC>(handle);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo)
{
    const ResourceRef* ref = registry().found.get(handle_value(hResInfo));
    if (!ref)
        return 0;
    const ResourceEntry* e = entry_of(*ref);
    return e ? static_cast<DWORD>(e->size) : 0;
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo)
{
    Registry& reg = registry();
    const ResourceRef* ref = reg.found.get(handle_value(hResInfo));
    if (!ref)
        return nullptr;
    const ResourceEntry* e = entry_of(*ref);
    if (!e)
        return nullptr;
    // Loading the same entry again returns the same block and raises its count, so the program
    // shares one copy and must free it once per load.
    for (auto it = reg.loaded.begin(); it != reg.loaded.end(); ++it) {
        if (it->set != ref->set || it->entry != ref->entry)
            continue;
        if (GlobalSize(it->memory) != 0 || e->size == 0) {
            ++it->loads;
            return it->memory;
        }
        reg.loaded.erase(it);  // the program freed the block itself
        break;
    }
    // An empty resource still asks for one byte, so that there is a real block to lock and hand
    // out.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, e->size ? e->size : 1);
    if (!memory)
        return nullptr;
    void* p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        return nullptr;
    }
    if (e->size)
        std::memcpy(p, e->data, e->size);
    GlobalUnlock(memory);
    // Recorded only after the copy has succeeded, so a failed load leaves no entry behind.
    reg.loaded.push_back(LoadedResource{ref->set, ref->entry, memory, 1});
    return memory;
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    if (!hResData)
        return nullptr;
    return GlobalLock(hResData);
}

// The result follows the Windows convention, where FALSE means success. After two loads the first
// call only lowers the count to 1, and the second frees the block.
BOOL WINAPI FreeResource(HGLOBAL hResData)
{
    Registry& reg = registry();
    for (auto it = reg.loaded.begin(); it != reg.loaded.end(); ++it) {
        if (it->memory != hResData)
            continue;
        if (--it->loads == 0) {
            GlobalFree(it->memory);
            reg.loaded.erase(it);
        }
        return FALSE;
    }
    // The handle belongs to no recorded load, which is reported as failure.
    return TRUE;
}

int WINAPI LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0)
        return 0;
    auto s = load_string(uID);
    if (!s) {
        lpBuffer[0] = '\0';
        return 0;
    }
    // One place is kept for the terminating NUL: "Settings" in a buffer of 5 becomes "Sett" and
    // the result is 4. A buffer of 1 receives only the NUL.
    size_t n = std::min(s->size(), static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(lpBuffer, s->data(), n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
