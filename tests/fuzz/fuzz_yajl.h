// Generator faults for the KPI target. The target binary defines the yajl
// generator functions that the library calls and passes each call on to
// yajl, except the one call chosen to fail: the nth call of an update,
// counting allocation, configuration, map, array, string and integer calls
// together (freeing is never failed).
#ifndef DSLRM_FUZZ_YAJL_H
#define DSLRM_FUZZ_YAJL_H

namespace fuzz {

// From now on call number nth (1 = the next) fails: an allocation returns
// null, a configuration 0, any other call `status`. nth 0 arms nothing.
void yajl_arm(unsigned nth, int status);
// Calls since yajl_arm, and whether the armed one has happened.
unsigned yajl_calls();
bool yajl_fault_hit();

}  // namespace fuzz

#endif
