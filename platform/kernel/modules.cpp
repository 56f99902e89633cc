#include "kernel/kernel_internal.h"

namespace winplat::kernel {

void modules_reset() {}

}  // namespace winplat::kernel
