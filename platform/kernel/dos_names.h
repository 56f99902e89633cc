// DOS 8.3 names: validity, upper-case forms, unique short aliases for host names,
// and wildcard matching in the 11-character form DOS compares.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::kernel {

// A name in the blank-padded form DOS compares: 8 characters of base name, then
// 3 of extension ("README  TXT").
struct FcbName {
    char c[11];
};

// An 8.3 name packed so that comparing keys compares the names byte by byte.
struct DosNameKey {
    uint64_t hi, lo;
    auto operator<=>(const DosNameKey&) const = default;
};
DosNameKey dos_name_key(std::string_view name83);

// The forms of one 8.3 name that a listing keeps, made together: the upper-case
// name, NUL-terminated, its 11-character form and its key.
struct DosShortName {
    char name[13];
    FcbName fcb;
    DosNameKey key;
};

// True when c may appear in an 8.3 name (letters of either case, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~).
bool dos_name_char(unsigned char c);

// When host is a valid 8.3 name (1-8 characters, optionally a dot and 1-3
// more), stores its upper-case form and returns true.
bool dos_short_form(std::string_view host, std::string* upper);

// The same test in one pass over the name; stores all its forms when it is valid.
bool dos_short_name(std::string_view host, DosShortName* out);

// The forms of a valid 8.3 name (also "." and "..").
DosShortName dos_short_name_of(std::string_view name83);

// Parses a name typed in a DOS path. Returns false for anything that is not a
// valid 8.3 name ("." and ".." included); stores the upper-case form.
bool dos_parse_name(std::string_view name, std::string* upper);

// Parses a search pattern (8.3 with the wildcards * and ?) into its 11-character
// form: '*' fills the rest of its field with '?'. "." and ".." give the forms of
// those entries. False when the pattern is not a valid 8.3 pattern.
bool dos_parse_pattern(std::string_view pattern, FcbName* out);

// The 11-character form of a valid 8.3 name (also "." and "..").
FcbName dos_fcb_form(std::string_view name83);

// DOS wildcard match: '?' in the pattern matches any character, blanks included.
bool dos_fcb_match(const FcbName& pattern, const FcbName& name);

// Gives every host name of one directory its 8.3 name. A valid 8.3 name keeps
// its upper-case form unless an earlier name (in byte order of host names)
// already has it; every other name gets an alias BASE~N.EXT from its letters,
// with the smallest N that is still free, assigned in byte order of the host
// names so that the same directory always gives the same aliases. A name left
// empty could not be given one (more than 999999 aliases of one base).
void dos_assign_names(const std::vector<std::string_view>& host_names, std::vector<std::string>* names83);

// The same naming with each name's forms (an empty name for one left without),
// and in *order the indexes of the names given one, in ascending order of
// their keys: the order of a listing.
void dos_name_directory(const std::vector<std::string_view>& host_names, std::vector<DosShortName>* names,
                        std::vector<uint32_t>* order);

}  // namespace winplat::kernel
