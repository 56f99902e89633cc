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

#define IDS_UNMAPPED    900  // heads the start-up list of drives that could not be mapped

// Controls of the Scan dialog.
#define IDC_DRIVETEXT   301  // the drives to be scanned
#define IDC_SELECTDISKS 302  // opens Select Disks

// Controls of the Select Disks dialog.
#define IDC_DRIVES      401  // the machine's drives, several selectable
#define IDC_SCANNOW     402  // Scan, shown only when opened from the menu

// Controls of the File Information dialog.
#define IDC_INFONAME    500
#define IDC_INFODIR     501
#define IDC_INFOSIZE    502
#define IDC_INFODATE    503
#define IDC_INFOATTRIB  504
#define IDC_INFOMODULE  505
#define IDC_REFERENCEDBY 506  // files that reference the subject
#define IDC_DEPENDENCIES 507  // modules the subject imports
#define IDC_CLOSEALL    509

// Controls of the About dialog.
#define IDC_ABOUTNAME   600  // "Kelvane " and the version
#define IDC_ABOUTNOTICE 601
#define IDC_ABOUTFRAMED 602  // the notice the dialog frames
