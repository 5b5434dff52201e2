/*
 * Process entry: passes the arguments to run_program and returns its status.
 */
#include "frontend/chess.hpp"

int main(int argc, char const** argv) { return run_program(argc, argv); }
