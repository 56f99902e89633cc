// Resource names and ids shared by the dialog smoke program and its resource script.
#pragma once

#define IDM_DIALOG 101
#define IDM_MESSAGE 102
#define IDM_EXIT 103

#define IDC_TEXT 201
