#pragma once

namespace quellora
{

// How many picture analysis modes there are. The parameter table needs the count without
// the analyses themselves; analysis/AnalysisModes.h checks its mode table against it.
inline constexpr int numAnalysisModes = 4;

} // namespace quellora
