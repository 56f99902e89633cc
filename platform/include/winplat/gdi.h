// GDI: device contexts, drawing objects, text, mapping modes, world transforms.
#pragma once

#include <winplat/types.h>
