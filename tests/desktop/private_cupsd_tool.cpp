// A private CUPS scheduler for desktop test scripts: private-cupsd <target file>
// starts one with a queue "Desk" whose jobs land in the target, prints its socket
// and process id on one line, and stops it when standard input ends. Exit status 77:
// no scheduler can run here.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/print/private_cupsd.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: private-cupsd <target file>\n");
        return 2;
    }
    winplat::testing::PrivateCupsd cupsd;
    if (!cupsd.start()) {
        std::fprintf(stderr, "private-cupsd: %s\n", cupsd.why().c_str());
        return 77;
    }
    if (!cupsd.add_queue("Desk", argv[1])) {
        std::fprintf(stderr, "private-cupsd: the queue could not be added\n");
        return 1;
    }
    std::printf("%s %d\n", cupsd.socket().c_str(), static_cast<int>(cupsd.pid()));
    std::fflush(stdout);
    char buf[64];
    while (read(0, buf, sizeof buf) > 0) {
    }
    return 0;
}
