// SPDX-License-Identifier: GPL-3.0-or-later
// The generators of all moves, captures and check evasions.
#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "movegen/movegen.h"

namespace vossik {

namespace {

// Promotion fields in generation order: queen, knight, rook, bishop.
constexpr Move promotions[4] = {PROMO_QUEEN << 16, PROMO_KNIGHT << 16, PROMO_ROOK << 16, PROMO_BISHOP << 16};

inline MoveEntry* add(MoveEntry* out, int from, int to, Move flags) {
    out->move = flags | Move(from << 8) | Move(to);
    return out + 1;
}

// What a generator keeps. The walks are the same for every generator; a
// filter says which quiet moves are wanted at all, how many promotions a
// pawn reaching the last rank gets (the queen first), which targets are kept
// and which en-passant targets are.
struct AllMoves {
    static constexpr bool quiets = true;
    static constexpr int promotions = 4;
    bool operator()(int) const { return true; }
    bool en_passant(int) const { return true; }
};

// Captures, and pushes to the last rank; a promotion is to a queen only.
struct CapturesOnly {
    static constexpr bool quiets = false;
    static constexpr int promotions = 1;
    bool operator()(int) const { return true; }
    bool en_passant(int) const { return true; }
};

// Moves of a piece other than the king to the squares of `meets`, which meet
// the check: the checker's square and the squares between it and the king.
// An en-passant target on a checking line is left out. The walks ask only
// about squares on the board (which hold a piece or are EMPTY).
struct MeetsCheck {
    uint64_t meets;
    static constexpr bool quiets = true;
    static constexpr int promotions = 4;
    bool operator()(int t) const { return meets & square_bits[t]; }
    bool en_passant(int t) const { return !(meets & square_bits[t]); }
};

// King moves to the squares the opponent's attack map shows free.
struct KingSafe {
    const uint16_t* enemy_map;
    static constexpr bool quiets = true;
    bool operator()(int t) const { return enemy_map[t] == 0; }
};

template <class Keep>
inline MoveEntry* add_promotions(MoveEntry* out, int from, int to, Move flags) {
    for (int i = 0; i < Keep::promotions; ++i) out = add(out, from, to, flags | promotions[i]);
    return out;
}

// Calls f(step) for each step of a list before its closing 0, in order, with
// the step as a compile-time constant: every walk below uses constant steps.
template <const auto& Steps, class F>
inline void for_each_step(F&& f) {
    [&]<size_t... I>(std::index_sequence<I...>) { (f(std::integral_constant<int, Steps[I]>{}), ...); }
    (std::make_index_sequence<std::size(Steps) - 1>{});
}

// Steps of a leaper from s, in the order of its step list.
template <const auto& Steps, class Keep>
inline MoveEntry* leaper_moves(MoveEntry* out, int s, int them, Keep keep) {
    for_each_step<Steps>([&](int step) {
        const int t = s + step;
        const int code = board[t];
        if ((code >> 3) == them) {
            if (keep(t)) out = add(out, s, t, MOVE_CAPTURE);
        } else if (Keep::quiets && code == EMPTY && keep(t)) {
            out = add(out, s, t, 0);
        }
    });
    return out;
}

// The squares a leaper's steps reach from each square, by bit index.
template <const auto& Steps>
constexpr std::array<uint64_t, 64> leaper_reach = [] {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 128; ++s)
        if (on_board(s))
            for (int k = 0; Steps[k]; ++k)
                if (on_board(s + Steps[k])) t[bit_index(s)] |= square_bit(s + Steps[k]);
    return t;
}();

// The captures of a leaper on s in step order, for a leaper whose steps
// reach a piece of `theirs`: most reach none, and one test of the square
// sets passes over them.
template <const auto& Steps>
inline MoveEntry* leaper_captures(MoveEntry* out, int s, int them, uint64_t theirs) {
    if (!(leaper_reach<Steps>[bit_index(s)] & theirs)) return out;
    return leaper_moves<Steps>(out, s, them, CapturesOnly{});
}

template <class Keep>
inline MoveEntry* knight_moves(MoveEntry* out, int us, int them, Keep keep) {
    for (int s = list_first(us * 8 + KNIGHT); s < LIST_END; s = piece_links[s].next)
        out = leaper_moves<knight_steps>(out, s, them, keep);
    return out;
}

// The sliders of one piece code, each along the rays of its list in order.
template <const auto& Dirs, class Keep>
inline MoveEntry* slider_moves(MoveEntry* out, int code, int them, Keep keep) {
    for (int s = list_first(code); s < LIST_END; s = piece_links[s].next)
        for_each_step<Dirs>([&](int dir) {
            int t = s + dir;
            for (; board[t] == EMPTY; t += dir)
                if (Keep::quiets && keep(t)) out = add(out, s, t, 0);
            if ((board[t] >> 3) == them && keep(t)) out = add(out, s, t, MOVE_CAPTURE);
        });
    return out;
}

// The captures of the sliders of one piece code, in the order of the walks
// above: each ray stops on the nearest piece of the square sets (where
// `occupied` has a bit), which is taken when it is the opponent's. The entry
// is written whatever the square holds and kept by advancing past it only
// for a capture, so that the data-dependent exits of the walks become
// neither branches nor loops (the write past the list's end lands in the
// unused rest of the move buffer).
template <const auto& Dirs>
inline MoveEntry* slider_captures(MoveEntry* out, int code, uint64_t occupied, uint64_t theirs) {
    for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
        const int i = bit_index(s);
        for_each_step<Dirs>([&](auto dir) {
            const int t = ray_stop<decltype(dir)::value>(i, occupied);
            out->move = MOVE_CAPTURE | Move(s << 8) | Move(square_of_bit(t));
            out += theirs >> t & 1;
        });
    }
    return out;
}

// Bishops, rooks, then queens.
template <class Keep>
inline MoveEntry* all_slider_moves(MoveEntry* out, int us, int them, Keep keep) {
    out = slider_moves<bishop_dirs>(out, us * 8 + BISHOP, them, keep);
    out = slider_moves<rook_dirs>(out, us * 8 + ROOK, them, keep);
    return slider_moves<queen_dirs>(out, us * 8 + QUEEN, them, keep);
}

// Each pawn in list order: its two captures (or en passant), then its push
// and double step; a capture or push from the seventh rank promotes. One copy
// for positions without an en-passant target, whose capture steps then need
// no test for it.
enum class EnPassant { NONE, POSSIBLE };
template <EnPassant EP, class Keep>
inline MoveEntry* pawn_moves_of(MoveEntry* out, int us, int them, Keep keep) {
    const int* ps = pawn_steps[us];
    for (int s = list_first(us * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
        const bool seventh = relative_rank[us][s] == 6;
        for (int i = 0; i < 2; ++i) {
            const int t = s + ps[i];
            if ((board[t] >> 3) == them) {
                if (!keep(t)) continue;
                if (seventh) out = add_promotions<Keep>(out, s, t, MOVE_PAWN | MOVE_CAPTURE);
                else out = add(out, s, t, MOVE_PAWN | MOVE_CAPTURE);
            } else if (EP == EnPassant::POSSIBLE && t == enpassant && keep.en_passant(t)) {
                out = add(out, s, t, MOVE_PAWN | MOVE_EP | MOVE_CAPTURE);
            }
        }
        if (!Keep::quiets && !seventh) continue;  // the only push kept is a promotion
        const int t = s + ps[2];
        if (board[t] != EMPTY) continue;
        if (keep(t)) {
            if (seventh) out = add_promotions<Keep>(out, s, t, MOVE_PAWN);
            else if (Keep::quiets) out = add(out, s, t, MOVE_PAWN);
        }
        if (Keep::quiets && relative_rank[us][s] == 1 && board[t + ps[2]] == EMPTY && keep(t + ps[2]))
            out = add(out, s, t + ps[2], MOVE_PAWN);
    }
    return out;
}

template <class Keep>
inline MoveEntry* pawn_moves(MoveEntry* out, int us, int them, Keep keep) {
    return enpassant == NO_SQUARE ? pawn_moves_of<EnPassant::NONE>(out, us, them, keep)
                                  : pawn_moves_of<EnPassant::POSSIBLE>(out, us, them, keep);
}

// A castling move, when its right is kept, the squares between king and rook
// are empty and the opponent attacks neither the king's square nor the one
// it crosses.
inline MoveEntry* castling_move(MoveEntry* out, int right, Move move, int them) {
    const int from = move_from(move), to = move_to(move);
    const int rook = to > from ? from + 3 : from - 4;
    if (!(castle & right)) return out;
    for (int s = (from < rook ? from : rook) + 1; s < (from < rook ? rook : from); ++s)
        if (board[s] != EMPTY) return out;
    if (attacked_by(them, from) || attacked_by(them, (from + to) / 2)) return out;
    out->move = move;
    return out + 1;
}

// The checking lines of the sliders `slider` and `queen` along the rays of
// Dirs from the king on k, the checker's square included, added to `meets`;
// returns their number.
template <const auto& Dirs>
inline int line_checks(uint64_t& meets, int k, uint64_t occupied, int slider, int queen) {
    int checkers = 0;
    const int i = bit_index(k);
    for_each_step<Dirs>([&](auto dir) {
        constexpr int STEP = decltype(dir)::value;
        const int e = ray_stop<STEP>(i, occupied);
        const int code = board[square_of_bit(e)];
        if (code != slider && code != queen) return;
        ++checkers;
        meets |= between(ray_of_step(STEP), i, e) | uint64_t(1) << e;
    });
    return checkers;
}

// The moves of the sliders of one piece code that meet the check, in the
// order of the walks: a ray crosses the checking line once at most (a ray
// along it from beyond the checker stops on the checker), so each ray gives
// the one square of `meets` it reaches, if any. A slider whose lines miss
// `meets` is passed over.
template <const auto& Dirs>
inline MoveEntry* slider_evasions(MoveEntry* out, int code, uint64_t occupied, uint64_t theirs, uint64_t meets) {
    constexpr auto has_step = [](int step) {
        for (int d : Dirs)
            if (d == step) return true;
        return false;
    };
    constexpr bool diagonal = has_step(15), straight = has_step(1);
    for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
        const int i = bit_index(s);
        const uint64_t lines = (diagonal ? line_rays.line[0][i] | line_rays.line[1][i] : 0) |
                               (straight ? line_rays.line[2][i] | line_rays.line[3][i] : 0);
        if (!(lines & meets)) continue;
        for_each_step<Dirs>([&](auto dir) {
            constexpr int r = ray_of_step(decltype(dir)::value);
            const int t = ray_stop<decltype(dir)::value>(i, occupied);
            const uint64_t hit = (line_rays.ray[r][i] ^ line_rays.ray[r][t]) & meets;
            if (!hit) return;
            const int h = lowest_bit(hit);
            out = add(out, s, square_of_bit(h), theirs >> h & 1 ? Move(MOVE_CAPTURE) : Move(0));
        });
    }
    return out;
}

// The list of the current ply starts at its list_begin and ends where the
// next ply's list begins.
inline MoveEntry* list_out() { return move_buffer + ply_stack[search_ply].list_begin; }
inline void end_list(const MoveEntry* out) { close_move_list(int32_t(out - move_buffer)); }

}  // namespace

void generate_moves() {
    MoveEntry* out = list_out();
    const int us = side, them = xside;

    const int k = king_square(us);
    if (k < LIST_END) out = leaper_moves<king_steps>(out, k, them, AllMoves{});
    if (us == WHITE) {
        out = castling_move(out, CASTLE_WK, CASTLING_WK, BLACK);
        out = castling_move(out, CASTLE_WQ, CASTLING_WQ, BLACK);
    } else {
        out = castling_move(out, CASTLE_BK, CASTLING_BK, WHITE);
        out = castling_move(out, CASTLE_BQ, CASTLING_BQ, WHITE);
    }
    out = pawn_moves(out, us, them, AllMoves{});
    out = knight_moves(out, us, them, AllMoves{});
    out = all_slider_moves(out, us, them, AllMoves{});

    end_list(out);
}

void generate_captures() {
    MoveEntry* out = list_out();
    const int us = side, them = xside;

    const int k = king_square(us);
    const uint64_t occupied = occupied_set(), theirs = colour_set[them];
    if (k < LIST_END) out = leaper_captures<king_steps>(out, k, them, theirs);
    for (int s = list_first(us * 8 + KNIGHT); s < LIST_END; s = piece_links[s].next)
        out = leaper_captures<knight_steps>(out, s, them, theirs);
    out = slider_captures<bishop_dirs>(out, us * 8 + BISHOP, occupied, theirs);
    out = slider_captures<rook_dirs>(out, us * 8 + ROOK, occupied, theirs);
    out = slider_captures<queen_dirs>(out, us * 8 + QUEEN, occupied, theirs);
    out = pawn_moves(out, us, them, CapturesOnly{});

    end_list(out);
}

void generate_evasions(const AttackMaps& maps) {
    MoveEntry* out = list_out();
    const int us = side, them = xside;
    const int k = king_square(us);
    if (k >= LIST_END) {
        end_list(out);
        return;
    }

    // Squares on which a piece other than the king meets the check.
    uint64_t meets = 0;
    const uint64_t occupied = occupied_set();
    int checkers = 0;
    const int their_knight = them * 8 + KNIGHT;
    for_each_step<knight_steps>([&](int step) {
        if (board[k + step] == their_knight) {
            meets |= square_bits[k + step];
            ++checkers;
        }
    });
    checkers += line_checks<rook_dirs>(meets, k, occupied, them * 8 + ROOK, them * 8 + QUEEN);
    checkers += line_checks<bishop_dirs>(meets, k, occupied, them * 8 + BISHOP, them * 8 + QUEEN);
    const int their_pawn = them * 8 + PAWN;
    const int pawn_from[2] = {us == BLACK ? k - 15 : k + 15, us == BLACK ? k - 17 : k + 17};
    for (int p : pawn_from)
        if (board[p] == their_pawn) {
            meets |= square_bits[p];
            ++checkers;
        }

    out = leaper_moves<king_steps>(out, k, them, KingSafe{maps.of(them)});
    if (checkers <= 1) {
        const MeetsCheck keep{meets};
        const uint64_t theirs = colour_set[them];
        out = knight_moves(out, us, them, keep);
        out = slider_evasions<bishop_dirs>(out, us * 8 + BISHOP, occupied, theirs, meets);
        out = slider_evasions<rook_dirs>(out, us * 8 + ROOK, occupied, theirs, meets);
        out = slider_evasions<queen_dirs>(out, us * 8 + QUEEN, occupied, theirs, meets);
        out = pawn_moves(out, us, them, keep);
    }

    end_list(out);
}

}  // namespace vossik
