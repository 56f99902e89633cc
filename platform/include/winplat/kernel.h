// Kernel services: memory handles, modules, Windows directories, the DOS environment, strings.
#pragma once

#include <winplat/types.h>
