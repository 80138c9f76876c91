#include <bit>
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"

namespace vossik {

uint8_t attack_maps[PLY_STACK_SIZE][2][256];
uint8_t* attack_map[2] = {attack_maps[0][WHITE] + 64, attack_maps[0][BLACK] + 64};

int32_t mg_score[2];
int32_t eg_score[2];
int32_t piece_score;
int32_t centre_pawn_attacks[2];

namespace {

// Walks one ray from s, recording attacks up to and including the first
// non-empty square; returns the number of empty squares passed over.
inline int walk_ray(uint8_t* map, int s, int dir, int kind) {
    int count = 0;
    int t = s + dir;
    for (; board[t] == EMPTY; t += dir, ++count) record_attack(map, t, kind);
    record_attack(map, t, kind);
    return count;
}

// Zeroes the 128 bytes of a map. Written as 16-byte pieces, which compile to
// plain vector stores (one 128-byte memset becomes a slow string store).
inline void clear_map(uint8_t* map) {
    for (int i = 0; i < 128; i += 16) std::memset(map + i, 0, 16);
}

inline void record_steps(uint8_t* map, int s, const int* steps, int kind) {
    uint8_t* const around = map + s;
    for (int i = 0; i < 8; ++i) record_attack(around, steps[i], kind);
}


enum : int { KIND_PAWN = 8, KIND_MINOR = 16, KIND_ROOK = 32, KIND_QUEEN = 64, KIND_KING = 128 };

// Scores the knights, bishops, rooks, queens and king of colour c and records
// their attacks. The sums are kept in locals while the map is written: a
// store through a byte pointer could otherwise alias any global. Inlined into
// evaluate, where each of its two calls has a constant colour.
[[gnu::always_inline]] inline void score_pieces(int c, PlyRecord& rec) {
    uint8_t* const map = attack_map[c];
    const int enemy = c ^ 1;
    const int base = c * 8;
    const int enemy_king = king_square(enemy);
    int32_t score = 0;
    int32_t endgame = 0;  // endgame-only terms
    int32_t knights = 0, bishops = 0, rooks = 0, queens = 0;

    for (int s = list_first(base + KNIGHT); s < LIST_END; s = piece_links[s].next) {
        score += 330 + knight_pst[c][s];
        ++knights;
        if (map[s] & KIND_PAWN) score += knight_outpost[c][s];
        record_steps(map, s, knight_steps, KIND_MINOR);
    }
    for (int s = list_first(base + BISHOP); s < LIST_END; s = piece_links[s].next) {
        score += 330 + bishop_pst[c][s];
        ++bishops;
        int count = 0;
        // Unrolled, so that each ray walks with a constant step (about 7% fewer
        // instructions per node than a loop over the table of rays).
#pragma GCC unroll 8
        for (int i = 0; i < 4; ++i) count += walk_ray(map, s, bishop_dirs[i], KIND_MINOR);
        score += bishop_mobility[count];
    }
    for (int s = list_first(base + ROOK); s < LIST_END; s = piece_links[s].next) {
        score += 530 + rook_pst[c][s];
        ++rooks;
        if (relative_rank[c][s] == 6) endgame += relative_rank[c][enemy_king] == 7 ? 30 : 10;
        const int file = file_of(s) + 1;
        if (pawn_file_count[c][file] == 0) {
            score += 5;
            if (pawn_file_count[enemy][file] == 0) score += 10;
        }
        int count = 0;
#pragma GCC unroll 8
        for (int i = 0; i < 4; ++i) count += walk_ray(map, s, rook_dirs[i], KIND_ROOK);
        score += rook_mobility[count];
    }
    for (int s = list_first(base + QUEEN); s < LIST_END; s = piece_links[s].next) {
        score += 1050 + queen_pst[c][s];
        ++queens;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) walk_ray(map, s, queen_dirs[i], KIND_QUEEN);
    }
    const int k = king_square(c);
    record_steps(map, k, king_steps, KIND_KING);

    if (bishops >= 2) score += 64 - 4 * (rec.piece_count[0][WHITE] + rec.piece_count[0][BLACK]);
    rec.piece_count[1][c] = knights;
    rec.piece_count[2][c] = bishops;
    rec.piece_count[3][c] = rooks;
    rec.piece_count[4][c] = queens;
    rec.pieces[c] = knights + bishops + rooks + queens;
    piece_score = score;
    mg_score[c] += 10000 + king_mg_pst[c][k] + score;
    eg_score[c] += 10000 + king_eg_pst[c][k] + score + endgame;
}

// ---- Pawn cache ------------------------------------------------------------------
//
// The first pawn pass and the pawn-only structure terms depend on nothing but
// the pawn squares and the choice of pawn tables. Their results are kept per
// pawn structure and copied in when it comes back, which it nearly always
// does in a search. An entry is taken only when its pawn sets are exactly the
// position's, so it holds what a fresh pass would compute.

struct PawnEntry {
    uint64_t pawns[2];   // pawn squares of each colour, bit rank * 8 + file
    int32_t tables;      // 1 + the choice of pawn tables; 0 marks an empty slot
    int32_t mg[2];       // placement, doubled and unsupported pawns
    int32_t eg[2];
    int32_t count[2];    // pawns
    uint64_t passed[2];  // passed pawns, bit rank * 8 + file
    int32_t centre[2];   // centre squares attacked by pawns
    int16_t file_count[2][10];
    int16_t rear_rank[2][10];
    uint8_t maps[2][128];  // the pawn attacks, squares 0 to 127
};

constexpr int PAWN_CACHE_BITS = 9;
PawnEntry pawn_cache[1 << PAWN_CACHE_BITS];

}  // namespace

// The file tables of the entry of the position evaluated last, so that a
// cached structure needs no copy of them.
int16_t (*pawn_file_count)[10] = pawn_cache[0].file_count;
int16_t (*rear_pawn_rank)[10] = pawn_cache[0].rear_rank;

namespace {

PawnEntry& pawn_entry(const uint64_t pawns[2], int tables) {
    const uint64_t mix = pawns[WHITE] * 0x9E3779B97F4A7C15ULL + pawns[BLACK] * 0xC2B2AE3D27D4EB4FULL + uint64_t(tables);
    return pawn_cache[mix >> (64 - PAWN_CACHE_BITS)];
}

// Pawn attacks on files c to f of the fifth rank (the fourth for black) in a
// map holding only pawn attacks: the four bytes stand side by side and are
// read as one word, whose pawn bits (bit 3 of each byte) are summed by one
// multiplication.
int centre_pawn_control(const uint8_t* map, int c) {
    const int rank = c == WHITE ? 4 : 3;
    uint32_t bytes;
    std::memcpy(&bytes, map + rank * 16 + 2, 4);
    const uint32_t pawn_bits = (bytes >> 3) & 0x01010101u;
    return int((pawn_bits * 0x01010101u) >> 24);
}

inline void copy_map(uint8_t* to, const uint8_t* from) {
    for (int i = 0; i < 128; i += 16) std::memcpy(to + i, from + i, 16);
}

// The first pawn pass, on this ply's maps and the entry's file tables, then
// the pawn-only terms; the results go into the entry.
void fill_pawn_entry(PawnEntry& e, const uint64_t pawns[2], int tables) {
    pawn_file_count = e.file_count;
    rear_pawn_rank = e.rear_rank;
    clear_map(attack_map[WHITE]);
    clear_map(attack_map[BLACK]);
    for (int f = 0; f < 10; ++f) {
        pawn_file_count[WHITE][f] = 0;
        pawn_file_count[BLACK][f] = 0;
        rear_pawn_rank[WHITE][f] = 6;
        rear_pawn_rank[BLACK][f] = 1;
    }
    const SquareTable* pawn_mg[2] = {&pawn_mg_normal, &pawn_mg_normal};
    if (tables == 1) {
        pawn_mg[WHITE] = &pawn_mg_storm_queenside;
        pawn_mg[BLACK] = &pawn_mg_storm_kingside;
    } else if (tables == 2) {
        pawn_mg[WHITE] = &pawn_mg_storm_kingside;
        pawn_mg[BLACK] = &pawn_mg_storm_queenside;
    }

    // Material, placement, file bookkeeping, pawn attacks.
    for (int c = WHITE; c <= BLACK; ++c) {
        uint8_t* const map = attack_map[c];
        const int* table = (*pawn_mg[c])[c].data();
        const int left = c == WHITE ? 15 : -17;
        const int right = c == WHITE ? 17 : -15;
        int32_t mg = 0, eg = 0, count = 0;
        for (int s = list_first(c * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
            mg += 90 + table[s];
            eg += 100 + pawn_eg_pst[c][s];
            ++count;
            const int file = file_of(s) + 1;
            const int16_t r = int16_t(rank_of(s));
            ++pawn_file_count[c][file];
            if (c == WHITE ? r < rear_pawn_rank[c][file] : r > rear_pawn_rank[c][file]) rear_pawn_rank[c][file] = r;
            record_attack(map, s + left, KIND_PAWN);
            record_attack(map, s + right, KIND_PAWN);
        }
        e.mg[c] = mg;
        e.eg[c] = eg;
        e.count[c] = count;
    }
    for (int c = WHITE; c <= BLACK; ++c) {
        pawn_weaknesses(c, e.mg[c], e.eg[c], e.passed[c]);
        e.centre[c] = centre_pawn_control(attack_map[c], c);
        copy_map(e.maps[c], attack_map[c]);
        e.pawns[c] = pawns[c];
    }
    e.tables = tables + 1;
}

}  // namespace

int evaluate() {
    PlyRecord& rec = ply_stack[search_ply];
    attack_map[WHITE] = ply_map(search_ply, WHITE);
    attack_map[BLACK] = ply_map(search_ply, BLACK);

    // Pawn tables by where the kings stand.
    const int wf = file_of(king_square(WHITE));
    const int bf = file_of(king_square(BLACK));
    const int tables = bf <= 3 && wf >= 5 ? 1 : bf >= 5 && wf <= 3 ? 2 : 0;

    const uint64_t pawns[2] = {pawn_set[WHITE], pawn_set[BLACK]};
    PawnEntry& e = pawn_entry(pawns, tables);
    if (e.tables != tables + 1 || e.pawns[WHITE] != pawns[WHITE] || e.pawns[BLACK] != pawns[BLACK])
        fill_pawn_entry(e, pawns, tables);

    for (int c = WHITE; c <= BLACK; ++c) {
        copy_map(attack_map[c], e.maps[c]);
        mg_score[c] = e.mg[c];
        eg_score[c] = e.eg[c];
        rec.piece_count[0][c] = e.count[c];
        centre_pawn_attacks[c] = e.centre[c];
    }
    pawn_file_count = e.file_count;
    rear_pawn_rank = e.rear_rank;
    score_passed_pawns(WHITE, e.passed[WHITE]);
    score_passed_pawns(BLACK, e.passed[BLACK]);

    score_pieces(WHITE, rec);
    score_pieces(BLACK, rec);

    const int32_t material = rec.material;
    if (material > ENDGAME_MATERIAL) score_king_safety();

    int32_t d = eg_score[WHITE] - eg_score[BLACK];
    if (material > ENDGAME_MATERIAL)
        d = ((material - ENDGAME_MATERIAL) * (mg_score[WHITE] - mg_score[BLACK]) + (OPENING_MATERIAL - material) * d) /
            (OPENING_MATERIAL - ENDGAME_MATERIAL);

    // No pawns and at most one minor piece a side: a draw.
    if (rec.piece_count[0][WHITE] == 0 && rec.piece_count[0][BLACK] == 0 && rec.pieces[WHITE] <= 1 &&
        rec.pieces[BLACK] <= 1 && rec.piece_count[3][WHITE] + rec.piece_count[4][WHITE] == 0 &&
        rec.piece_count[3][BLACK] + rec.piece_count[4][BLACK] == 0)
        d = 0;

    return side == WHITE ? d : -d;
}

// ---- Evaluation cache --------------------------------------------------------------
//
// The score depends on nothing but the position, which the key names, so a
// position seen again takes the score, the piece counts and the on-board
// bytes of the maps from its entry. The off-board bytes of squares 0 to 127
// are left as they are: no reader gives them a meaning. A key that does not
// name its position (after a FEN error) neither reads nor fills the cache.

namespace {

struct EvalEntry {
    uint64_t key;  // 0 marks an empty slot
    int32_t score;
    int32_t piece_count[5][2];
    int32_t pieces[2];
    uint8_t maps[2][64];  // rank by rank, files a to h
};

// 4096 entries of three cache lines: 768 KiB.
constexpr int EVAL_CACHE_BITS = 12;
alignas(64) EvalEntry eval_cache[1 << EVAL_CACHE_BITS];

inline EvalEntry& eval_entry(uint64_t key) { return eval_cache[key >> (64 - EVAL_CACHE_BITS)]; }

// Copies the eight ranks of on-board bytes between a map (16 bytes a rank)
// and an entry (8 bytes a rank).
inline void copy_ranks(uint8_t* to, int to_rank, const uint8_t* from, int from_rank) {
    for (int r = 0; r < 8; ++r) std::memcpy(to + r * to_rank, from + r * from_rank, 8);
}

}  // namespace

void reset_evaluation() {
    static bool reset_before = false;
    zero_after_first_reset(reset_before, attack_maps, pawn_cache, eval_cache);
    attack_map[WHITE] = ply_map(0, WHITE);
    attack_map[BLACK] = ply_map(0, BLACK);
    mg_score[WHITE] = mg_score[BLACK] = 0;
    eg_score[WHITE] = eg_score[BLACK] = 0;
    piece_score = 0;
    centre_pawn_attacks[WHITE] = centre_pawn_attacks[BLACK] = 0;
    pawn_file_count = pawn_cache[0].file_count;
    rear_pawn_rank = pawn_cache[0].rear_rank;
}

void prefetch_evaluation() {
    const char* const e = reinterpret_cast<const char*>(&eval_entry(hash_key));
    __builtin_prefetch(e);
    __builtin_prefetch(e + 64);
    __builtin_prefetch(e + 128);
}

int cached_evaluate() {
    if (!key_names_position) return evaluate();
    EvalEntry& e = eval_entry(hash_key);
    PlyRecord& rec = ply_stack[search_ply];
    attack_map[WHITE] = ply_map(search_ply, WHITE);
    attack_map[BLACK] = ply_map(search_ply, BLACK);
    if (e.key == hash_key) {
        for (int c = WHITE; c <= BLACK; ++c) copy_ranks(attack_map[c], 16, e.maps[c], 8);
        std::memcpy(rec.piece_count, e.piece_count, sizeof rec.piece_count);
        std::memcpy(rec.pieces, e.pieces, sizeof rec.pieces);
        return e.score;
    }
    const int score = evaluate();
    e.key = hash_key;
    e.score = score;
    for (int c = WHITE; c <= BLACK; ++c) copy_ranks(e.maps[c], 8, attack_map[c], 16);
    std::memcpy(e.piece_count, rec.piece_count, sizeof rec.piece_count);
    std::memcpy(e.pieces, rec.pieces, sizeof rec.pieces);
    return score;
}

}  // namespace vossik
