// Sources inventoried in parallel: the engine keeps process-wide state (the
// drive table, the DOS layer, the record store), so each source is taken by
// a worker process of its own, which writes its rows into a pipe; this
// process reads every pipe and hands each whole result back in the order the
// workers finish.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <winplat/host.h>

#include "source_list.h"
#include "source_result.h"

namespace kelvane_index {

// How a worker starts: as "kelvane-index --inventory PATH" by posix_spawn
// (the default), forked from this process (kFork), or forked and then
// started anew (kExec). Forking copies this process's page tables, in this
// process, for every source; measured, the three are within a few percent of
// each other, and the other two are kept for measuring.
enum class WorkerStart { kSpawn, kFork, kExec };

// Called for each source when its worker ended: a result read whole, or a
// failed one naming how the worker ended.
using ResultSink = std::function<void(const Source& source, const SourceResult& result)>;

void run_workers(const std::vector<Source>& sources, int jobs, WorkerStart start, const ResultSink& sink);

// The worker's side of kSpawn and kExec: inventories path and writes the
// result to fd.
int inventory_to(int fd, const std::string& path, winplat::host::Expand expand);

}  // namespace kelvane_index
