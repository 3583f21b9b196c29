// Isolating yajl's work from the KPI update, in wall-clock time.
//
// The benchmark program defines yajl's generator calls and the IPC
// message call itself, so that the library's calls land here:
//   - Forward: every call goes to the real yajl (the default);
//   - Record: as Forward, and the pieces of text that yajl hands to the
//     library's print callback are kept, call by call;
//   - Replay: no yajl work at all; each generator call hands the library's
//     callback exactly the pieces recorded for it and reports success.
// An update in Replay mode therefore runs all of the library's own work
// (aggregation, lookups, the print callback, the buffer handling) and
// none of yajl's. With the send stubbed too, the update's time in Replay
// mode over its time in Forward mode is the library's share.
#ifndef DSLRM_BENCH_YAJL_ISOLATION_H
#define DSLRM_BENCH_YAJL_ISOLATION_H

#include <cstddef>
#include <string>

namespace bench::yajl_isolation {

enum class Mode { Forward, Record, Replay };

void set_mode(Mode mode);
// In Replay mode: whether every call so far found its recorded pieces
// (the update made the recorded calls in the recorded order).
bool replay_matched();
// The document as recorded.
const std::string &recorded_document();

// While on, qelipc_msg_printf sends nothing and reports success.
void stub_send(bool on);

}  // namespace bench::yajl_isolation

#endif
