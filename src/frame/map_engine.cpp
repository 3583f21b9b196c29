// The map engine: the area's port blocks, the read under the reader lock
// after the refresh, and the runs of a map over one port block.
#include "dsl_shm_interface.h"
#include "frame/frame.h"

unsigned char *gpDslShmData = nullptr;

namespace dslrm {

namespace {
// What dsl_remote_mgmt_last_read_fresh() tells: one word, as the getters are
// for one thread.
int sLastReadFresh = 0;
}  // namespace

bool begin_read(const char *tag) {
    const bool refreshed = qelDslRemoteMgmtIf_updatePortInfoData() == 0;
    const bool locked = dsl_shared_memory_interface_reader_lock(tag) >= 0;
    sLastReadFresh = refreshed && locked ? 1 : 0;
    return locked;
}

void note_no_read() { sLastReadFresh = 0; }

const uint8_t *port_block(uint32_t port) {
    const unsigned char *area = gpDslShmData;
    if (!area || port >= DSL_REMOTE_MGMT_MAX_PORTS) return nullptr;
    return area + static_cast<uint32_t>(port * static_cast<uint32_t>(DSL_SHM_PORT_BLOCK_SIZE));
}

int run_map(const char *tag, uint32_t port, void *out, const DslRemoteMgmtMapEntry *map,
            uint32_t count) {
    const uint8_t *block = port_block(port);
    if (!block) {
        note_no_read();
        return -1;
    }
    if (!map) count = 0;

    uint8_t *record = static_cast<uint8_t *>(out);
    if (!begin_read(tag)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtMapEntry &row = map[i];
        if (row.converter) row.converter(&row, block, record);
    }
    dsl_shared_memory_interface_reader_unlock(tag);
    return 0;
}

namespace {

// What a row's converter leaves of its field.
enum class Fill {
    None,     // no converter: the field stays clear
    Whole,    // a 32-bit scalar converter into a 4-byte field
    Prefix,   // a list: from the field's start, for as many bytes as it tells
    Unknown,  // any other converter: the field is cleared before it runs
};

Fill fill_of(const DslRemoteMgmtMapEntry &row) {
    const DslRemoteMgmtConverter c = row.converter;
    if (c == nullptr) return Fill::None;
    if (c == dsl_remote_mgmt_utils_U16ArrayToString || c == dsl_remote_mgmt_utils_U8ArrayToString)
        return Fill::Prefix;
    if (row.dstSize == 4 &&
        (c == dsl_remote_mgmt_utils_NumberToUInt || c == dsl_remote_mgmt_utils_NumberToInt ||
         c == dsl_remote_mgmt_utils_NumberToIntAdd || c == dsl_remote_mgmt_utils_NumberToBoolean))
        return Fill::Whole;
    return Fill::Unknown;
}

void clear(uint8_t *p, uint32_t n) {
    if (n == 4)
        store_u32(p, 0);
    else if (n != 0)
        std::memset(p, 0, n);
}

// Clears what the rows will not write from a field's start: gaps between
// fields, fields without a converter and fields of unknown converters.
// False when the rows are not in destination order (nothing is cleared).
bool clear_unfilled(uint8_t *record, uint32_t size, const DslRemoteMgmtMapEntry *map,
                    uint32_t count) {
    uint32_t cursor = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (map[i].dstOffset < cursor)
            return false;
        else
            cursor = map[i].dstOffset + map[i].dstSize;
    cursor = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtMapEntry &row = map[i];
        clear(record + cursor, row.dstOffset - cursor);
        const Fill fill = fill_of(row);
        if (fill == Fill::None || fill == Fill::Unknown) clear(record + row.dstOffset, row.dstSize);
        cursor = row.dstOffset + row.dstSize;
    }
    clear(record + cursor, size - cursor);
    return true;
}

}  // namespace

int run_map_once(const char *tag, uint32_t port, void *out, uint32_t size,
                 const DslRemoteMgmtMapEntry *map, uint32_t count) {
    uint8_t *record = static_cast<uint8_t *>(out);
    const uint8_t *block = port_block(port);
    if (!map) count = 0;
    if (!block || !clear_unfilled(record, size, map, count)) {
        assert(!block && "rows of a write-once map out of destination order");
        std::memset(record, 0, size);
        if (!block) note_no_read();
        return block ? run_map(tag, port, out, map, count) : -1;
    }

    // The lists' ends, so that their fields' rest is cleared after the
    // unlock; a list beyond the kept ones clears its rest at once.
    struct {
        uint8_t *end;
        uint32_t rest;
    } ends[kWriteOnceLists];
    uint32_t kept = 0;
    if (!begin_read(tag)) {
        std::memset(record, 0, size);
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtMapEntry &row = map[i];
        switch (fill_of(row)) {
        case Fill::None: break;
        case Fill::Prefix: {
            const uint32_t written = row.converter == dsl_remote_mgmt_utils_U16ArrayToString
                                         ? u16_list(&row, block, record)
                                         : u8_list(&row, block, record);
            uint8_t *end = record + row.dstOffset + written;
            const uint32_t rest = row.dstSize - written;
            if (kept < kWriteOnceLists) {
                ends[kept++] = {end, rest};
            } else {
                assert(!"more lists in a write-once map than it keeps");
                clear(end, rest);
            }
            break;
        }
        case Fill::Whole:
        case Fill::Unknown: row.converter(&row, block, record); break;
        }
    }
    dsl_shared_memory_interface_reader_unlock(tag);
    for (uint32_t i = 0; i < kept; ++i) clear(ends[i].end, ends[i].rest);
    return 0;
}

}  // namespace dslrm

extern "C" int dsl_remote_mgmt_last_read_fresh(void) { return dslrm::sLastReadFresh; }
