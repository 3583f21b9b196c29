// Platform fakes for the KPI and ISP tests: each executable defines the
// decode calls, the global configuration lookup and the IPC message call,
// passing each on to the host platform unless a test has set it up.
#ifndef DSLRM_TEST_KPI_PLATFORM_FAKES_H
#define DSLRM_TEST_KPI_PLATFORM_FAKES_H

#include <cstdint>
#include <string>
#include <vector>

namespace kpi_fakes {

// What the library handed to a decode call.
struct DecodeCall {
    bool text_was_zero;    // all 64 bytes of the text zero on entry
    int len_on_entry;
    uint8_t trainedMode;
    uint32_t vendorId;
    const uint8_t *versionInfo;  // null for the vendor decode
};

// From now on the decode writes `bytes` into the text exactly as given (no
// terminator is added, so 64 bytes fill it) and sets the length to `len`.
void fake_vendor(const std::string &bytes, int len);
void fake_version(const std::string &bytes, int len);
std::vector<DecodeCall> vendor_calls();
std::vector<DecodeCall> version_calls();

// get_dslglobalconfig returns null while on.
void hide_global_config(bool on);

// The next `count` message calls return `result` without sending.
void fail_messages(int result, unsigned count = 1);
// Receiver, format and formatted text of every message call.
struct MessageCall {
    std::string receiver;
    std::string format;
    std::string text;
};
std::vector<MessageCall> message_calls();

// A configuration store call: its arguments and the live global
// configuration block as it was when the call was made.
struct StoreCall {
    int key;
    const uint32_t *previous_address;
    uint32_t previous;
    uint32_t next;
    bool had_block;
    unsigned char block[180];
};
std::vector<StoreCall> store_calls();

// Back to passing everything on.
void reset();

}  // namespace kpi_fakes

#endif
