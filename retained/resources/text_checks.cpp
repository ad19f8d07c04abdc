#include "nevrane/retained/resources/text_checks.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NEVRANE_HEX_AVX2 1
#endif

namespace nevrane {
namespace {

bool hex_byte(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

#if defined(__SSE2__)
// 0xFF in every lane holding a hexadecimal digit. A lane moved down by `low` and by 128 is
// below `low` + `span` - 128 exactly when it lies in low..low + span - 1; the case bit folds
// 'A'..'F' onto 'a'..'f'.
__m128i hex_lanes(__m128i x) {
    const __m128i digit = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>('0' + 128)));
    const __m128i letter =
        _mm_sub_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>('a' + 128)));
    return _mm_or_si128(_mm_cmplt_epi8(digit, _mm_set1_epi8(-128 + 10)),
                        _mm_cmplt_epi8(letter, _mm_set1_epi8(-128 + 6)));
}

__m128i load(const char* data) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)); }

bool all_lanes(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

// Payloads reach two million digits: 64 bytes per test, at the speed of reading them.
std::size_t hex_prefix_length_sse2(const char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m128i both =
            _mm_and_si128(_mm_and_si128(hex_lanes(load(data + i)), hex_lanes(load(data + i + 16))),
                          _mm_and_si128(hex_lanes(load(data + i + 32)), hex_lanes(load(data + i + 48))));
        if (!all_lanes(both)) return i;
    }
    for (; i + 16 <= size; i += 16) {
        if (!all_lanes(hex_lanes(load(data + i)))) return i;
    }
    return i;
}
#else
// Without vector lanes every byte goes through the byte-wise test.
std::size_t hex_prefix_length_sse2(const char*, std::size_t) { return 0; }
#endif

#if defined(NEVRANE_HEX_AVX2)
// The same test on 32 lanes, for processors that have them: the check then keeps pace with a
// copy of the payload instead of taking twice as long.
__attribute__((target("avx2"))) std::size_t hex_prefix_length_avx2(const char* data, std::size_t size) {
    const __m256i digit_low = _mm256_set1_epi8(static_cast<char>('0' + 128));
    const __m256i letter_low = _mm256_set1_epi8(static_cast<char>('a' + 128));
    const __m256i digit_bound = _mm256_set1_epi8(-128 + 10);
    const __m256i letter_bound = _mm256_set1_epi8(-128 + 6);
    const __m256i case_bit = _mm256_set1_epi8(0x20);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        __m256i all = _mm256_set1_epi8(-1);
        for (std::size_t half = 0; half < 64; half += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + half));
            const __m256i digit = _mm256_sub_epi8(x, digit_low);
            const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(x, case_bit), letter_low);
            all = _mm256_and_si256(
                all, _mm256_or_si256(_mm256_cmpgt_epi8(digit_bound, digit), _mm256_cmpgt_epi8(letter_bound, letter)));
        }
        if (_mm256_movemask_epi8(all) != -1) return i;
    }
    return i;
}

bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

// How many leading bytes are known to be hexadecimal digits; the caller checks the rest.
std::size_t hex_prefix_length(const char* data, std::size_t size) {
#if defined(NEVRANE_HEX_AVX2)
    static const bool avx2 = has_avx2();
    if (avx2) {
        const std::size_t whole = hex_prefix_length_avx2(data, size);
        return whole + hex_prefix_length_sse2(data + whole, size - whole);
    }
#endif
    return hex_prefix_length_sse2(data, size);
}

}  // namespace

bool has_prefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool is_hex_text(std::string_view text) {
    // The block test only vouches for whole blocks; the rest, and any block it refused, goes
    // byte by byte.
    for (std::size_t i = hex_prefix_length(text.data(), text.size()); i < text.size(); ++i) {
        if (!hex_byte(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace nevrane
