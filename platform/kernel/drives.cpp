#include "kernel/kernel_internal.h"

namespace winplat::kernel {

void drives_reset() {}

}  // namespace winplat::kernel
