// Cutting WIN.INI's device line into device, driver and port. The tokeniser works in
// place: each step skips delimiters, ends the token at the next one with a NUL and
// goes on behind it. The device name ends only at a comma, so it may hold blanks.
#include <cstring>

#include "viewer.h"

BOOL SplitPrinterLine(char* line, char** device, char** driver, char** port)
{
    *device = strtok(line, ",");
    *driver = *device ? strtok(NULL, ", ") : NULL;
    *port = *driver ? strtok(NULL, ", ") : NULL;
    return *device && *driver && *port;
}
