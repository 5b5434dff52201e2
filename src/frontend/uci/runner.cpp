/*
 * Wires one UCI session: the protocol object is made first and shared with the engine. The read
 * loop then runs on the calling thread, and the engine is destroyed while protocol is still held.
 */
#include "frontend/uci/runner.hpp"

#include <iostream>

#include "frontend/uci/minimalistic_uci_protocol.hpp"
#include "frontend/uci/valkorine_impl.hpp"

namespace valkorine::uci {

void run_uci_loop(engine_factory const& make_engine, bool already_got_init, std::istream& in) {
    auto const protocol = std::make_shared<minimalistic_uci_protocol>();
    std::unique_ptr<engine_interface> engine = make_engine(protocol);
    protocol->thread_entry_point(already_got_init, in);
    // Destroys the engine before protocol's reference goes out of scope.
    engine.reset();
}

void run_uci(bool already_got_init) {
    run_uci_loop(
        [](std::shared_ptr<gui_interface> const& gui) -> std::unique_ptr<engine_interface> {
            return std::make_unique<valkorine_uci>(gui);
        },
        already_got_init, std::cin);
}

}  // namespace valkorine::uci
