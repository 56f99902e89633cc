// Test switches of the kernel layer. Only tests include this header.
#pragma once

namespace winplat::test {

// Forgets all kernel state: memory blocks, cached settings, drive mappings, current
// drive and directories, loaded modules, failure injection. The next call reads
// winplat.ini and the environment afresh.
void reset_kernel();

// Makes the n-th GlobalAlloc/GlobalReAlloc/LocalAlloc/LocalReAlloc from now on fail
// (1: the very next one); 0 turns failure injection off. The state of the
// platform's own controls and the items of a list box count as allocations too.
void fail_nth_allocation(int n);

}  // namespace winplat::test
