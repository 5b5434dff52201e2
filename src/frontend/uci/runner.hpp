#ifndef VALKORINE_FRONTEND_UCI_RUNNER_HPP
#define VALKORINE_FRONTEND_UCI_RUNNER_HPP

#include <functional>
#include <iosfwd>
#include <memory>

#include "frontend/uci/interface.hpp"

namespace valkorine::uci {

// Builds the engine over the protocol object; the engine registers itself
// with set_engine_interface and may keep the protocol object alive as long as
// its thread still reports.
using engine_factory =
    std::function<std::unique_ptr<engine_interface>(std::shared_ptr<gui_interface> const&)>;

// One UCI mode: the protocol object, then the engine over it; reads commands
// from in until "quit" or the end of input; then destroys the engine (which
// waits for its thread) before it lets go of the protocol object.
// already_got_init: the caller has already read the line "uci".
void run_uci_loop(engine_factory const& make_engine, bool already_got_init, std::istream& in);

// The UCI mode: the engine over standard input and output.
void run_uci(bool already_got_init);

}  // namespace valkorine::uci

#endif
