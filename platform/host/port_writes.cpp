// Writes into the port blocks, each under the writer lock, as the DSL
// manager's side updates a line's figures.
#include <cstring>

#include "host_internal.h"

extern "C" void dslhost_port_write(unsigned port, uint32_t offset, const void *data, size_t len) {
    if (offset > DSL_SHM_PORT_BLOCK_SIZE || len > DSL_SHM_PORT_BLOCK_SIZE - offset) return;
    uint8_t *block = dslhost_port(port);
    if (!block || dslhost_write_lock() != 0) return;
    std::memcpy(block + offset, data, len);
    dslhost_write_unlock();
}

extern "C" void dslhost_port_write_u8(unsigned port, uint32_t offset, uint8_t v) {
    dslhost_port_write(port, offset, &v, sizeof v);
}
extern "C" void dslhost_port_write_u16(unsigned port, uint32_t offset, uint16_t v) {
    dslhost_port_write(port, offset, &v, sizeof v);
}
extern "C" void dslhost_port_write_u32(unsigned port, uint32_t offset, uint32_t v) {
    dslhost_port_write(port, offset, &v, sizeof v);
}
extern "C" void dslhost_set_last_update_ms(uint32_t ms) {
    dslhost_port_write_u32(0, DSL_SHM_OFF_LAST_UPDATE_MS, ms);
}
