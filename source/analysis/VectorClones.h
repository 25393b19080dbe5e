#pragma once

// Marks a hot loop function to be compiled twice, for AVX2 and for the baseline, with the
// processor's support chosen when the program loads. Both clones perform the same IEEE
// operations in the same order, so results are bit-identical either way.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define QUELLORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUELLORA_VECTOR_CLONES
#endif
