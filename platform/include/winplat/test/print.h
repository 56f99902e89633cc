// Test switches of printing. Only tests include this header.
#pragma once

namespace winplat::test {

// The steps of a print job that a test can make fail.
enum class PrintStep { None, DocStart, PageStart, PageEnd, DocEnd };  // StartDoc, StartPage, EndPage, EndDoc

// Makes the next call of that step on any printer DC fail as the device would
// (SP_ERROR), so that each failure path of a program is reachable; None turns it off.
void fail_next_print_step(PrintStep step);

}  // namespace winplat::test
