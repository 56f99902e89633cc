// Menu command ids shared by the viewer shell and its resource script.
#pragma once

#define IDM_PRINT 1
#define IDM_EXIT 2
#define IDM_ABOUT 3
