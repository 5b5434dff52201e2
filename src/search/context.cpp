/*
 * Constructs a search worker's context with age stamp zero and move_ptr at the start of the move
 * buffer.
 */
#include "search/context.hpp"

context::context() : clock(0), pv_pool(), moves(), move_ptr(moves), seen(), killers(), history_() {}
