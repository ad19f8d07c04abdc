// Fills one store to its 64 MiB payload bound with ready 512 x 512 images, one owner each, and
// reports the hexadecimal payload text the store holds beside the process's peak resident size.
// Run it under /usr/bin/time -v for an outside view of the same peak.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "retained/store/benchmarks/store_requests.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/retained/store/store_limits.h"

int main() {
    nevrane::retained_resource_store store("main");
    std::int64_t held_text = 0;
    for (std::int32_t k = 0;; ++k) {
        // Each request is built, committed and dropped, as a caller streaming images would.
        nevrane::bench::owner_request r{nevrane::bench::bare_fragment("owner-" + std::to_string(k), k, 1), {}};
        r.delta.surface = "main";
        r.delta.images.push_back(nevrane::bench::ready_image("image-" + std::to_string(k), 512));
        const auto outcome = store.commit_binding(r.fragment, r.delta, store.revision());
        if (!outcome.accepted) break;
        held_text += static_cast<std::int64_t>(r.delta.images[0].payload.size());
    }
    if (store.payload_bytes() != nevrane::store_limits::payload_bytes) return EXIT_FAILURE;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    std::printf("payload bytes %d, hexadecimal text held %lld bytes, peak resident %.0f bytes, ratio %.3f\n",
                store.payload_bytes(), static_cast<long long>(held_text), peak, peak / static_cast<double>(held_text));
    return EXIT_SUCCESS;
}
