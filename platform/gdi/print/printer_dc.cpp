// Printer device contexts and their print jobs. A printer DC draws with Cairo's PDF
// surface at the printer's resolution: device pixels are printer dots, device
// (0, 0) is the top-left corner of the printable area. Between documents the DC
// draws into a surface that keeps nothing. StartDoc opens the destination (a CUPS
// job, or a temporary file beside the target file), the pages collect in memory,
// and EndDoc hands the PDF over; every failure is the result of the step where it
// happens, and a failed or aborted document leaves nothing behind.
#include <windows.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "gdi/gdi_internal.h"
#include "gdi/print/print_internal.h"
#include "kernel/kernel_internal.h"
#include <winplat/test/print.h>

namespace winplat::print {

namespace {

struct PrintJob {
    PrintTarget target;
    PageSetup page;
    bool in_doc = false;
    bool in_page = false;
    std::string title;
    std::string output;      // the file the document goes to, or empty for the queue
    std::string temp_path;   // the file being written beside output
    int cups_job = 0;
    std::string pdf;         // the document so far
    cairo_surface_t* surface = nullptr;
};

std::map<uint32_t, std::unique_ptr<PrintJob>> g_jobs;  // by the printer DC's handle value

// The step a test made fail next (None: none).
winplat::test::PrintStep g_failing_step = winplat::test::PrintStep::None;

bool fails_now(winplat::test::PrintStep step)
{
    if (g_failing_step != step)
        return false;
    g_failing_step = winplat::test::PrintStep::None;
    return true;
}

// Programs whose WIN.INI names no printer print on the CUPS default destination.
const bool g_default_printer_supplied =
    (kernel::set_win_ini_provider("windows", "device", cups_default_device_line), true);

int to_pixels(int mm100, int dpi) { return static_cast<int>(std::lround(mm100 * static_cast<double>(dpi) / 2540.0)); }

gdi::DeviceCaps caps_of(const PageSetup& page)
{
    gdi::DeviceCaps c;
    c.technology = DT_RASPRINTER;
    c.dpi_x = c.dpi_y = page.dpi;
    c.physical_width = to_pixels(page.width, page.dpi);
    c.physical_height = to_pixels(page.height, page.dpi);
    c.offset_x = to_pixels(page.left, page.dpi);
    c.offset_y = to_pixels(page.top, page.dpi);
    c.width = c.physical_width - c.offset_x - to_pixels(page.right, page.dpi);
    c.height = c.physical_height - c.offset_y - to_pixels(page.bottom, page.dpi);
    c.width_mm = static_cast<int>(std::lround(c.width * 25.4 / page.dpi));
    c.height_mm = static_cast<int>(std::lround(c.height * 25.4 / page.dpi));
    c.bits_per_pixel = 24;
    return c;
}

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A PDF surface of the job's sheet whose user unit is one printer dot.
cairo_surface_t* make_surface(const PageSetup& page, cairo_write_func_t write, void* closure)
{
    double points_per_dot = 72.0 / page.dpi;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(write, closure, page.width * 72.0 / 2540.0,
                                                             page.height * 72.0 / 2540.0);
    cairo_surface_set_device_scale(s, points_per_dot, points_per_dot);
    return s;
}

PrintJob* job_of(HDC hdc)
{
    auto it = g_jobs.find(handle_value(hdc));
    return it == g_jobs.end() || !gdi::get_dc(hdc) ? nullptr : it->second.get();
}

// Back to drawing into nothing, the document's surface and buffer dropped.
void end_document(HDC hdc, PrintJob& job)
{
    if (gdi::DeviceContext* dc = gdi::get_dc(hdc)) {
        cairo_surface_t* idle = make_surface(job.page, discard, nullptr);
        gdi::replace_dc_surface(*dc, idle);
        cairo_surface_destroy(idle);
    }
    if (job.surface) {
        cairo_surface_finish(job.surface);
        cairo_surface_destroy(job.surface);
        job.surface = nullptr;
    }
    if (!job.temp_path.empty())
        unlink(job.temp_path.c_str());
    job.temp_path.clear();
    job.pdf.clear();
    job.cups_job = 0;
    job.in_doc = job.in_page = false;
}

void abort_document(HDC hdc, PrintJob& job)
{
    if (job.cups_job)
        cups_cancel_job(job.target.queue, job.cups_job);
    end_document(hdc, job);
}

void forget_printer(uint32_t value)
{
    auto it = g_jobs.find(value);
    if (it == g_jobs.end())
        return;
    PrintJob& job = *it->second;
    if (job.in_doc) {
        if (job.cups_job)
            cups_cancel_job(job.target.queue, job.cups_job);
        if (!job.temp_path.empty())
            unlink(job.temp_path.c_str());
    }
    if (job.surface) {
        cairo_surface_finish(job.surface);
        cairo_surface_destroy(job.surface);
    }
    g_jobs.erase(it);
}

// A new empty file beside path, to be renamed onto it when the document is complete.
bool open_temp_beside(const std::string& path, std::string* temp)
{
    std::string pattern = path + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    close(fd);
    *temp = pattern;
    return true;
}

bool write_file(const std::string& path, const std::string& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

}  // namespace winplat::print

void winplat::test::fail_next_print_step(PrintStep step) { winplat::print::g_failing_step = step; }

using namespace winplat;
using namespace winplat::print;

HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA*)
{
    (void)driver;
    if (!device || !*device)
        return 0;
    auto job = std::make_unique<PrintJob>();
    job->target = classify_port(device, port ? port : "");
    job->page = default_page_for_locale();
    if (job->target.kind == PrintTarget::Kind::Queue && !queue_page_setup(job->target.queue, &job->page))
        return 0;
    gdi::DeviceCaps caps = caps_of(job->page);
    cairo_surface_t* idle = make_surface(job->page, discard, nullptr);
    RECT printable{caps.offset_x, caps.offset_y, caps.offset_x + caps.width, caps.offset_y + caps.height};
    HDC hdc = gdi::create_dc(idle, POINT{caps.offset_x, caps.offset_y}, printable, 0, caps);
    cairo_surface_destroy(idle);
    if (!hdc)
        return 0;
    gdi::get_dc(hdc)->on_delete = forget_printer;
    g_jobs[handle_value(hdc)] = std::move(job);
    return hdc;
}

int WINAPI StartDocA(HDC hdc, const DOCINFOA* info)
{
    PrintJob* job = job_of(hdc);
    if (!job || job->in_doc || !info || info->cbSize < static_cast<int>(offsetof(DOCINFOA, lpszOutput)) ||
        fails_now(winplat::test::PrintStep::DocStart))
        return SP_ERROR;
    job->title = info->lpszDocName ? info->lpszDocName : "";
    bool names_output = info->cbSize >= static_cast<int>(offsetof(DOCINFOA, lpszDatatype)) && info->lpszOutput;
    job->output = names_output ? info->lpszOutput
                  : job->target.kind == PrintTarget::Kind::File ? job->target.path
                                                                : std::string();
    if (!job->output.empty()) {
        if (!open_temp_beside(job->output, &job->temp_path))
            return SP_ERROR;
    } else if (!cups_create_job(job->target.queue, job->title, job->page, &job->cups_job)) {
        return SP_ERROR;
    }
    job->surface = make_surface(job->page, collect, &job->pdf);
    cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE, job->title.c_str());
    job->in_doc = true;
    if (!gdi::replace_dc_surface(*gdi::get_dc(hdc), job->surface)) {
        abort_document(hdc, *job);
        return SP_ERROR;
    }
    return job->cups_job ? job->cups_job : 1;
}

int WINAPI StartPage(HDC hdc)
{
    PrintJob* job = job_of(hdc);
    if (!job || !job->in_doc || job->in_page || fails_now(winplat::test::PrintStep::PageStart))
        return SP_ERROR;
    job->in_page = true;
    return 1;
}

int WINAPI EndPage(HDC hdc)
{
    PrintJob* job = job_of(hdc);
    if (!job || !job->in_page)
        return SP_ERROR;
    gdi::DeviceContext* dc = gdi::get_dc(hdc);
    cairo_show_page(dc->cr);
    job->in_page = false;
    if (fails_now(winplat::test::PrintStep::PageEnd))
        return SP_ERROR;
    return cairo_status(dc->cr) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC hdc)
{
    PrintJob* job = job_of(hdc);
    if (!job || !job->in_doc)
        return SP_ERROR;
    if (job->in_page && EndPage(hdc) <= 0) {
        abort_document(hdc, *job);
        return SP_ERROR;
    }
    // Finishing the surface writes the rest of the PDF into the buffer.
    gdi::DeviceContext* dc = gdi::get_dc(hdc);
    cairo_surface_flush(dc->surface);
    cairo_surface_finish(job->surface);
    bool ok = cairo_surface_status(job->surface) == CAIRO_STATUS_SUCCESS &&
              !fails_now(winplat::test::PrintStep::DocEnd);
    if (ok && !job->output.empty()) {
        ok = write_file(job->temp_path, job->pdf) && rename(job->temp_path.c_str(), job->output.c_str()) == 0;
        if (ok)
            job->temp_path.clear();
    } else if (ok) {
        ok = cups_send_document(job->target.queue, job->cups_job, job->title, job->pdf);
    }
    if (!ok) {
        abort_document(hdc, *job);
        return SP_ERROR;
    }
    job->cups_job = 0;
    end_document(hdc, *job);
    return 1;
}

int WINAPI AbortDoc(HDC hdc)
{
    PrintJob* job = job_of(hdc);
    if (!job || !job->in_doc)
        return SP_ERROR;
    abort_document(hdc, *job);
    return 1;
}
