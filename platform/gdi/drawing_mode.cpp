// The process-wide drawing mode: grey-edged text (the default) or a Windows GDI's
// own pixels for everything (`[Display] Antialias=none`).
#include <winplat/output_dc.h>

#include <optional>
#include <string>

#include "gdi/gdi_internal.h"
#include "kernel/kernel_internal.h"

namespace winplat {

namespace {

std::optional<Antialias>& mode()
{
    static std::optional<Antialias> m;
    return m;
}

}  // namespace

void set_antialias(Antialias m) { mode() = m; }

Antialias antialias()
{
    if (!mode()) {
        std::string v = kernel::platform_setting("Display", "Antialias", "gray");
        for (char& c : v)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        mode() = v == "none" ? Antialias::None : Antialias::Gray;
    }
    return *mode();
}

namespace gdi {

bool aliased_drawing() { return antialias() == Antialias::None; }

void drawing_mode_reset() { mode().reset(); }

}  // namespace gdi

}  // namespace winplat
