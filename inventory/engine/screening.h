// The screening driver: the second half of a scan. Two passes over the
// RecordIndex read every file's header and resolve its imports, first by file
// name, then, for the files with imports still unresolved, by module name.
#pragma once

#include <windows.h>

// Replaces the ReferenceTable and the MissingNameStore, builds the SearchList
// and the SystemModuleTable, and runs both passes with their percentage in the
// status bar of mainWindow. 0, -1 stopped, -2 no memory, -10 a file could not
// be opened, -11 fewer than three directories of the search path were found.
short ScreenFiles(HWND mainWindow);

// The parts of a screening's set-up, run by ScreenFiles before the passes.
// Adds the search directories in their order (current, Windows, System, the
// importer's own directory, the PATH) to the SearchList that exists.
void BuildSearchList(void);
// Fills the record numbers of the SystemModuleTable from the files Windows
// loaded for the core modules.
void FillSystemModuleTable(void);
