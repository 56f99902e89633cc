// The report's stand-ins for Kelvane's status bar and message pump: the
// engine's status texts go to standard error, as a progress bar on a terminal
// and as a line per phase and tenth of a percentage in a log.
#pragma once

namespace kelvane_report {

// Whether standard error is a terminal; set once before the scan.
void start_console_status(bool terminal);
// Ends the progress line on a terminal.
void end_console_status();

}  // namespace kelvane_report
