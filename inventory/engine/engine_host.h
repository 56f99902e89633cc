// What the engine asks of the program that runs it: a place to show its status
// texts and a way to let pending messages through between steps. Kelvane's
// status bar and window utilities provide both; kelvane-report provides its own
// console versions.
#pragma once

#include <windows.h>

// Shows text in field 0 (progress) or field 1 (counts) of the status shown for
// window; 0 on success.
short SetStatusText(HWND parent, LPCSTR text, short field);

// Dispatches the messages waiting in the queue; 0 normally.
short PumpMessages(void);
