#include "frontend/uci/runner.hpp"

#include "frontend/uci/minimalistic_uci_protocol.hpp"

namespace valkorine::uci {

void run_uci_loop(engine_factory const& make_engine, bool already_got_init, std::istream& in) {
    auto const protocol = std::make_shared<minimalistic_uci_protocol>();
    std::unique_ptr<engine_interface> engine = make_engine(protocol);
    protocol->thread_entry_point(already_got_init, in);
    engine.reset();
}

}  // namespace valkorine::uci
