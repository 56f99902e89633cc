// USER: window classes, windows, messages, painting, input and focus.
#pragma once

#include <winplat/types.h>
