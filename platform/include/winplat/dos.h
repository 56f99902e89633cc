// Drives, DOS services (disk, directory, find first/next) and DOS file access.
#pragma once

#include <winplat/types.h>
