// A simulated device for one platform test: a private runtime directory, an
// area of two ports and (optionally) the DSL manager side in a thread. Unlike
// SimTest it touches no library code, so these tests exercise the platform
// alone.
#ifndef DSLRM_TESTS_PLATFORM_FIXTURE_H
#define DSLRM_TESTS_PLATFORM_FIXTURE_H

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dsl_shm_interface.h"
#include "dslhost.h"
#include "support/seams.h"

class PlatformTest : public ::testing::Test {
protected:
    // Whether SetUp starts the manager side; death tests fork and want none.
    virtual bool with_manager() const { return true; }

    void SetUp() override {
        char tmpl[] = "/tmp/dslrm-platform-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(dslhost_set_runtime_dir(dir_.c_str()), 0);
        ASSERT_EQ(dslhost_area_create(2), 0);
        if (with_manager()) {
            ASSERT_EQ(dslhost_manager_start(), 0);
            manager_running_ = true;
        }
        dslhost_journal_clear();
    }

    void TearDown() override {
        dsl_shared_memory_interface_unregister();
        stop_manager();
        dslhost_manager_set_behaviour(nullptr);
        dslhost_manager_set_refresh(nullptr, nullptr);
        dslhost_ipc_refuse_notifiers(0);
        dslhost_area_remove();
        seams::clear_monotonic();
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
    }

    void stop_manager() {
        if (manager_running_) dslhost_manager_stop();
        manager_running_ = false;
    }

    unsigned char *attach() {
        unsigned char *area = nullptr;
        EXPECT_EQ(dsl_shared_memory_interface_register(&area), 0);
        return area;
    }

    // lastUpdateMs of a port as the library reads it: under the reader lock.
    static uint32_t last_update(const unsigned char *area, unsigned port) {
        uint32_t v = 0;
        dsl_shared_memory_interface_reader_lock("test");
        std::memcpy(&v, area + size_t{port} * DSL_SHM_PORT_BLOCK_SIZE + DSL_SHM_OFF_LAST_UPDATE_MS,
                    sizeof v);
        dsl_shared_memory_interface_reader_unlock("test");
        return v;
    }

    // Whether fd becomes readable within timeout_ms.
    static bool readable(int fd, int timeout_ms) {
        struct pollfd p {};
        p.fd = fd;
        p.events = POLLIN;
        return poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
    }

    static std::vector<dslhost_call> journal() {
        std::vector<dslhost_call> calls(dslhost_journal_count());
        for (size_t i = 0; i < calls.size(); ++i) dslhost_journal_get(i, &calls[i]);
        return calls;
    }

    std::string dir_;
    bool manager_running_ = false;
};

// The same device without the manager side.
class PlatformNoManagerTest : public PlatformTest {
protected:
    bool with_manager() const override { return false; }
};

#endif
