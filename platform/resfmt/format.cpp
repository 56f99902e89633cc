// The resource format's names: predefined control classes, and how names match.
#include <winplat/resfmt/format.h>

namespace winplat::resfmt {
namespace {

// Folds only a to z, whatever the locale; bytes from 0x80 up must match exactly.
bool ascii_iequal(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<unsigned char>(ca - 32);
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<unsigned char>(cb - 32);
        if (ca != cb)
            return false;
    }
    return true;
}

}  // namespace

// An ordinal and a string never match, so ordinal 5 is not the name "5".
bool same_name(const ResourceName& a, const ResourceName& b)
{
    if (a.is_ordinal != b.is_ordinal)
        return false;
    return a.is_ordinal ? a.ordinal == b.ordinal : ascii_iequal(a.name, b.name);
}

// The nullptr for an unknown code is also how parse_dialog recognises a class byte it must refuse.
const char* predefined_class_name(uint8_t code)
{
    switch (code) {
    case kClassButton: return "BUTTON";
    case kClassEdit: return "EDIT";
    case kClassStatic: return "STATIC";
    case kClassListBox: return "LISTBOX";
    case kClassScrollBar: return "SCROLLBAR";
    case kClassComboBox: return "COMBOBOX";
    default: return nullptr;
    }
}

// Tries the codes in turn, so they must be consecutive and each have a name: a nullptr cannot
// become the std::string that ascii_iequal takes. The result 0 means no predefined class, for
// which encode_dialog writes the name instead.
uint8_t predefined_class_code(const std::string& name)
{
    for (uint8_t code = kClassButton; code <= kClassComboBox; ++code)
        if (ascii_iequal(name, predefined_class_name(code)))
            return code;
    return 0;
}

}  // namespace winplat::resfmt
