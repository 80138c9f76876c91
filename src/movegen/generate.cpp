#include "eval/eval.h"
#include "movegen/movegen.h"

namespace vossik {

namespace {

// Promotion fields in generation order: queen, knight, rook, bishop.
constexpr Move promotions[4] = {PROMO_QUEEN << 16, PROMO_KNIGHT << 16, PROMO_ROOK << 16, PROMO_BISHOP << 16};

inline MoveEntry* add(MoveEntry* out, int from, int to, Move flags) {
    out->move = flags | Move(from << 8) | Move(to);
    return out + 1;
}

inline MoveEntry* add_promotions(MoveEntry* out, int from, int to, Move flags) {
    for (Move p : promotions) out = add(out, from, to, flags | p);
    return out;
}

// Steps of a leaper from s: quiet moves and captures.
inline MoveEntry* leaper_moves(MoveEntry* out, int s, const int* steps, int them) {
    for (int i = 0; steps[i]; ++i) {
        const int t = s + steps[i];
        const int code = board[t];
        if (code == EMPTY) out = add(out, s, t, 0);
        else if ((code >> 3) == them) out = add(out, s, t, MOVE_CAPTURE);
    }
    return out;
}

// The rays of a table before its closing 0, unrolled, so that each ray walks
// with a constant step.
template <int N>
inline MoveEntry* slider_moves(MoveEntry* out, int code, const int (&dirs)[N], int them) {
    for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
#pragma GCC unroll 8
        for (int i = 0; i + 1 < N; ++i) {
            const int dir = dirs[i];
            int t = s + dir;
            for (; board[t] == EMPTY; t += dir) out = add(out, s, t, 0);
            if ((board[t] >> 3) == them) out = add(out, s, t, MOVE_CAPTURE);
        }
    }
    return out;
}

}  // namespace

void generate_moves() {
    MoveEntry* out = move_buffer + ply_stack[search_ply].list_begin;
    const int us = side, them = xside;

    const int k = king_square(us);
    if (k < LIST_END) out = leaper_moves(out, k, king_steps, them);

    if (us == WHITE) {
        if ((castle & CASTLE_WK) && board[F1] == EMPTY && board[G1] == EMPTY && !attacked_by(BLACK, E1) &&
            !attacked_by(BLACK, F1))
            (out++)->move = 0x800406;
        if ((castle & CASTLE_WQ) && board[B1] == EMPTY && board[C1] == EMPTY && board[D1] == EMPTY &&
            !attacked_by(BLACK, E1) && !attacked_by(BLACK, D1))
            (out++)->move = 0x800402;
    } else {
        if ((castle & CASTLE_BK) && board[F8] == EMPTY && board[G8] == EMPTY && !attacked_by(WHITE, E8) &&
            !attacked_by(WHITE, F8))
            (out++)->move = 0x807476;
        if ((castle & CASTLE_BQ) && board[B8] == EMPTY && board[C8] == EMPTY && board[D8] == EMPTY &&
            !attacked_by(WHITE, E8) && !attacked_by(WHITE, D8))
            (out++)->move = 0x807472;
    }

    const int* ps = pawn_steps[us];
    for (int s = list_first(us * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
        for (int i = 0; i < 2; ++i) {
            const int t = s + ps[i];
            if ((board[t] >> 3) == them) {
                if (relative_rank[us][t] == 7) out = add_promotions(out, s, t, MOVE_PAWN | MOVE_CAPTURE);
                else out = add(out, s, t, MOVE_PAWN | MOVE_CAPTURE);
            } else if (t == enpassant) {
                out = add(out, s, t, MOVE_PAWN | MOVE_EP | MOVE_CAPTURE);
            }
        }
        const int t = s + ps[2];
        if (board[t] == EMPTY) {
            if (relative_rank[us][s] == 6) {
                out = add_promotions(out, s, t, MOVE_PAWN);
            } else {
                out = add(out, s, t, MOVE_PAWN);
                if (relative_rank[us][s] == 1 && board[t + ps[2]] == EMPTY) out = add(out, s, t + ps[2], MOVE_PAWN);
            }
        }
    }

    for (int s = list_first(us * 8 + KNIGHT); s < LIST_END; s = piece_links[s].next)
        out = leaper_moves(out, s, knight_steps, them);
    out = slider_moves(out, us * 8 + BISHOP, bishop_dirs, them);
    out = slider_moves(out, us * 8 + ROOK, rook_dirs, them);
    out = slider_moves(out, us * 8 + QUEEN, queen_dirs, them);

    ply_stack[search_ply + 1].list_begin = int32_t(out - move_buffer);
}

void generate_captures() {
    MoveEntry* out = move_buffer + ply_stack[search_ply].list_begin;
    const int us = side, them = xside;

    const int k = king_square(us);
    if (k < LIST_END)
        for (int i = 0; king_steps[i]; ++i)
            if ((board[k + king_steps[i]] >> 3) == them) out = add(out, k, k + king_steps[i], MOVE_CAPTURE);

    for (int s = list_first(us * 8 + KNIGHT); s < LIST_END; s = piece_links[s].next)
        for (int i = 0; knight_steps[i]; ++i)
            if ((board[s + knight_steps[i]] >> 3) == them) out = add(out, s, s + knight_steps[i], MOVE_CAPTURE);

    // The rays in the order of bishop_dirs, rook_dirs and queen_dirs, written
    // out so that each walks with a constant step.
    auto ray = [&](int s, int dir) {
        int t = s + dir;
        while (board[t] == EMPTY) t += dir;
        if ((board[t] >> 3) == them) out = add(out, s, t, MOVE_CAPTURE);
    };
    auto diagonals = [&](int s) {
        ray(s, 15);
        ray(s, 17);
        ray(s, -15);
        ray(s, -17);
    };
    auto lines = [&](int s) {
        ray(s, -1);
        ray(s, 1);
        ray(s, 16);
        ray(s, -16);
    };
    for (int s = list_first(us * 8 + BISHOP); s < LIST_END; s = piece_links[s].next) diagonals(s);
    for (int s = list_first(us * 8 + ROOK); s < LIST_END; s = piece_links[s].next) lines(s);
    for (int s = list_first(us * 8 + QUEEN); s < LIST_END; s = piece_links[s].next) {
        lines(s);
        diagonals(s);
    }

    const int* ps = pawn_steps[us];
    for (int s = list_first(us * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
        const bool seventh = relative_rank[us][s] == 6;
        for (int i = 0; i < 2; ++i) {
            const int t = s + ps[i];
            if ((board[t] >> 3) == them)
                out = add(out, s, t, seventh ? MOVE_PAWN | MOVE_CAPTURE | (PROMO_QUEEN << 16) : MOVE_PAWN | MOVE_CAPTURE);
            else if (t == enpassant)
                out = add(out, s, t, MOVE_PAWN | MOVE_EP | MOVE_CAPTURE);
        }
        if (seventh && board[s + ps[2]] == EMPTY) out = add(out, s, s + ps[2], MOVE_PAWN | (PROMO_QUEEN << 16));
    }

    ply_stack[search_ply + 1].list_begin = int32_t(out - move_buffer);
}

void generate_evasions() {
    MoveEntry* out = move_buffer + ply_stack[search_ply].list_begin;
    const int us = side, them = xside;
    const int k = king_square(us);
    if (k >= LIST_END) {
        ply_stack[search_ply + 1].list_begin = int32_t(out - move_buffer);
        return;
    }

    // Squares on which a piece other than the king meets the check.
    uint8_t marks_area[256] = {};
    uint8_t* const marks = marks_area + 64;
    int checkers = 0;
    const int their_knight = them * 8 + KNIGHT;
    for (int i = 0; knight_steps[i]; ++i)
        if (board[k + knight_steps[i]] == their_knight) {
            marks[k + knight_steps[i]] = 1;
            ++checkers;
        }
    auto lines = [&](const int* dirs, int slider) {
        for (int i = 0; dirs[i]; ++i) {
            int e = k + dirs[i];
            while (board[e] == EMPTY) e += dirs[i];
            if (board[e] == slider || board[e] == them * 8 + QUEEN) {
                ++checkers;
                for (int t = k + dirs[i];; t += dirs[i]) {
                    marks[t] = 1;
                    if (t == e) break;
                }
            }
        }
    };
    lines(rook_dirs, them * 8 + ROOK);
    lines(bishop_dirs, them * 8 + BISHOP);
    const int their_pawn = them * 8 + PAWN;
    const int pawn_from[2] = {us == BLACK ? k - 15 : k + 15, us == BLACK ? k - 17 : k + 17};
    for (int p : pawn_from)
        if (board[p] == their_pawn) {
            marks[p] = 1;
            ++checkers;
        }

    const uint8_t* const enemy_map = attack_map[them];
    for (int i = 0; king_steps[i]; ++i) {
        const int t = k + king_steps[i];
        if (enemy_map[t]) continue;
        if (board[t] == EMPTY) out = add(out, k, t, 0);
        else if ((board[t] >> 3) == them) out = add(out, k, t, MOVE_CAPTURE);
    }

    if (checkers <= 1) {
        for (int s = list_first(us * 8 + KNIGHT); s < LIST_END; s = piece_links[s].next)
            for (int i = 0; knight_steps[i]; ++i) {
                const int t = s + knight_steps[i];
                if (!marks[t]) continue;
                if (board[t] == EMPTY) out = add(out, s, t, 0);
                else if ((board[t] >> 3) == them) out = add(out, s, t, MOVE_CAPTURE);
            }
        auto sliders = [&](int code, const int* dirs) {
            for (int s = list_first(code); s < LIST_END; s = piece_links[s].next)
                for (int i = 0; dirs[i]; ++i) {
                    int t = s + dirs[i];
                    for (; board[t] == EMPTY; t += dirs[i])
                        if (marks[t]) out = add(out, s, t, 0);
                    if ((board[t] >> 3) == them && marks[t]) out = add(out, s, t, MOVE_CAPTURE);
                }
        };
        sliders(us * 8 + BISHOP, bishop_dirs);
        sliders(us * 8 + ROOK, rook_dirs);
        sliders(us * 8 + QUEEN, queen_dirs);

        const int* ps = pawn_steps[us];
        for (int s = list_first(us * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
            const bool seventh = relative_rank[us][s] == 6;
            for (int i = 0; i < 2; ++i) {
                const int t = s + ps[i];
                if (marks[t]) {
                    if ((board[t] >> 3) == them) {
                        if (seventh) out = add_promotions(out, s, t, MOVE_PAWN | MOVE_CAPTURE);
                        else out = add(out, s, t, MOVE_PAWN | MOVE_CAPTURE);
                    }
                } else if (t == enpassant) {
                    out = add(out, s, t, MOVE_PAWN | MOVE_EP | MOVE_CAPTURE);
                }
            }
            const int t = s + ps[2];
            if (board[t] == EMPTY) {
                if (marks[t]) {
                    if (seventh) out = add_promotions(out, s, t, MOVE_PAWN);
                    else out = add(out, s, t, MOVE_PAWN);
                }
                if (marks[t + ps[2]] && relative_rank[us][s] == 1 && board[t + ps[2]] == EMPTY)
                    out = add(out, s, t + ps[2], MOVE_PAWN);
            }
        }
    }

    ply_stack[search_ply + 1].list_begin = int32_t(out - move_buffer);
}

}  // namespace vossik
