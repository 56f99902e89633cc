#include "kernel/kernel_internal.h"

namespace winplat::kernel {

void memory_reset() {}

}  // namespace winplat::kernel
