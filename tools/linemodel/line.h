// One simulated DSL line: its profile, how it trained, and its counters and
// hourly history, kept in a port block the way the DSL manager keeps them.
//
// The block is written in place; the caller holds whatever lock guards it
// (the area's writer lock). Times are local seconds (history.h); `mono_secs`
// is the monotonic clock in seconds, the clock of the block's time stamps.
#ifndef LINEMODEL_LINE_H
#define LINEMODEL_LINE_H

#include <cstdint>
#include <limits>

#include "history.h"
#include "loop_model.h"
#include "profiles.h"

namespace linemodel {

class Line {
public:
    Line(const Profile &profile, unsigned loop_m, uint64_t seed);

    // How the line trains from now on (before start: how it trained first).
    void set_conditions(const TrainConditions &c) { conditions_ = c; }

    // The DSL manager started at `manager_start` and has kept the line since;
    // fills the whole block as it would look at `now`: a history of the
    // hours since the start, counters to match, and the line's state.
    void start(uint8_t *block, int64_t manager_start, int64_t now, uint32_t mono_secs);

    // Moves the line on to `now` (never backwards): the hours in between get
    // their events, the indices follow the clock, and a day slot is cleared
    // when its day begins. Nothing changes while `now` stands still.
    void advance(uint8_t *block, int64_t now, uint32_t mono_secs);

    // Trains the line afresh under new conditions at `now` (after advancing
    // to it), as a driver reconfiguration does: one retrain on the counters.
    // A line whose profile has it down stays down; one that could not train
    // (past its reach under the old conditions) tries again.
    void retrain(uint8_t *block, const TrainConditions &c, int64_t now, uint32_t mono_secs);

    const Profile &profile() const { return profile_; }
    unsigned loop_m() const { return loop_m_; }
    const LineShape &shape() const { return shape_; }
    bool up() const { return shape_.up; }
    int64_t now() const { return t_; }
    const Counters &totals() const { return totals_; }
    const Counters &showtime() const { return showtime_; }
    const TrainConditions &conditions() const { return conditions_; }

private:
    void step_to(uint8_t *block, int64_t to);
    void enter_hour(uint8_t *block, int64_t hour);
    void count(uint8_t *block, const Counters &c);
    void resync_now(uint8_t *block, double noise);
    void go_down(uint8_t *block);
    void note_rates(uint8_t *block);
    void write_line(uint8_t *block) const;
    void write_counters(uint8_t *block) const;
    void write_clock(uint8_t *block, uint32_t mono_secs) const;

    const Profile &profile_;
    unsigned loop_m_;
    uint64_t seed_;
    TrainConditions conditions_;
    LineShape shape_;
    int64_t t_ = 0;
    int64_t hour_ = std::numeric_limits<int64_t>::min();
    int64_t manager_start_ = 0;
    int64_t total_start_ = 0;
    int64_t down_at_ = std::numeric_limits<int64_t>::max();
    Counters totals_;
    Counters showtime_;
    uint32_t trainings_ = 0;  // successful trainings since the manager started
};

}  // namespace linemodel

#endif
