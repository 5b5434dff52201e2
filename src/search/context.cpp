#include "search/context.hpp"

context::context() : clock(0), moves(), move_ptr(moves), seen(), killers(), history_() {}
