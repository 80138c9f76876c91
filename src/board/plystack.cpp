// SPDX-License-Identifier: GPL-3.0-or-later
// The ply stack, the move buffer and the game history.
#include "board/board.h"

namespace vossik {

int search_ply = 0;
PlyRecord ply_stack[PLY_STACK_SIZE + 1];
MoveEntry move_buffer[MOVE_BUFFER_SIZE];
HistoryEntry game_history[HISTORY_SIZE];

void reset_search_ply() {
    search_ply = 0;
    ply_stack[0].material = board_material();
}

}  // namespace vossik
