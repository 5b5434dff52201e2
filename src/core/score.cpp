#include "core/score.hpp"

#include "core/eval_values.hpp"

short score::scale(short material) const {
    if (material >= eval_values::phase_transition_material_begin) return mg_;
    if (material <= eval_values::phase_transition_material_end) return eg_;
    int const phase = ((eval_values::phase_transition_material_begin - material) * 256) /
                      eval_values::phase_transition_duration;
    // Each half truncates toward zero on its own, as integer division does.
    return static_cast<short>(((256 - phase) * mg_) / 256 + (phase * eg_) / 256);
}

std::ostream& operator<<(std::ostream& out, score const& s) { return out << s.mg_ << ' ' << s.eg_; }
