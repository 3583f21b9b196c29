// A simulated line kept in a port block.
#include "line.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "port_fields.h"

namespace linemodel {

namespace {

// Writes take the field's width from the layout (port_fields.h): a value
// goes in as the field's type, an array or a stamp as bytes of its width.
template <class T>
void put(uint8_t *block, field::Field<T> f, std::type_identity_t<T> v) {
    static_assert(std::is_arithmetic_v<T>, "a scalar field");
    // T comes from the field alone (type_identity_t), so a plain 0 or 1 is converted to the
    // field's width before its bytes are copied, and never spills into the next field.
    std::memcpy(block + f.offset, &v, sizeof v);
}

template <class T, class V>
void put_bytes(uint8_t *block, field::Field<T> f, const V &v) {
    static_assert(sizeof(V) == sizeof(T), "the field's width");
    std::memcpy(block + f.offset, &v, sizeof v);
}

template <class T>
void clear(uint8_t *block, field::Field<T> f) {
    std::memset(block + f.offset, 0, sizeof(T));
}

// A counter, by the place and width kCounterPlaces gives it.
template <class T>
void put_at(uint8_t *block, uint32_t off, T v) {
    std::memcpy(block + off, &v, sizeof v);
}

// A text in a field of bytes, NUL-padded, cut at the field's width.
template <size_t N>
void put_text(uint8_t *block, field::Field<uint8_t[N]> f, const char *s) {
    clear(block, f);
    // A text of N bytes or more fills the field with no NUL after it, so a reader must stop at the
    // field's width.
    if (s) std::memcpy(block + f.offset, s, std::min(std::strlen(s), N));
}

// The days form a ring of seven slots, so hours a week apart share one record. Hour 50 starts at
// local second 180000, which is day 2 at 02:00: slot 2, record 2. Hour 218 lands on the same
// record, which is why enter_hour clears a slot when its day begins.
uint8_t *hour_record(uint8_t *block, int64_t hour) {
    int64_t local = hour * kHour;
    return block + field::kHistory + day_slot(local) * DSL_SHM_HISTORY_DAY_SIZE +
           hour_of_day(local) * sizeof(DslIntervalStats);
}

// Gives a copy: a change reaches the block only through store_hour, and a copy held across another
// store_hour of the same hour would undo that one.
DslIntervalStats load_hour(uint8_t *block, int64_t hour) {
    DslIntervalStats r;
    std::memcpy(&r, hour_record(block, hour), sizeof r);
    return r;
}

void store_hour(uint8_t *block, int64_t hour, const DslIntervalStats &r) {
    std::memcpy(hour_record(block, hour), &r, sizeof r);
}

// The hourly field of a counter slot (resync is the one 16-bit field).
uint32_t *hour_field(DslIntervalStats &r, unsigned slot) {
    switch (slot) {
    case kStat0: return &r.stat0;
    case kCrcUs: return &r.crc_us;
    case kCrcDs: return &r.crc_ds;
    case kStat3: return &r.stat3;
    case kStat4: return &r.stat4;
    case kStat6: return &r.stat6;
    case kStat7: return &r.stat7;
    case kEsUs: return &r.es_us;
    case kSesUs: return &r.ses_us;
    case kEsDs: return &r.es_ds;
    case kSesDs: return &r.ses_ds;
    case kStat12: return &r.stat12;
    case kStat13: return &r.stat13;
    // No 32-bit field for this slot. kResync ends here too, and count adds it separately.
    default: return nullptr;
    }
}

// Zero means nothing noted yet, as in a freshly cleared record: (0, 500) gives 500, (500, 300)
// gives 300, and (300, 0) stays 300.
template <class T>
T min_nonzero(T a, T b) {
    if (a == 0) return b;
    if (b == 0) return a;
    return std::min(a, b);
}

uint16_t whole_db(double db) { return static_cast<uint16_t>(std::clamp(std::lround(db), 0L, 65535L)); }

uint16_t mean_band_db(const uint16_t *latn, unsigned bands) {
    if (bands == 0) return 0;
    unsigned sum = 0;
    for (unsigned i = 0; i < bands; ++i) sum += latn[i];
    return whole_db(sum / 10.0 / bands);
}

}  // namespace

// A loop length of 0 takes the profile's default. The profile is kept by reference, so it must
// outlive the line.
Line::Line(const Profile &profile, unsigned loop_m, uint64_t seed)
    : profile_(profile), loop_m_(loop_m ? loop_m : profile.default_loop_m), seed_(seed) {}

// Sets the line up as it stood at manager_start, then replays the time up to `now` through
// step_to, the same path advance takes. The history and the counters therefore come from the same
// events.
void Line::start(uint8_t *block, int64_t manager_start, int64_t now, uint32_t mono_secs) {
    std::memset(block, 0, DSL_SHM_PORT_BLOCK_SIZE);
    manager_start_ = total_start_ = manager_start;
    t_ = manager_start;
    // Marks that no hour has been entered, so that the first enter_hour counts as a new day.
    hour_ = std::numeric_limits<int64_t>::min();
    totals_ = Counters{};
    showtime_ = Counters{};
    if (profile_.down_for_hours)
        down_at_ = std::max(manager_start, now - int64_t{profile_.down_for_hours} * kHour);
    shape_ = train_line(profile_, loop_m_, conditions_);
    trainings_ = shape_.up ? 1 : 0;
    if (down_at_ <= t_) shape_ = no_showtime(profile_);
    // step_to rewrites these fields only when the line retrains or goes down, so the first state
    // has to be written here.
    write_line(block);
    step_to(block, now);
    write_counters(block);
    write_clock(block, mono_secs);
}

void Line::advance(uint8_t *block, int64_t now, uint32_t mono_secs) {
    if (now <= t_) return;  // a frozen line: the stamps keep counting by themselves
    step_to(block, now);
    write_counters(block);
    write_clock(block, mono_secs);
}

void Line::retrain(uint8_t *block, const TrainConditions &c, int64_t now, uint32_t mono_secs) {
    // The time up to `now` still belongs to the old conditions, so its events are counted before
    // they change.
    if (now > t_) step_to(block, now);
    // The noise offset comes from the line's last retrain, not from the caller, so it is carried
    // over into the new conditions.
    double noise = conditions_.noise_offset_db;
    conditions_ = c;
    conditions_.noise_offset_db = noise;
    if (shape_.up) {
        resync_now(block, noise);
    } else if (t_ < down_at_) {
        // A line that could not train tries again under the new conditions.
        shape_ = train_line(profile_, loop_m_, conditions_);
        if (shape_.up) {
            ++trainings_;
            write_line(block);
            note_rates(block);
        }
    }
    write_counters(block);
    write_clock(block, mono_secs);
}

// Walks to `to` in pieces, each ending at the first of `to`, the end of the hour and the moment
// the line goes down. From 10:50 to 12:10 the pieces end at 11:00, 12:00 and 12:10, so each one is
// booked on a single hour's record.
void Line::step_to(uint8_t *block, int64_t to) {
    HourPlan plan;
    int64_t planned = std::numeric_limits<int64_t>::min();
    while (t_ < to) {
        int64_t h = hour_number(t_);
        if (h != hour_) enter_hour(block, h);
        int64_t hour_start = h * kHour;
        int64_t end = std::min(to, hour_start + kHour);
        if (shape_.up && down_at_ > t_ && down_at_ < end) end = down_at_;
        auto s0 = static_cast<uint32_t>(t_ - hour_start);
        auto s1 = static_cast<uint32_t>(end - hour_start);
        // Kept from before the piece, since a retrain in it may fail and change shape_.up; the
        // whole piece is booked under the state it began in.
        bool was_up = shape_.up;
        if (was_up) {
            if (planned != h) {
                plan = plan_hour(profile_.errors, seed_, h);
                planned = h;
            }
            if (plan.resync_at >= 0 && static_cast<uint32_t>(plan.resync_at) >= s0 &&
                static_cast<uint32_t>(plan.resync_at) < s1) {
                auto r = static_cast<uint32_t>(plan.resync_at);
                // The piece is split at the retrain because resync_now clears the showtime
                // counters: errors before it belong to the showtime that ends, those after it to
                // the next. The range test is half open, so a retrain at second 600 falls in the
                // piece 600 to 1200 and not in 0 to 600, and happens once.
                count(block, counts_between(plan, s0, r));
                resync_now(block, plan.noise_after);
                count(block, counts_between(plan, r, s1));
            } else {
                count(block, counts_between(plan, s0, s1));
            }
        }
        // Loaded only now, because count and resync_now have stored to the same record; an earlier
        // copy would overwrite their changes.
        DslIntervalStats rec = load_hour(block, hour_);
        // Seconds of the hour in showtime, and unavailable.
        (was_up ? rec.sum32_a : rec.sum32_b) += s1 - s0;
        store_hour(block, hour_, rec);
        t_ = end;
        // Comes after the seconds are booked, so the time up to the loss still counts as showtime.
        if (shape_.up && t_ == down_at_) go_down(block);
    }
    // When `to` is exactly on the hour, the loop ends before that hour is entered. Entering it
    // here clears a new day's slot before write_clock points the indices at it.
    if (hour_number(t_) != hour_) enter_hour(block, hour_number(t_));
}

void Line::enter_hour(uint8_t *block, int64_t hour) {
    bool new_day = hour_ == std::numeric_limits<int64_t>::min() ||
                   day_number(hour * kHour) != day_number(hour_ * kHour);
    // Must be set before note_rates, which writes to the record of hour_.
    hour_ = hour;
    if (new_day) {
        // The slot held the day a week back; it starts over for today.
        uint8_t *slot = block + field::kHistory + day_slot(hour * kHour) * DSL_SHM_HISTORY_DAY_SIZE;
        std::memset(slot, 0, DSL_SHM_HISTORY_DAY_SIZE);
    }
    note_rates(block);
}

// Adds the events to the running totals, the current showtime and the record of hour_, so that
// hour must have been entered. The block's own counters follow later, in write_counters.
void Line::count(uint8_t *block, const Counters &c) {
    totals_ += c;
    showtime_ += c;
    DslIntervalStats rec = load_hour(block, hour_);
    for (unsigned slot = 0; slot < kSlotCount; ++slot) {
        if (uint32_t *f = hour_field(rec, slot)) *f += static_cast<uint32_t>(c.v[slot]);
    }
    rec.resync = static_cast<uint16_t>(rec.resync + c.v[kResync]);
    store_hour(block, hour_, rec);
}

void Line::resync_now(uint8_t *block, double noise) {
    // The retrain's cost is counted before the clearing below, so it stays in the totals and the
    // hour but not in the new showtime.
    count(block, retrain_counts());
    showtime_ = Counters{};
    conditions_.noise_offset_db = noise;
    shape_ = train_line(profile_, loop_m_, conditions_);
    if (shape_.up) ++trainings_;
    write_line(block);
    note_rates(block);
}

// down_at_ stays as it is, so a later retrain finds t_ no longer before it and leaves the line
// down.
void Line::go_down(uint8_t *block) {
    Counters loss;
    loss.v[kStat6] = 1;
    count(block, loss);
    showtime_ = Counters{};
    shape_ = no_showtime(profile_);
    write_line(block);
}

// The hour's minima: the lowest rates and margins the line had in it.
void Line::note_rates(uint8_t *block) {
    if (!shape_.up) return;
    DslIntervalStats rec = load_hour(block, hour_);
    rec.datarate_ds_min = min_nonzero(rec.datarate_ds_min, shape_.ds_rate);
    rec.datarate_us_min = min_nonzero(rec.datarate_us_min, shape_.us_rate);
    rec.min32_a = min_nonzero(rec.min32_a, shape_.ds_attainable);
    rec.min32_b = min_nonzero(rec.min32_b, shape_.us_attainable);
    // Margins are kept in tenths of a dB: 6.24 dB is noted as 62.
    rec.min16_a = min_nonzero<int16_t>(rec.min16_a, static_cast<int16_t>(std::lround(shape_.ds_margin_db * 10)));
    rec.min16_b = min_nonzero<int16_t>(rec.min16_b, static_cast<int16_t>(std::lround(shape_.us_margin_db * 10)));
    store_hour(block, hour_, rec);
}

// Writes the fields that follow from the shape, so it has to run after each change of shape_.
// Fields without a test of `up` are written as the shape holds them, even when the line is down.
void Line::write_line(uint8_t *block) const {
    const Profile &p = profile_;
    const LineShape &s = shape_;
    const bool up = s.up;
    const FarEnd &fe = p.far_end;

    put(block, field::kTrainedMode, up ? p.trained_mode : kNoTrainedMode);
    put(block, field::kAnnexFlags, up ? p.annex_flags : 0);
    put(block, field::kDataPath, up ? p.data_path : uint8_t{DSL_DATA_PATH_NONE});
    put(block, field::kDsRate, s.ds_rate);
    put(block, field::kUsRate, s.us_rate);
    put(block, field::kDsAttainable, s.ds_attainable);
    put(block, field::kUsAttainable, s.us_attainable);
    put(block, field::kDsAttenuation, up ? mean_band_db(s.latn_ds, p.ds_band_count) : 0);
    put(block, field::kUsAttenuation, up ? mean_band_db(s.latn_us, p.us_band_count) : 0);
    put(block, field::kDsMargin, up ? whole_db(s.ds_margin_db) : 0);
    put(block, field::kUsMargin, up ? whole_db(s.us_margin_db) : 0);
    put_bytes(block, field::kDsLatn, s.latn_ds);
    put_bytes(block, field::kUsLatn, s.latn_us);
    // Signed tenths of a dBm, in the layout's unsigned word.
    auto power = [up](double dbm) { return static_cast<uint32_t>(up ? std::lround(dbm * 10) : kNoPower); };
    // A negative power wraps in the unsigned word: -3.5 dBm becomes -35, stored as 4294967261, and
    // reads back as -35 when taken as signed.
    put(block, field::kDsPower, power(s.ds_power_dbm));
    put(block, field::kUsPower, power(s.us_power_dbm));

    // Test parameters, measured over 256 symbols during training (without
    // showtime: nothing measured, every group holding its code for that).
    const uint16_t meas = up ? 256 : 0;
    put(block, field::kSnrMeasTime, meas);
    put(block, field::kHlogMeasTime, meas);
    put(block, field::kQlnMeasTime, meas);
    put(block, field::kSnrGroup, s.group_size);
    put(block, field::kHlogGroup, s.group_size);
    put(block, field::kQlnGroup, s.group_size);
    put_bytes(block, field::kSnr, s.snr);
    put_bytes(block, field::kHlog, s.hlog);
    put_bytes(block, field::kQln, s.qln);

    // The far end, as the handshake identified it.
    const uint8_t *id = fe.g994_vendor_id;
    uint32_t provider = up ? uint32_t{id[2]} << 24 | uint32_t{id[3]} << 16 | uint32_t{id[4]} << 8 | id[5] : 0;
    // Bytes 2 to 5 of the id, the first one highest: 0x41 0x42 0x43 0x44 give 0x41424344.
    put(block, field::kDslamVendorId, provider);
    put_text(block, field::kDslamVersion, up ? fe.system_version : nullptr);
    clear(block, field::kFarEndId);
    if (up) put_bytes(block, field::kFarEndId, fe.g994_vendor_id);
    put_text(block, field::kFarEndVersion, up ? fe.system_version : nullptr);
    put_text(block, field::kFarEndSerial, up ? fe.serial : nullptr);
    put_text(block, field::kFarEndText, up ? fe.description : nullptr);

    put(block, field::kDsActualInp, up ? static_cast<uint32_t>(std::lround(s.ds_inp * 10)) : 0);
    put(block, field::kDsSraEnabled, up ? 1 : 0);
    put(block, field::kUsSraEnabled, up ? 1 : 0);
    // Only an interleaved path has an interleaving delay.
    uint32_t delay = !up || p.data_path != DSL_DATA_PATH_INTERLEAVED ? 0 : p.rtx == DSL_RTX_IN_USE ? 4 : 8;
    put(block, field::kUsActualDelay, delay);
    put(block, field::kDsTonesUsed, s.ds_tones_used);
    put(block, field::kVdslProfile, up ? p.vdsl_profile : uint8_t{DSL_PROFILE_UNDEFINED});
    put(block, field::kGvectorDs, up ? p.gvector : uint8_t{DSL_GVECT_TYPE_LEGACY});
    put(block, field::kGvectorUs, up ? p.gvector : uint8_t{DSL_GVECT_TYPE_LEGACY});
    put(block, field::kRtxDs, up ? p.rtx : uint8_t{DSL_RTX_NOT_IN_USE_UNDEFINED});
    put(block, field::kRtxUs, up ? p.rtx : uint8_t{DSL_RTX_NOT_IN_USE_UNDEFINED});
    // What the modem supports does not depend on the line.
    put_bytes(block, field::kStandardsSupported, p.xtse);
}

// Counts are kept in 64 bits and cut to the width of their place here, so a 16-bit total of 65537
// shows as 1. A total size other than 2, 4 or 8 writes no total, and a showtime offset of 0 means
// there is no such place.
void Line::write_counters(uint8_t *block) const {
    for (unsigned slot = 0; slot < kSlotCount; ++slot) {
        const CounterPlace &place = kCounterPlaces[slot];
        switch (place.total_size) {
        case 2: put_at<uint16_t>(block, place.total, static_cast<uint16_t>(totals_.v[slot])); break;
        case 4: put_at<uint32_t>(block, place.total, static_cast<uint32_t>(totals_.v[slot])); break;
        case 8: put_at<uint64_t>(block, place.total, totals_.v[slot]); break;
        default: break;
        }
        if (place.showtime) put_at<uint32_t>(block, place.showtime, static_cast<uint32_t>(showtime_.v[slot]));
    }
    put(block, field::kTrainings, trainings_);
}

void Line::write_clock(uint8_t *block, uint32_t mono_secs) const {
    // The stamps are monotonic seconds; placing them the simulated time
    // back makes the elapsed times agree with the history.
    put(block, field::kTotalStartState, 1);
    // With the monotonic clock at 5000 and 3600 simulated seconds gone by, the stamp is 1400, and
    // a reader gets 5000 - 1400 = 3600. If more time was simulated than the clock shows, the stamp
    // wraps, and a 32-bit unsigned difference still comes out right.
    put_bytes(block, field::kTotalStartStamp, mono_secs - static_cast<uint32_t>(t_ - total_start_));
    put_bytes(block, field::kMgrStartStamp, mono_secs - static_cast<uint32_t>(t_ - manager_start_));
    put(block, field::kHourIndex, hour_of_day(t_));
    put(block, field::kDayIndex, day_slot(t_));
}

}  // namespace linemodel
