// SPDX-License-Identifier: GPL-3.0-or-later
// The principal variation table.
#include "search/search.h"

namespace vossik {

Move pv_table[PV_SIZE][PV_SIZE];
int32_t pv_length[PV_SIZE];

}  // namespace vossik
