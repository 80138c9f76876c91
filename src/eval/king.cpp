// SPDX-License-Identifier: GPL-3.0-or-later
// King safety: shelter, danger from the attack maps, development and trapped rooks.
#include "eval/eval.h"

namespace vossik {

namespace {

// A map index that no attack reaches: steps and rays from the squares of the
// board end between -33 and 152, and the maps start zeroed, so it reads 0.
constexpr int NEVER_ATTACKED = 191;

// By king square (and 128, the square of a missing king): the eight
// neighbours, and by colour the three squares two ranks ahead, each one off
// the board replaced by NEVER_ATTACKED.
struct KingZone {
    uint8_t near[8];
    uint8_t ahead[2][3];
};

constexpr std::array<KingZone, 129> king_zone = [] {
    constexpr int neighbours[8] = {-1, 1, 16, -16, 15, 17, -15, -17};
    std::array<KingZone, 129> z{};
    for (int k = 0; k <= 128; ++k) {
        for (int i = 0; i < 8; ++i) {
            const int t = k + neighbours[i];
            z[k].near[i] = uint8_t(on_board(t) ? t : NEVER_ATTACKED);
        }
        for (int c = WHITE; c <= BLACK; ++c)
            for (int d = -1; d <= 1; ++d) {
                const int t = k + (c == WHITE ? 32 : -32) + d;
                z[k].ahead[c][d + 1] = uint8_t(on_board(t) ? t : NEVER_ATTACKED);
            }
    }
    return z;
}();

// Danger of an enemy map word next to the king: the attackers of its map byte
// plus one, 0 for none. One table read per square instead of two.
constexpr std::array<uint8_t, 1 << COUNT_BITS> near_danger = [] {
    std::array<uint8_t, 1 << COUNT_BITS> t{};
    for (int w = 1; w < (1 << COUNT_BITS); ++w) t[w] = uint8_t((map_byte[w] & 7) + 1);
    return t;
}();

inline int shield(int colour, int s) { return king_shield[colour][board[s]]; }

// Half of the shelter values (not negative, so halved by a shift), read as they are.
constexpr auto king_half_shield = [] {
    auto t = king_shield;
    for (auto& row : t)
        for (auto& v : row) v >>= 1;
    return t;
}();
inline int half_shield(int colour, int s) { return king_half_shield[colour][board[s]]; }

// Attacks near the king, open files beside it, and the attacker kinds two ranks ahead.
// Inlined into score_king_safety: as a call it saved and restored six registers
// each time (about 1.5% of the instructions of a search).
[[gnu::always_inline]] inline int king_danger(const AttackMaps& maps, int c, int k) {
    const uint16_t* const enemy = maps.of(c ^ 1);
    const KingZone& zone = king_zone[k];
    int danger = king_zone_base[c][k];
    // The kinds present in any of the words are those of their union: the
    // count fields of a word do not share bits.
    unsigned words = 0;
    for (int t : zone.near) {
        const unsigned w = enemy[t];
        assert(w < near_danger.size());
        words |= w;
        danger += near_danger[w];
    }
    danger += (king_file_danger[c] >> 2 * file_of(k)) & 3;
    for (int t : zone.ahead[c]) words |= enemy[t];
    assert(words < map_byte.size());
    return danger + king_attack_kinds[map_byte[words] >> 3];
}

// 1 for a knight or bishop of the colour, by piece code.
constexpr std::array<std::array<uint8_t, GUARD + 1>, 2> is_minor = [] {
    std::array<std::array<uint8_t, GUARD + 1>, 2> t{};
    for (int c = WHITE; c <= BLACK; ++c) t[c][c * 8 + KNIGHT] = t[c][c * 8 + BISHOP] = 1;
    return t;
}();

// Knights and bishops still at home, plus one for a castling right kept.
int undeveloped(int c) {
    const int back = c == WHITE ? 0 : 112;
    const uint8_t* const minor = is_minor[c].data();
    int items = minor[board[back + 1]] + minor[board[back + 6]] + minor[board[back + 2]] + minor[board[back + 5]];
    if (castle & (c == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ)) ++items;
    return items;
}

template <Record R>
inline void trapped_rook(int c) {
    mg_score[c] -= 60;
    if constexpr (R == Record::TERMS) note_term(TRAPPED_ROOKS, c, -60, 0);
}

}  // namespace

template <Record R>
void score_king_safety(const AttackMaps& maps) {
    const int kw = king_square(WHITE);
    const int kb = king_square(BLACK);

    const int32_t shelter_w = shield(WHITE, kw + 15) + shield(WHITE, kw + 16) + shield(WHITE, kw + 17) +
                              half_shield(WHITE, kw + 31) + half_shield(WHITE, kw + 32) + half_shield(WHITE, kw + 33);
    mg_score[WHITE] += shelter_w;
    if constexpr (R == Record::TERMS) note_term(KING_SHELTER, WHITE, shelter_w, 0);
    const int32_t shelter_b = shield(BLACK, kb - 16) + shield(BLACK, kb - 15) + shield(BLACK, kb - 17) +
                              half_shield(BLACK, kb - 31) + half_shield(BLACK, kb - 32) + half_shield(BLACK, kb - 33);
    mg_score[BLACK] += shelter_b;
    if constexpr (R == Record::TERMS) note_term(KING_SHELTER, BLACK, shelter_b, 0);

    const int dw = king_danger(maps, WHITE, kw);
    const int db = king_danger(maps, BLACK, kb);
    mg_score[WHITE] -= dw * dw;
    mg_score[BLACK] -= db * db;
    if constexpr (R == Record::TERMS) {
        note_term(KING_DANGER, WHITE, -dw * dw, 0);
        note_term(KING_DANGER, BLACK, -db * db, 0);
    }

    for (int c = WHITE; c <= BLACK; ++c) {
        mg_score[c] += 5 * centre_pawn_attacks[c] - development_penalty[undeveloped(c)];
        if constexpr (R == Record::TERMS) {
            note_term(CENTRE_PAWNS, c, 5 * centre_pawn_attacks[c], 0);
            note_term(DEVELOPMENT, c, -development_penalty[undeveloped(c)], 0);
        }
    }

    if ((kw == F1 || kw == G1) && (board[H1] == WHITE_ROOK || board[G1] == WHITE_ROOK)) trapped_rook<R>(WHITE);
    if ((kw == C1 || kw == D1) && (board[A1] == WHITE_ROOK || board[B1] == WHITE_ROOK)) trapped_rook<R>(WHITE);
    if ((kb == F8 || kb == G8) && (board[H8] == BLACK_ROOK || board[G8] == BLACK_ROOK)) trapped_rook<R>(BLACK);
    if ((kb == C8 || kb == D8) && (board[A8] == BLACK_ROOK || board[B8] == BLACK_ROOK)) trapped_rook<R>(BLACK);
}
template void score_king_safety<Record::SCORE>(const AttackMaps&);
template void score_king_safety<Record::TERMS>(const AttackMaps&);

}  // namespace vossik
