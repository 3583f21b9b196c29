// The runtime directory: created owner-only, and refused when others could
// reach into it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "dslhost.h"
#include "qel_event.h"
#include "qelipc.h"
#include "support/seams.h"
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh base directory and removes it with everything the test made below it.
// The tests pass paths inside it to dslhost_set_runtime_dir.
class RuntimeDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, since mkdtemp writes the final name into it.
        char tmpl[] = "/tmp/dslrm-rtdir-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + base_ + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << base_;
    }
    std::string base_;
};

}  // namespace

TEST_F(RuntimeDirTest, MissingDirectoryIsCreatedOwnerOnly) {
    std::string dir = base_ + "/run";
    ASSERT_EQ(dslhost_set_runtime_dir(dir.c_str()), 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char canon[PATH_MAX];
    // The reported directory is compared in resolved form, because the path given may itself lead
    // through symbolic links.
    ASSERT_NE(realpath(dir.c_str(), canon), nullptr);
    ASSERT_NE(dslhost_runtime_dir(), nullptr);
    EXPECT_STREQ(dslhost_runtime_dir(), canon);
}

TEST_F(RuntimeDirTest, DirectoryOthersCanReachIsRefused) {
    // Each mode leaves the owner full access and gives group or others at least one bit, down to
    // mere search permission in 0710.
    for (mode_t mode : {0750, 0705, 0770, 0777, 0710}) {
        // The mode is appended in decimal: 0750 gives "open488".
        std::string dir = base_ + "/open" + std::to_string(mode);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        // mkdir's mode is subject to the umask, so chmod sets the exact bits.
        ASSERT_EQ(chmod(dir.c_str(), mode), 0);
        // Cleared so that the EPERM below can only come from this round.
        errno = 0;
        EXPECT_EQ(dslhost_set_runtime_dir(dir.c_str()), -1) << std::oct << mode;
        EXPECT_EQ(errno, EPERM) << std::oct << mode;
        // Nothing works from a refused directory: no area, no manager, no
        // event registration, no bus client.
        EXPECT_EQ(dslhost_runtime_dir(), nullptr);
        EXPECT_EQ(dslhost_area_create(2), -1);
        EXPECT_EQ(dslhost_manager_start(), -1);
        EXPECT_EQ(qel_event_register20("libdslremotemgmt", 1, 16), -1);
        EXPECT_EQ(qelipc_create("client"), nullptr);
        // And nothing was placed in it.
        std::string probe = dir + "/event.sock";
        EXPECT_NE(access(probe.c_str(), F_OK), 0);
    }
}

TEST_F(RuntimeDirTest, SymbolicLinkToASafeDirectoryIsRefused) {
    std::string real = base_ + "/real";
    std::string link = base_ + "/link";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(dslhost_set_runtime_dir(link.c_str()), -1);
    // The target itself is accepted, so the refusal above was due to the link and not to the
    // directory's mode.
    EXPECT_EQ(dslhost_set_runtime_dir(real.c_str()), 0);
}

TEST_F(RuntimeDirTest, EnvironmentNamesTheDefault) {
    std::string dir = base_ + "/from-env";
    ASSERT_EQ(setenv("DSLSIM_DIR", dir.c_str(), 1), 0);
    // A null path falls back to DSLSIM_DIR. The directory does not exist yet, and the realpath
    // below succeeds only if this call created it.
    ASSERT_EQ(dslhost_set_runtime_dir(nullptr), 0);
    const char *got = dslhost_runtime_dir();
    ASSERT_NE(got, nullptr);
    char canon[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), canon), nullptr);
    EXPECT_STREQ(got, canon);
}
