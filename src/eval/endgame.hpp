#ifndef VALKORINE_EVAL_ENDGAME_HPP
#define VALKORINE_EVAL_ENDGAME_HPP

#include "core/definitions.hpp"
#include "core/position.hpp"

// Endings whose value the general evaluation gets wrong: draws by lack of material, the
// knight-and-bishop mate and damped drawish endings. True when the material is recognised, with
// the value from White's view in result; false leaves result alone.
bool evaluate_endgame(position const& p, short& result);

// King, knight and bishop against a lone king, for the strong colour: drives the weak king to a
// corner of the bishop's colour and brings king and knight close.
int evaluate_KNBvK(position const& p, color::type strong);

#endif
