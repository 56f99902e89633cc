// Constants of all_statements.rc, the way a program's resource header holds them.
#define IDM_OPEN 101
#define IDM_SAVE 102
#define IDM_EXIT 0x0069L
#define IDM_HELP (IDM_OPEN + 50)
#define IDC_STATIC (-1)
#define IDC_LIST 401
#define IDS_FIRST 1
#define STYLE_FRAME (DS_MODALFRAME | WS_CAPTION | \
                     WS_SYSMENU)
#define TEST_WITH_EXTRAS
#define TWICE(x) ((x) * 2)
