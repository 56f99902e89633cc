// The CUPS side of printing: asking the scheduler about a queue, and handing it
// a job. The scheduler is the one CUPS_SERVER names (or the system's).
#include "gdi/print/print_internal.h"

#include <cups/cups.h>

namespace winplat::print {

namespace {

// Drops the cached connection and server name, so that each printer DC talks to
// the scheduler the environment names now.
void reconnect() { cupsSetServer(nullptr); }

// 0 means the value is refused, which the caller tests directly; 72 and 2400 themselves pass.
int plausible_dpi(int dpi) { return dpi >= 72 && dpi <= 2400 ? dpi : 0; }

// The sheet a job on dest gets when it names none: the queue's "media" option when
// one is set (lpadmin -o media=..., lpoptions), else the printer's own default
// (media-default, which a driver's default page size becomes), else the sheet of
// the size its media-col-default gives. libcups's own default ignores the printer's
// default and answers Letter when no option is set.
bool default_media(cups_dest_t* dest, cups_dinfo_t* info, cups_size_t* size)
{
    if (cupsGetOption("media", dest->num_options, dest->options))
        return cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, size);
    if (ipp_attribute_t* media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media")) {
        const char* name = ippGetString(media, 0, nullptr);
        if (name && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, size))
            return true;
    }
    if (ipp_attribute_t* col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col")) {
        ipp_t* value = ippGetCollection(col, 0);
        ipp_attribute_t* dims = value ? ippFindAttribute(value, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
        ipp_t* media_size = dims ? ippGetCollection(dims, 0) : nullptr;
        ipp_attribute_t* x = media_size ? ippFindAttribute(media_size, "x-dimension", IPP_TAG_INTEGER) : nullptr;
        ipp_attribute_t* y = media_size ? ippFindAttribute(media_size, "y-dimension", IPP_TAG_INTEGER) : nullptr;
        if (x && y &&
            cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info, ippGetInteger(x, 0), ippGetInteger(y, 0),
                                   CUPS_MEDIA_FLAGS_DEFAULT, size))
            return true;
    }
    return cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, size);
}

}  // namespace

bool queue_page_setup(const std::string& queue, PageSetup* setup)
{
    reconnect();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest)
        return false;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t size{};
        if (default_media(dest, info, &size) && size.width > 0 && size.length > 0 &&
            size.left + size.right < size.width && size.top + size.bottom < size.length) {
            setup->media = size.media;
            setup->width = size.width;
            setup->height = size.length;
            setup->left = size.left;
            setup->right = size.right;
            setup->top = size.top;
            setup->bottom = size.bottom;
        }
        if (ipp_attribute_t* res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            int yres = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            int xres = ippGetResolution(res, 0, &yres, &units);
            if (units == IPP_RES_PER_CM)
                xres = static_cast<int>(xres * 2.54 + 0.5);
            if (int dpi = plausible_dpi(xres))
                setup->dpi = dpi;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return true;
}

bool cups_default_device_line(std::string* line)
{
    reconnect();
    const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    if (!name || !*name)
        return false;
    *line = std::string(name) + ",winplat,CUPS:";
    return true;
}

bool cups_create_job(const std::string& queue, const std::string& title, const PageSetup& page, int* job_id)
{
    // The pages are drawn on the sheet the queue prints on, at their true size: the
    // job names that sheet, and the filters must neither fit nor fill it.
    cups_option_t* options = nullptr;
    int count = 0;
    if (!page.media.empty())
        count = cupsAddOption("media", page.media.c_str(), count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("fit-to-page", "false", count, &options);
    *job_id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    return *job_id > 0;
}

bool cups_send_document(const std::string& queue, int job_id, const std::string& title, const std::string& pdf)
{
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job_id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return false;
    // A failed write still finishes the document, to end the request on the connection the other
    // calls share.
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
        return false;
    }
    // The scheduler's answer to the whole document arrives only here.
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) == IPP_STATUS_OK;
}

void cups_cancel_job(const std::string& queue, int job_id)
{
    // The last argument, 0, cancels the job without purging it.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job_id, 0);
}

}  // namespace winplat::print
