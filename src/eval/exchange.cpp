// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange tables, and the capture gain and hanging value read off the attack maps.
#include <algorithm>
#include <cstring>

#include "eval/eval.h"

namespace vossik {

namespace {

constexpr std::array<uint8_t, 256> build_lowest_attacker_value() {
    std::array<uint8_t, 256> t{};
    for (int x = 0; x < 256; ++x)
        t[x] = (x & 8) ? 1 : (x & 16) ? 3 : (x & 32) ? 5 : (x & 64) ? 10 : (x & 128) ? 100 : 10;
    return t;
}

// The byte after the cheapest attacker has captured: its kind bit goes when it
// was the only one of its kind, and the count drops by one.
constexpr std::array<uint8_t, 256> build_remaining_attackers() {
    std::array<uint8_t, 256> t{};
    for (int x = 0; x < 256; ++x) {
        const int kinds = x >> 3;
        int y = x;
        if ((x & 7) <= bit_count(unsigned(kinds)) && kinds) y &= ~((kinds & -kinds) << 3);
        y -= 1;
        t[x] = uint8_t(y < 0 ? 0 : y);
    }
    t[255] = 0;
    return t;
}

}  // namespace

constinit const std::array<uint8_t, 256> lowest_attacker_value = build_lowest_attacker_value();
constinit const std::array<uint8_t, 256> remaining_attackers = build_remaining_attackers();

namespace {

// Table holding the exchanges on a piece worth `value` pawn units.
int table_of(int value) {
    switch (value) {
        case 1: return 0;
        case 3: return 1;
        case 5: return 3;
        case 10: return 4;
        default: return 5;
    }
}

}  // namespace

uint8_t exchange_table[6][256][256];

int swap_off(int att, int def, int value) {
    if ((att & 7) == 0) return 0;
    if ((def & 7) == 0) return value;
    return std::max(0, value - swap_off(def, remaining_attackers[att], lowest_attacker_value[att]));
}

// swap_off with the tables as memory: entry [k][att][def] for target type
// k + 1 reads [table of the cheapest attacker][def][att after it captured],
// whose two counts add up to one fewer. Filled in order of the two counts'
// sum, every entry it reads is there already.
void init_exchange_table() {
    uint8_t by_count[8][32];
    int counted[8] = {};
    for (int x = 0; x < 256; ++x) by_count[x & 7][counted[x & 7]++] = uint8_t(x);
    for (int total = 0; total <= 14; ++total)
        for (int ca = std::max(0, total - 7); ca <= std::min(7, total); ++ca)
            for (const int att : by_count[ca]) {
                const int next = table_of(lowest_attacker_value[att]);
                const int rest = remaining_attackers[att];
                for (const int def : by_count[total - ca])
                    for (int k : {0, 1, 3, 4, 5}) {
                        const int value = piece_units[k + 1];
                        const int r = ca == 0       ? 0
                                      : total == ca ? value
                                                    : std::max(0, value - exchange_table[next][def][rest]);
                        exchange_table[k][att][def] = uint8_t(r);
                    }
            }
    std::memcpy(exchange_table[2], exchange_table[1], sizeof exchange_table[1]);
}

int capture_gain(const AttackMaps& maps, int from, int to) {
    const int p = board[from];
    const int c = p >> 3;
    const int t = p & 7;
    const int u = piece_units[board[to]];
    const unsigned e = map_byte_at(maps.of(c ^ 1), to);
    const unsigned o = map_byte_at(maps.of(c), to);
    if (e == 0 || o == 0) return u;
    const unsigned own = (o - 1) & ~unsigned(kind_bit[t]) & 0xff;
    return u - exchange_table[t - 1][e][own];
}

int hung_value(const AttackMaps& maps, int colour) {
    static constexpr int table_by_type[6] = {0, 0, 2, 2, 3, 4};
    const uint16_t* const enemy = maps.of(colour ^ 1);
    const uint16_t* const own = maps.of(colour);
    int sum = 0;
    for (int type = PAWN; type <= QUEEN; ++type)
        for (int s = list_first(colour * 8 + type); s < LIST_END; s = piece_links[s].next)
            sum += exchange_table[table_by_type[type]][map_byte_at(enemy, s)][map_byte_at(own, s)];
    return 100 * sum;
}

}  // namespace vossik
