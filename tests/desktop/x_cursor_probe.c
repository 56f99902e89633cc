/* Prints what the X server shows as the pointer's cursor now, on one line: its size,
   hot spot and a checksum of its pixels, so that a test script can tell one cursor
   from another. Needs the XFIXES extension. */
#include <stdio.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    int event_base, error_base;
    if (!XFixesQueryExtension(display, &event_base, &error_base))
        return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return 1;
    unsigned long sum = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        sum = sum * 31 + (image->pixels[i] & 0xFFFFFFFFul);
    printf("%dx%d+%d+%d %lx\n", image->width, image->height, image->xhot, image->yhot, sum & 0xFFFFFFFFul);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
