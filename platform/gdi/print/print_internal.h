// What the printer files share: where a document goes (a CUPS queue or a file) and
// the sheet a printer prints on.
#pragma once

#include <string>

namespace winplat::print {

// The destination of a printer's documents, from CreateDC's device and port.
struct PrintTarget {
    enum class Kind { Queue, File };
    Kind kind = Kind::Queue;
    std::string queue;  // the CUPS queue: the device name
    std::string path;   // the file, for Kind::File
};

// A port naming a file ("FILE:/path", or an absolute path) sends the document there;
// any other port leaves it to the queue named by the device.
PrintTarget classify_port(const std::string& device, const std::string& port);

// The sheet and its printable area, in hundredths of a millimetre, and the
// resolution the pages are drawn at.
struct PageSetup {
    std::string media;   // the queue's name of the sheet (PWG), empty when not from a queue
    int width = 21000;   // the whole sheet
    int height = 29700;
    int left = 635;      // unprintable margins
    int top = 635;
    int right = 635;
    int bottom = 635;
    int dpi = 300;
};

// A4 or Letter, by the territory of the paper locale (LC_ALL, LC_PAPER, LANG), with
// margins of a quarter inch.
PageSetup default_page_for_locale();

// Whether the scheduler knows the queue; when it does, the page setup it reports
// (media size and margins, resolution) replaces what setup holds, as far as it has
// them. The sheet is the queue's media option, else the printer's default media.
bool queue_page_setup(const std::string& queue, PageSetup* setup);

// The device line for WIN.INI's [windows] device= when the file has none: the CUPS
// default destination (PRINTER or LPDEST, the user's lpoptions, or the scheduler's)
// as "name,winplat,CUPS:"; false when there is none.
bool cups_default_device_line(std::string* line);

// A CUPS job: created at the start of a document, handed its PDF at the end.
// Each returns false when the scheduler refuses. The job asks for page's sheet and
// no scaling.
bool cups_create_job(const std::string& queue, const std::string& title, const PageSetup& page, int* job_id);
bool cups_send_document(const std::string& queue, int job_id, const std::string& title, const std::string& pdf);
void cups_cancel_job(const std::string& queue, int job_id);

}  // namespace winplat::print
