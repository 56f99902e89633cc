// Command numbers and control identifiers of Kelvane, shared by the resource
// script and the code.
#pragma once

#define IDC_LISTBOX     100  // the inventory list box, and its notifications

#define IDM_SCAN        200  // File: Scan Disks
#define IDM_SELECT      201  // File: Select Disks
#define IDM_STOP        202  // File: Stop, in place of Scan Disks while a scan runs
#define IDM_INFO        203  // File: Get Information
#define IDM_EXIT        204  // File: Exit
#define IDM_BOTH        221  // View: programs and libraries
#define IDM_EXE         222  // View: programs only
#define IDM_DLL         223  // View: libraries only
#define IDM_PATH        224  // the path column on or off (no menu item)
#define IDM_BYNAME      230  // Sort: by name
#define IDM_BYEXT       231  // Sort: by extension
#define IDM_BYPATH      232  // Sort: by path
#define IDM_BYMODULE    233  // Sort: by module name
#define IDM_BYREFS      234  // Sort: by reference count
#define IDM_ABOUT       260  // Help: About
