// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#ifdef __linux__
#include <unistd.h>
#endif

#include "shell/shell.h"

namespace vossik {
namespace {

// The table's memory comes zero-filled and wholly writable, also when it takes
// the place of a table just written and freed (a resize clears the table), and
// for sizes that are not whole huge pages. On Linux it starts on a 2 MiB line.
TEST(TableMemory, ZeroFilledWritableAndAlignedAcrossSizes) {
    for (size_t bytes : {size_t(4) << 20, (size_t(1) << 20) + 16, (size_t(5) << 20) + 3}) {
        for (int round = 0; round < 2; ++round) {
            auto* p = static_cast<unsigned char*>(table_memory_alloc(bytes));
            ASSERT_NE(p, nullptr) << bytes;
#ifdef __linux__
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (uintptr_t(2) << 20), 0u) << bytes;
#endif
            EXPECT_TRUE(std::all_of(p, p + bytes, [](unsigned char b) { return b == 0; })) << bytes;
            std::memset(p, 0xA5, bytes);
            table_memory_free(p, bytes);
        }
    }
}

#ifdef __linux__
// The process's resident size in bytes, as the system counts it.
size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// After a Hash change the whole table is resident before the next command is
// read (isready is answered after setoption returns): where the system maps
// the pages only at their first touch, the first search after the change
// pays for them and overruns its time.
TEST(TableMemory, ResizedTableResidentBeforeTheNextCommand) {
    alloc_hash();
    const size_t before = resident_bytes();
    resize_hash(64);
    const size_t after = resident_bytes();
    alloc_hash();
    // 64 MiB taken, the start-up table's 4 MiB released, a little slack.
    EXPECT_GE(after, before + (size_t(59) << 20)) << "resident " << (before >> 20) << " MiB -> " << (after >> 20);
}
#endif

}  // namespace
}  // namespace vossik
