#pragma once
// Finds what one operation has already admitted without scanning its lists each time: a request
// may offer tens of thousands of new records, and each admission and reference asks again.
// The lists only grow, so records are filed as they appear; a hit is checked against the list
// itself. A copy starts empty and files its own lists when first asked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "nevrane/retained/resources/resource_records.h"

namespace nevrane {

class admitted_lookup {
public:
    admitted_lookup() = default;
    admitted_lookup(const admitted_lookup&) {}
    admitted_lookup& operator=(const admitted_lookup&) {
        *this = admitted_lookup();
        return *this;
    }
    admitted_lookup(admitted_lookup&&) noexcept = default;
    admitted_lookup& operator=(admitted_lookup&&) noexcept = default;

    // Position of the first record with the identity, or -1.
    std::int32_t paint(const std::vector<paint_resource>& list, const std::string& id) {
        return paints_.find(list, id);
    }
    std::int32_t glyph(const std::vector<glyph_alpha_resource>& list, const std::string& id) {
        return glyphs_.find(list, id);
    }
    std::int32_t clip(const std::vector<clip_resource>& list, const std::string& id) { return clips_.find(list, id); }
    std::int32_t transform(const std::vector<transform_resource>& list, const std::string& id) {
        return transforms_.find(list, id);
    }
    std::int32_t image(const std::vector<image_resource>& list, const std::string& id, std::int32_t generation) {
        return images_.find(list, image_identity(id, generation),
                            [&](const image_resource& i) { return i.id == id && i.generation == generation; });
    }

    // The greatest generation of the id among the records, or 0 when none has the id.
    std::int32_t newest_image_generation(const std::vector<image_resource>& list, const std::string& id);

private:
    static std::string image_identity(const std::string& id, std::int32_t generation);

    // Lists this short are scanned: hashing their ids would cost more.
    static constexpr std::size_t scanned = 32;

    class positions {
    public:
        template <typename Record>
        std::int32_t find(const std::vector<Record>& list, const std::string& id) {
            return find(list, id, [&](const Record& r) { return r.id == id; });
        }

        template <typename Record, typename SameIdentity>
        std::int32_t find(const std::vector<Record>& list, const std::string& key, SameIdentity&& same) {
            if (list.size() >= scanned) {
                file(list);
                const auto it = first_.find(key);
                if (it == first_.end()) return -1;
                if (same(list[static_cast<std::size_t>(it->second)])) return it->second;
            }
            for (std::size_t p = 0; p < list.size(); ++p) {
                if (same(list[p])) return static_cast<std::int32_t>(p);
            }
            return -1;
        }

        template <typename Record>
        void file(const std::vector<Record>& list) {
            if (list.size() < filed_) *this = positions();
            for (; filed_ < list.size(); ++filed_) {
                const Record& r = list[filed_];
                first_.emplace(identity_of(r), static_cast<std::int32_t>(filed_));
                note(r);
            }
        }

        std::unordered_map<std::string, std::int32_t> first_;
        std::unordered_map<std::string, std::int32_t> newest_;  // images only: id -> greatest generation
        std::size_t filed_ = 0;

    private:
        template <typename Record>
        static std::string identity_of(const Record& r) {
            return r.id;
        }
        static std::string identity_of(const image_resource& i) { return image_identity(i.id, i.generation); }
        template <typename Record>
        void note(const Record&) {}
        void note(const image_resource& i) {
            auto [it, fresh] = newest_.emplace(i.id, i.generation);
            if (!fresh && i.generation > it->second) it->second = i.generation;
        }
    };

    positions paints_, images_, glyphs_, clips_, transforms_;
};

inline std::string admitted_lookup::image_identity(const std::string& id, std::int32_t generation) {
    // The generation's four bytes after the id: no id text can end the same way with another one.
    std::string identity = id;
    identity.append(reinterpret_cast<const char*>(&generation), sizeof generation);
    return identity;
}

inline std::int32_t admitted_lookup::newest_image_generation(const std::vector<image_resource>& list,
                                                             const std::string& id) {
    if (list.size() >= scanned) {
        images_.file(list);
        const auto it = images_.newest_.find(id);
        return it == images_.newest_.end() ? 0 : it->second;
    }
    std::int32_t newest = 0;
    for (const image_resource& image : list) {
        if (image.id == id && image.generation > newest) newest = image.generation;
    }
    return newest;
}

}  // namespace nevrane
