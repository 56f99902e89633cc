// The report's console status: what the engine shows in Kelvane's status bar,
// on standard error.
#include "console_status.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_host.h"

namespace kelvane_report {
namespace {

bool progressTerminal = false;
std::string progressField0;
std::string progressField1;
size_t progressWidth = 0;

void draw_progress()
{
    // "Screening files.  42% Done.": a bar of the percentage.
    size_t done = progressField0.find("% Done.");
    int percent = 0;
    if (done != std::string::npos) {
        size_t start = progressField0.find_last_of(' ', done);
        percent = std::atoi(progressField0.c_str() + (start == std::string::npos ? 0 : start + 1));
    }
    if (!progressTerminal) {
        // A log gets a line when the phase changes and at every tenth percent;
        // the line is made only then.
        static std::string lastTitle;
        static int lastTenth = -1;
        std::string title = progressField0.substr(0, progressField0.find_first_of(".0123456789"));
        int tenth = done != std::string::npos ? percent / 10 : -1;
        if (title == lastTitle && tenth == lastTenth)
            return;
        lastTitle = title;
        lastTenth = tenth;
    }
    std::string line;
    if (done != std::string::npos) {
        std::string title = progressField0.substr(0, progressField0.find('.'));
        constexpr int kBar = 30;
        int filled = percent * kBar / 100;
        line = "[" + std::string(filled, '#') + std::string(kBar - filled, '.') + "] " + std::to_string(percent) +
               "% " + title;
    } else {
        line = progressField0;
    }
    if (!progressField1.empty())
        line += " | " + progressField1;
    if (progressTerminal) {
        std::string padded = line;
        if (padded.size() < progressWidth)
            padded += std::string(progressWidth - padded.size(), ' ');
        progressWidth = line.size();
        std::fprintf(stderr, "\r%s", padded.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
}

}  // namespace

void start_console_status(bool terminal)
{
    progressTerminal = terminal;
}

void end_console_status()
{
    if (progressTerminal && progressWidth)
        std::fprintf(stderr, "\n");
}

}  // namespace kelvane_report

// Field 0 carries the progress, field 1 the counts. A line is drawn for each
// new field-0 text and for a field 1 that changes alone.
short SetStatusText(HWND, LPCSTR text, short field)
{
    using namespace kelvane_report;
    std::string t = text ? text : "";
    if (field != 0 && field != 1)
        return 3;  // no such field, as the bar answers
    std::string& slot = field == 0 ? progressField0 : progressField1;
    if (slot != t) {
        slot = t;
        draw_progress();
    }
    return 0;
}

// There is no window: nothing waits in the queue that the report must answer.
short PumpMessages(void)
{
    return 0;
}
