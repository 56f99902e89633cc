// Resetting the kernel layer between tests.
#include "kernel/kernel_internal.h"

#include <winplat/test/kernel.h>

namespace winplat::test {

void reset_kernel()
{
    kernel::memory_reset();
    kernel::profile_reset();
    kernel::drives_reset();
    kernel::modules_reset();
}

}  // namespace winplat::test
