// The measurements that run inside a child process (see ChildProcess.h). Each prints its figures
// as "name value" lines on stdout: times in seconds, sizes in bytes.
#pragma once

#include <string>
#include <vector>

namespace bench {

// args: the measurement's name and its arguments:
//   generate N CDS                  build N entries by Append/Post, save them to CDS
//   store-load CDS N                load CDS (either form); time, memory growth, record count;
//                                   ZB_BENCH_NO_HUGE_PAGES=1 refuses huge pages to the process
//   store-ops CDS N OUT REPS POSTS  load CDS; time SaveToFile(OUT) REPS times; key searches;
//                                   POSTS timed posts; content check
//   sqlite-save N OUT REPS          the same N entries in memory, written to OUT REPS times
//   sqlite-load DB N                read every row of DB in key order into memory; time, memory
//   raw-load FILE                   read FILE whole into fresh memory; time, memory
//   raw-load-touched FILE           read FILE whole into memory written before the clock starts
//   to-xml CDS N XML                load CDS, time SaveToFile(XML) in the XML form
//   raw-save FILE OUT REPS          write FILE's bytes to OUT with fsync, REPS times
// Returns the process exit status.
int runMeasurement(const std::vector<std::string>& args);

}  // namespace bench
