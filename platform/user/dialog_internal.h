// What the dialog manager, the message box, the static and button controls and
// the icons share inside the user layer.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/handle_table.h"
#include "kernel/resources.h"
#include "user/user_internal.h"

namespace winplat::user {

// ---------------------------------------------------------------------------
// Dialogs (dialog.cpp)
// ---------------------------------------------------------------------------
// Makes a dialog window from a parsed template: the controls, WM_SETFONT,
// WM_INITDIALOG with param and the first focus. Modal dialogs stay hidden until
// their loop runs. nullptr when the window or one of its controls cannot be made.
HWND create_dialog(const kernel::DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal);
// Shows a modal dialog made by create_dialog, runs its loop with the owner
// disabled, destroys it and returns the value given to EndDialog.
INT_PTR run_dialog(HWND dialog, HWND owner);
bool is_dialog(HWND hwnd);
// Moves the focus to a control of a dialog as the dialog keyboard does.
void dialog_set_focus(HWND dialog, HWND control);
// Dialog base units of a font: the average width of the alphabet's letters and
// the character height, in pixels.
SIZE font_base_units(HFONT font);

// The background brush a control's parent chooses for it (WM_CTLCOLOR in the
// program's packing; kind is a CTLCOLOR_ value). Sets the DC's colours as the
// parent said; the window colour when the parent has no answer.
HBRUSH control_brush(HWND control, HDC dc, int kind);
// Sends a control's notification to its parent as WM_COMMAND.
void notify_parent(HWND control, int code);
// The '&' mnemonic of a text, upper case; 0 when it has none.
int text_mnemonic(const char* text);

// ---------------------------------------------------------------------------
// Buttons and statics (controls/button.cpp, controls/static.cpp)
// ---------------------------------------------------------------------------
// The font a control was given with WM_SETFONT, or the system font.
HFONT control_font(HWND control);

// ---------------------------------------------------------------------------
// Icons (icon.cpp)
// ---------------------------------------------------------------------------
constexpr int kIconSize = 32;
// The platform's own icon for an IDI_ number, drawn on first use.
HICON system_icon(WORD id);
// An icon of the program's resources; nullptr when there is none by that name.
HICON resource_icon(const kernel::ResourceName& name);
bool icon_size(HICON icon, int* width, int* height);

}  // namespace winplat::user
