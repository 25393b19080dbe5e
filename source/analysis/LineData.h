#pragma once

#include "core/NetworkShape.h"

namespace quellora
{

// Moves a delay length (ms) off the periods of the notes 36..84 and their second and third
// subdivisions, so the line does not ring at a pitch of the equal-tempered scale.
float avoidNotePeriods(float lengthMs);

// Keeps the lines at least 3 ms apart: taken shortest first (equal lengths in line order),
// a line closer than 3 ms above the previous one is raised to it plus 3, within 15..200 ms.
// The shortest line keeps its length; every line keeps its index.
void spaceLineLengths(LineArray& lengthsMs);

// Clamps the decay scales to 0.5..1.5 and divides them by their mean (when above 0.01),
// clamping again, so that on average the lines keep the knob's decay.
void normaliseDecayScales(LineArray& scales);

} // namespace quellora
