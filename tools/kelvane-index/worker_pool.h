// Sources inventoried in parallel: the engine keeps process-wide state (the
// drive table, the DOS layer, the record store), so each source is taken by
// a process of its own, forked from this one, which writes its rows into a
// pipe; this process reads every pipe and hands each whole result back in
// the order the workers finish.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "source_list.h"
#include "source_result.h"

namespace kelvane_index {

// How a worker runs: forked (the default), or forked and then started anew
// as "kelvane-index --inventory PATH" (kExec), which costs a program start
// per source; kept for measuring.
enum class WorkerStart { kFork, kExec };

// Called for each source when its worker ended: a result read whole, or a
// failed one naming how the worker ended.
using ResultSink = std::function<void(const Source& source, const SourceResult& result)>;

void run_workers(const std::vector<Source>& sources, int jobs, WorkerStart start, const ResultSink& sink);

// The worker's side of kExec: inventories path and writes the result to fd.
int inventory_to(int fd, const std::string& path, bool expand);

}  // namespace kelvane_index
