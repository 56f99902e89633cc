// Compiled resources: the registry that holds each program's resource set, and
// the loaders that give one resource, parsed, to the menu, dialog, accelerator
// and icon code of the user layer. The set and the resources' layouts, and their
// parsers, are the resource format's (winplat/resfmt/format.h and parse.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <winplat/byte_reader.h>
#include <winplat/resfmt/format.h>
#include <winplat/resfmt/parse.h>

namespace winplat::kernel {

// The format's names and parsers, as the rest of the platform calls them
// (kernel::MenuTemplate, kernel::parse_menu ...).
using namespace winplat::resfmt;

// A name or type as a Windows call passes it: MAKEINTRESOURCE(n), "#n" or a name.
ResourceName resource_name_from(const char* name_or_ordinal);

// ---------------------------------------------------------------------------
// The registry: one program's resources
// ---------------------------------------------------------------------------
//
// A program has one set of resources, made from its resource script and
// registered before WinMain runs; every instance handle of the program, and
// NULL, finds them. (Should a program link more than one compiled script, the
// sets are searched in the order they were registered.)

// Adds a compiled set; false, and nothing registered, when its directory is
// damaged. The bytes must outlive the program (they are a constant array).
bool register_resources(const unsigned char* data, size_t size);
// Removes a set registered earlier (tests use it); false when it is not registered.
bool unregister_resources(const unsigned char* data);

// The bytes of a resource, or nullopt when the program has none of that type and
// name. Names and types match without regard to case.
struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
std::optional<ResourceBytes> find_resource_bytes(const ResourceName& type, const ResourceName& name);

// The loaders the user layer builds on. A missing resource is an error result too.
ParseResult<MenuTemplate> load_menu_template(const ResourceName& name);
ParseResult<std::vector<Accelerator>> load_accelerator_table(const ResourceName& name);
ParseResult<DialogTemplate> load_dialog_template(const ResourceName& name);
// The image of an icon group that suits a size best: the one of that width with
// the most colours, else the nearest size.
ParseResult<IconImage> load_icon_image(const ResourceName& name, int preferred_size);
// A string of the string table; nullopt when there is none with that id (an empty
// string counts as none, as the table cannot tell them apart).
std::optional<std::string> load_string(unsigned id);

}  // namespace winplat::kernel
