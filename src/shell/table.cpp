// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table's memory: taken from the platform layer and handed
// to the search.
#include <cstdio>

#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

namespace {

size_t table_bytes = 0;

// Releases the table and hands the search a new one of `bytes` zero-filled
// bytes (every entry starts empty) and `count` entries; ends the process when
// the memory cannot be had.
void replace_table(size_t bytes, int32_t count) {
    if (hash_table) table_memory_free(hash_table, table_bytes);
    HashEntry* const table = static_cast<HashEntry*>(table_memory_alloc(bytes));
    table_bytes = table ? bytes : 0;
    if (!table) {
        use_hash_table(nullptr, 0);
        std::printf("ERROR: Couldn't allocate memory for hash table\n");
        quit_process(1);
    }
    use_hash_table(table, count);
}

}  // namespace

void alloc_hash() { replace_table(size_t(STARTUP_HASH_COUNT) * sizeof(HashEntry), STARTUP_HASH_COUNT); }

void resize_hash(int megabytes) {
    const size_t bytes = size_t(megabytes) * 1048576;
    replace_table(bytes, int32_t(bytes / sizeof(HashEntry) - 2));
}

}  // namespace vossik
