// Where a printer's documents go, and the sheet used when the printer tells nothing.
#include "gdi/print/print_internal.h"

#include <cstdlib>
#include <cstring>

namespace winplat::print {

// The queue name is filled in for files too, so callers must go by kind.
PrintTarget classify_port(const std::string& device, const std::string& port)
{
    PrintTarget t;
    t.queue = device;
    // Something must follow the prefix: "file:/tmp/a.pdf" gives "/tmp/a.pdf", while a bare "FILE:"
    // stays with the queue.
    if (port.size() > 5 && strncasecmp(port.c_str(), "FILE:", 5) == 0) {
        t.kind = PrintTarget::Kind::File;
        t.path = port.substr(5);
    } else if (!port.empty() && port[0] == '/') {
        t.kind = PrintTarget::Kind::File;
        t.path = port;
    }
    return t;
}

namespace {

// The territory of a locale name such as "en_US.UTF-8" or "fr_CA@euro".
std::string territory(const char* locale)
{
    const char* underscore = std::strchr(locale, '_');
    if (!underscore)
        return "";
    std::string t(underscore + 1);
    // "fr_CA@euro" leaves "CA@euro" after the underscore and "CA" after the cut.
    size_t end = t.find_first_of(".@");
    return end == std::string::npos ? t : t.substr(0, end);
}

const char* paper_locale()
{
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset, and the next one is tried.
        if (v && *v)
            return v;
    }
    return "";
}

}  // namespace

PageSetup default_page_for_locale()
{
    static const char* const letter_territories[] = {"US", "CA", "MX", "CL", "CO", "CR", "DO",
                                                     "GT", "NI", "PA", "PH", "PR", "SV", "VE"};
    PageSetup page;
    std::string t = territory(paper_locale());
    for (const char* letter : letter_territories) {
        if (t == letter) {
            // Letter is 8.5 by 11 inches, at 2540 units per inch. Other territories, or none, keep
            // the A4 defaults of PageSetup.
            page.width = 21590;
            page.height = 27940;
        }
    }
    return page;
}

}  // namespace winplat::print
