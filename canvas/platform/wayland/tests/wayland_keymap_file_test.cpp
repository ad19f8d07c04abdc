// Keymap files as a compositor may send them, good and bad: only a complete XKB text within its
// file is read, and no size the compositor claims makes the read fault.
#include "canvas/platform/wayland/input/wayland_keymap_file.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace nevrane {
namespace {

constexpr std::uint32_t kXkbV1 = 1;

// A file holding `content`; each file replaces the one before, the last is closed with the fixture.
class KeymapFile : public ::testing::Test {
protected:
    int File(const std::string& content) {
        TearDown();
        fd_ = memfd_create("keymap", MFD_CLOEXEC);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(write(fd_, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        return fd_;
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

const std::string kKeymap = std::string("xkb_keymap { };") + '\0';
const auto kSize = static_cast<std::uint32_t>(kKeymap.size());

TEST_F(KeymapFile, AWholeTextEndingInItsNulIsRead) {
    EXPECT_EQ(read_keymap_file(kXkbV1, File(kKeymap), kSize), std::optional<std::string>("xkb_keymap { };"));
}

TEST_F(KeymapFile, BadFilesAreRefusedWithoutFaulting) {
    struct bad_case {
        const char* name;
        std::uint32_t format;
        std::string content;
        std::uint32_t size;
    };
    const bad_case cases[] = {
        {"no keymap format", 0, kKeymap, kSize},
        {"unknown format", 7, kKeymap, kSize},
        {"empty", kXkbV1, kKeymap, 0},
        {"no NUL at the end", kXkbV1, "xkb_keymap { };", 15},
        // Reading pages past a file's end would end the process with SIGBUS.
        {"size past the file's end", kXkbV1, kKeymap, 1u << 20},
        {"size past the limit", kXkbV1, kKeymap, 0xFFFFFFFFu},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_keymap_file(c.format, File(c.content), c.size), std::nullopt);
    }
    EXPECT_EQ(read_keymap_file(kXkbV1, -1, kSize), std::nullopt);
}

}  // namespace
}  // namespace nevrane
