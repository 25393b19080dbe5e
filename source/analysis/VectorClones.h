#pragma once

// Marks a hot loop function to be compiled twice, for AVX2 and for the baseline, with the
// processor's support chosen when the program loads. Both clones perform the same IEEE
// operations in the same order, so results are bit-identical either way. Sanitizer builds
// keep one copy: the loader runs the choosing function before a sanitizer's runtime is up.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELLORA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELLORA_SANITIZED_BUILD 1
#endif
#endif

#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(QUELLORA_SANITIZED_BUILD)
#define QUELLORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUELLORA_VECTOR_CLONES
#endif
