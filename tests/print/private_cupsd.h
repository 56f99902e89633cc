// A private CUPS scheduler for printing tests: its own configuration, spool and
// socket in a temporary directory, and a backend of our own ("capture") that copies
// each job's document, and its title and options beside it, to the file its queue's
// device names. While it runs, CUPS_SERVER points this process (and its children) at it.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/temp_dir.h"

namespace winplat::testing {

class PrivateCupsd {
public:
    PrivateCupsd() = default;
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Starts the scheduler; false (with the reason in why()) when cupsd is not
    // installed or does not come up, so that the caller can skip.
    bool start();
    // Adds an enabled queue whose jobs land in target (title in target.title, the
    // job's options in target.options): a raw queue, or one described by the text of
    // a PPD file.
    bool add_queue(const std::string& name, const std::string& target, const std::string& ppd = "");
    // Sets a default option of a queue (lpadmin -o), such as "media=iso_a5_148x210mm".
    bool set_option(const std::string& name, const std::string& option);
    // Stops the scheduler (SIGTERM) and waits for it; CUPS_SERVER keeps naming its
    // socket, now dead, until the object goes.
    void stop();

    // Makes a queue refuse new jobs (cupsreject).
    bool reject_jobs(const std::string& name);
    // Freezes the scheduler (SIGSTOP), so that clients wait for its answers, and lets it go on.
    void pause();
    void resume();

    const std::string& why() const { return why_; }
    const std::string& socket() const { return socket_; }
    pid_t pid() const { return pid_; }
    std::string dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string socket_;
    std::string why_;
    std::string old_server_;
    bool had_server_ = false;
    pid_t pid_ = 0;
};

// A PDF printer whose driver's default sheet is A4 (Letter is its other size), with
// margins of a quarter inch at the sides and half an inch at the top and bottom. Its
// jobs go through the system's PDF filter (pdftopdf) as a PDF printer's do: the
// filter puts each page on the job's sheet, fitting it unless told not to.
extern const char kA4PdfPrinter[];
// Whether that filter is installed.
bool have_pdf_filter();

// Waits up to ten seconds for a file to exist with at least one byte.
bool wait_for_file(const std::string& path);

}  // namespace winplat::testing
