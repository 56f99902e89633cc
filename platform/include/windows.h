// The platform's Windows API: types, constants and functions with the Windows
// names, signatures and values, for the subset the programs call.
#pragma once

#include <winplat/types.h>
#include <winplat/kernel.h>
#include <winplat/profile.h>
#include <winplat/dos.h>
#include <winplat/gdi.h>
#include <winplat/wmf.h>
#include <winplat/print.h>
#include <winplat/user.h>
#include <winplat/resources.h>
