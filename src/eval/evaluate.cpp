// SPDX-License-Identifier: GPL-3.0-or-later
// The static evaluation: pieces, the pawn cache, the blend of middlegame and endgame, and the evaluation cache.

#include "eval/eval.h"

namespace vossik {

int32_t mg_score[2];
int32_t eg_score[2];
int32_t centre_pawn_attacks[2];
EvalOutput eval_output;
EvalTerms eval_terms;

namespace {

constexpr int PAWN_FIELD = 3;  // the pawns of a map word

// Scores the knights, bishops, rooks, queens and king of colour c on the
// maps of the position, whose slider mobility is kept with them. Inlined
// into evaluate, where each of its two calls has a constant colour.
template <Record R>
[[gnu::always_inline]] inline void score_pieces(int c, EvalOutput& rec, const AttackMaps& maps, unsigned rook_files) {
    const uint16_t* const map = maps.of(c);
    const uint8_t* const mobility = maps.mobility;
    const int enemy = c ^ 1;
    const int base = c * 8;
    const int enemy_king = king_square(enemy);
    int32_t score = 0;
    int32_t endgame = 0;  // endgame-only terms
    int32_t knights = 0, bishops = 0, rooks = 0, queens = 0;

    for (int s = list_first(base + KNIGHT); s < LIST_END; s = piece_links[s].next) {
        score += knight_placed[c][s];
        ++knights;
        if (map[s] & PAWN_FIELD) score += knight_outpost[c][s];
        if constexpr (R == Record::TERMS) {
            note_piece(c, KNIGHT_VALUE, knight_pst[c][s]);
            if (map[s] & PAWN_FIELD) note_term(KNIGHT_OUTPOSTS, c, knight_outpost[c][s]);
        }
    }
    for (int s = list_first(base + BISHOP); s < LIST_END; s = piece_links[s].next) {
        score += bishop_placed[c][s] + bishop_mobility[mobility[s]];
        ++bishops;
        if constexpr (R == Record::TERMS) {
            note_piece(c, BISHOP_VALUE, bishop_pst[c][s]);
            note_term(MOBILITY, c, bishop_mobility[mobility[s]]);
        }
    }
    for (int s = list_first(base + ROOK); s < LIST_END; s = piece_links[s].next) {
        score += rook_placed[c][s] + rook_mobility[mobility[s]];
        ++rooks;
        if (relative_rank[c][s] == 6) endgame += relative_rank[c][enemy_king] == 7 ? 30 : 10;
        score += 5 * int((rook_files >> 2 * file_of(s)) & 3);
        if constexpr (R == Record::TERMS) {
            note_piece(c, ROOK_VALUE, rook_pst[c][s]);
            note_term(MOBILITY, c, rook_mobility[mobility[s]]);
            if (relative_rank[c][s] == 6) note_term(ROOK_SEVENTH, c, 0, relative_rank[c][enemy_king] == 7 ? 30 : 10);
            note_term(ROOK_FILES, c, 5 * int((rook_files >> 2 * file_of(s)) & 3));
        }
    }
    for (int s = list_first(base + QUEEN); s < LIST_END; s = piece_links[s].next) {
        score += queen_placed[c][s];
        ++queens;
        if constexpr (R == Record::TERMS) note_piece(c, QUEEN_VALUE, queen_pst[c][s]);
    }
    const int k = king_square(c);

    if (bishops >= 2) score += 64 - 4 * (rec.piece_count[0][WHITE] + rec.piece_count[0][BLACK]);
    if constexpr (R == Record::TERMS) {
        note_term(PLACEMENT, c, king_mg_pst[c][k], king_eg_pst[c][k]);
        if (bishops >= 2) note_term(BISHOP_PAIR, c, 64 - 4 * (rec.piece_count[0][WHITE] + rec.piece_count[0][BLACK]));
    }
    rec.piece_count[1][c] = knights;
    rec.piece_count[2][c] = bishops;
    rec.piece_count[3][c] = rooks;
    rec.piece_count[4][c] = queens;
    rec.pieces[c] = knights + bishops + rooks + queens;
    mg_score[c] += king_mg_placed[c][k] + score;
    eg_score[c] += king_eg_placed[c][k] + score + endgame;
}

// ---- Pawn cache ------------------------------------------------------------------
//
// The first pawn pass and the pawn-only structure terms depend on nothing but
// the pawn squares and the choice of pawn tables. Their results are kept per
// pawn structure and copied in when it comes back, which it nearly always
// does in a search. An entry is taken only when its pawn sets are exactly the
// position's, so it holds what a fresh pass would compute.

// One cache line an entry: a hit reads nothing else.
struct alignas(64) PawnEntry {
    uint64_t pawns[2];  // pawn squares of each colour, bit rank * 8 + file
    uint64_t passed;    // passed pawns of both colours, bit rank * 8 + file
    int32_t mg[2];      // placement, doubled and unsupported pawns
    int32_t eg[2];
    int32_t count[2];  // pawns
    // By file f, bits 2f and 2f + 1: for a king there, how many of the files
    // f - 1, f, f + 1 have no own pawn (beyond the edge counts as one); for a
    // rook there, its bonus / 5 (1 no own pawn, 3 no pawn at all).
    uint16_t king_files[2];
    uint16_t rook_files[2];
    uint8_t centre[2];  // centre squares attacked by pawns
    uint8_t tables;     // 1 + the choice of pawn tables; 0 marks an empty slot
};
static_assert(sizeof(PawnEntry) == 64);

constexpr int PAWN_CACHE_BITS = 10;
PawnEntry pawn_cache[1 << PAWN_CACHE_BITS];
// An explanation's entry, outside the cache: it is filled afresh each time, so
// that each pawn term is noted.
PawnEntry explained_pawns;

}  // namespace

uint16_t king_file_danger[2];

namespace {

PawnEntry& pawn_entry(const uint64_t pawns[2], int tables) {
    const uint64_t mix = pawns[WHITE] * 0x9E3779B97F4A7C15ULL + pawns[BLACK] * 0xC2B2AE3D27D4EB4FULL + uint64_t(tables);
    return pawn_cache[mix >> (64 - PAWN_CACHE_BITS)];
}

// Squares on files c to f of the fifth rank (the fourth for black) that the
// colour's pawns attack. In a square set of bits rank * 8 + file a white pawn
// attacks 7 and 9 bits up, a black one 9 and 7 bits down; a step that wraps
// round the board edge lands on file a or h, outside the four files.
int centre_pawn_control(uint64_t pawns, int c) {
    const uint64_t attacked = c == WHITE ? (pawns << 7) | (pawns << 9) : (pawns >> 9) | (pawns >> 7);
    return bit_count_below_16(unsigned(attacked >> (c == WHITE ? 34 : 26)) & 15);
}

// The files (bit 0 file a) without a pawn of a set of bits rank * 8 + file.
unsigned pawnless_files(uint64_t pawns) {
    pawns |= pawns >> 32;
    pawns |= pawns >> 16;
    pawns |= pawns >> 8;
    return ~unsigned(pawns) & 255;
}

// Bit f of a set of files moved to bit 2f, the low bit of the file's two-bit lane.
constexpr auto file_lanes = [] {
    std::array<uint16_t, 256> t{};
    for (int files = 0; files < 256; ++files)
        for (int f = 0; f < 8; ++f)
            if (files & (1 << f)) t[files] |= uint16_t(1 << 2 * f);
    return t;
}();

// The pawn terms of a structure into its entry.
template <Record R>
void fill_pawn_entry(PawnEntry& e, const uint64_t pawns[2], int tables) {
    const SquareTable* pawn_mg[2] = {&pawn_mg_normal, &pawn_mg_normal};
    if (tables == 1) {
        pawn_mg[WHITE] = &pawn_mg_storm_queenside;
        pawn_mg[BLACK] = &pawn_mg_storm_kingside;
    } else if (tables == 2) {
        pawn_mg[WHITE] = &pawn_mg_storm_kingside;
        pawn_mg[BLACK] = &pawn_mg_storm_queenside;
    }

    // Material and placement.
    uint64_t passed[2];
    for (int c = WHITE; c <= BLACK; ++c) {
        const int* table = (*pawn_mg[c])[c].data();
        int32_t mg = 0, eg = 0, count = 0;
        for (int s = list_first(c * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
            mg += 90 + table[s];
            eg += 100 + pawn_eg_pst[c][s];
            ++count;
            if constexpr (R == Record::TERMS) {
                note_term(MATERIAL, c, 90, 100);
                note_term(PLACEMENT, c, table[s], pawn_eg_pst[c][s]);
            }
        }
        e.mg[c] = mg;
        e.eg[c] = eg;
        e.count[c] = count;
    }
    for (int c = WHITE; c <= BLACK; ++c) {
        pawn_weaknesses<R>(c, pawns, e.mg[c], e.eg[c], passed[c]);
        e.centre[c] = uint8_t(centre_pawn_control(pawns[c], c));
        e.pawns[c] = pawns[c];
    }
    e.passed = passed[WHITE] | passed[BLACK];
    const unsigned pawnless[2] = {pawnless_files(pawns[WHITE]), pawnless_files(pawns[BLACK])};
    for (int c = WHITE; c <= BLACK; ++c) {
        // Sums in two-bit lanes, one lane a file, each at most 3: the file on the
        // left (none beside file a: pawnless), the file itself, the file on the right.
        const unsigned own = pawnless[c];
        e.king_files[c] = uint16_t(file_lanes[((own << 1) | 1) & 255] + file_lanes[own] + file_lanes[(own >> 1) | 128]);
        e.rook_files[c] = uint16_t(file_lanes[own] | file_lanes[own & pawnless[c ^ 1]] << 1);
    }
    e.tables = uint8_t(tables + 1);
}

// The choice of pawn tables by the files of the white and the black king
// (0 to 15: a missing king's list head gives any file index): 1 with the black
// king on files a-d and the white one on f-h, 2 the other way round, else 0.
constexpr auto pawn_tables_by_files = [] {
    std::array<std::array<uint8_t, 16>, 16> t{};
    for (int wf = 0; wf < 16; ++wf)
        for (int bf = 0; bf < 16; ++bf) t[wf][bf] = bf <= 3 && wf >= 5 ? 1 : bf >= 5 && wf <= 3 ? 2 : 0;
    return t;
}();

// The score of the position on this ply's maps, made already.
template <Record R>
int score_position(const AttackMaps& maps) {
    EvalOutput& rec = eval_output;

    // Pawn tables by where the kings stand.
    const int tables = pawn_tables_by_files[file_of(king_square(WHITE))][file_of(king_square(BLACK))];

    const uint64_t pawns[2] = {pawn_set[WHITE], pawn_set[BLACK]};
    PawnEntry& e = R == Record::TERMS ? explained_pawns : pawn_entry(pawns, tables);
    if (R == Record::TERMS || e.tables != tables + 1 || e.pawns[WHITE] != pawns[WHITE] ||
        e.pawns[BLACK] != pawns[BLACK])
        fill_pawn_entry<R>(e, pawns, tables);

    for (int c = WHITE; c <= BLACK; ++c) {
        mg_score[c] = e.mg[c];
        eg_score[c] = e.eg[c];
        rec.piece_count[0][c] = e.count[c];
        centre_pawn_attacks[c] = e.centre[c];
        king_file_danger[c] = e.king_files[c];
    }
    score_passed_pawns<R>(WHITE, e.passed & pawns[WHITE]);
    score_passed_pawns<R>(BLACK, e.passed & pawns[BLACK]);

    score_pieces<R>(WHITE, rec, maps, e.rook_files[WHITE]);
    score_pieces<R>(BLACK, rec, maps, e.rook_files[BLACK]);

    const int32_t material = phase_material<R>();
    if (material > ENDGAME_MATERIAL) score_king_safety<R>(maps);

    int32_t d = blend(material, mg_score[WHITE] - mg_score[BLACK], eg_score[WHITE] - eg_score[BLACK]);

    // No pawns and at most one minor piece a side: a draw.
    if (rec.piece_count[0][WHITE] == 0 && rec.piece_count[0][BLACK] == 0 && rec.pieces[WHITE] <= 1 &&
        rec.pieces[BLACK] <= 1 && rec.piece_count[3][WHITE] + rec.piece_count[4][WHITE] == 0 &&
        rec.piece_count[3][BLACK] + rec.piece_count[4][BLACK] == 0) {
        d = 0;
        if constexpr (R == Record::TERMS) eval_terms.drawn = true;
    }

    return side == WHITE ? d : -d;
}

}  // namespace

int evaluate() { return score_position<Record::SCORE>(make_maps()); }

int32_t EvalTerms::mg_total(int colour) const {
    int32_t sum = 0;
    for (const auto& term : mg) sum += term[colour];
    return sum;
}

int32_t EvalTerms::eg_total(int colour) const {
    int32_t sum = 0;
    for (const auto& term : eg) sum += term[colour];
    return sum;
}

int32_t EvalTerms::white_score() const {
    return drawn ? 0 : blend(material, mg_total(WHITE) - mg_total(BLACK), eg_total(WHITE) - eg_total(BLACK));
}

const EvalTerms& explain_evaluation() {
    eval_terms = EvalTerms{};
    eval_terms.material = board_material();
    score_position<Record::TERMS>(make_maps());
    return eval_terms;
}

// ---- Evaluation cache --------------------------------------------------------------
//
// The score depends on nothing but the position, which the key names, so a
// position seen again takes the score and `pieces` from its entry;
// its maps are made as for any other position. A key that does not name its
// position (after a FEN error) neither reads nor fills the cache.

namespace {

// A quarter of a cache line an entry: four times the entries that whole-line
// ones had in the same memory, and so more hits. The counts by kind are not
// kept: only the evaluation reads them, and it makes them itself.
struct alignas(16) EvalEntry {
    uint64_t key;  // 0 marks an empty slot
    int32_t score;
    uint8_t pieces[2];
};
static_assert(sizeof(EvalEntry) == 16);

// 16384 entries: 256 KiB.
constexpr int EVAL_CACHE_BITS = 14;
EvalEntry eval_cache[1 << EVAL_CACHE_BITS];

inline EvalEntry& eval_entry(uint64_t key) { return eval_cache[key >> (64 - EVAL_CACHE_BITS)]; }

}  // namespace

void reset_evaluation() {
    static bool reset_before = false;
    zero_after_first_reset(reset_before, ply_maps, pawn_cache, eval_cache, eval_output);
    forget_maps();
    mg_score[WHITE] = mg_score[BLACK] = 0;
    eg_score[WHITE] = eg_score[BLACK] = 0;
    centre_pawn_attacks[WHITE] = centre_pawn_attacks[BLACK] = 0;
    king_file_danger[WHITE] = king_file_danger[BLACK] = 0;
}

void prefetch_evaluation() { __builtin_prefetch(&eval_entry(hash_key)); }

Evaluation cached_evaluate(int enough) {
    if (!key_names_position) return {evaluate(), &maps_of(search_ply)};
    EvalEntry& e = eval_entry(hash_key);
    EvalOutput& rec = eval_output;
    if (e.key == hash_key) {
        rec.pieces[WHITE] = e.pieces[WHITE];
        rec.pieces[BLACK] = e.pieces[BLACK];
        return {e.score, e.score < enough ? &make_maps() : nullptr};
    }
    const int score = evaluate();
    e.key = hash_key;
    e.score = score;
    e.pieces[WHITE] = uint8_t(rec.pieces[WHITE]);
    e.pieces[BLACK] = uint8_t(rec.pieces[BLACK]);
    return {score, &maps_of(search_ply)};
}

}  // namespace vossik
