/*
 * Keeps the outcome of a preflight in reduced form and turns it back into a full operation result
 * when the same inputs are presented again. The constructor copies the result's counters, code and
 * references, but reduces the fragment and the delta to canonical keys instead of keeping their
 * records. inputs_match compares presented inputs with those keys, and rebuild_result then takes
 * the records from the presented inputs, so it relies on inputs_match having answered true for
 * them. Token, revision, kind and the consumed mark are only reported here; acting on them is left
 * to the caller.
 */
#include "nevrane/retained/store/prepared_admission.h"

#include <algorithm>
#include <utility>

#include "retained/store/input_keys.h"

namespace nevrane {
namespace {

// Keys of the records a result admitted. They are copies of delta records in delta order, so
// each one takes the key already computed for its delta record instead of building it again.
template <typename Record>
key_list admitted_keys(const std::vector<Record>& admitted, const std::vector<Record>& offered,
                       const key_list& offered_keys) {
    // The index i only moves forward across both loops, so the pairing is one linear walk. With A,
    // B, C offered and A, C admitted, it takes key 0, steps over B and takes key 2.
    key_list keys;
    std::size_t i = 0;
    for (const Record& record : admitted) {
        while (i < offered.size() && !(offered[i] == record)) ++i;
        // Once i has reached the end, this record and each later one get a key built from the
        // record itself, so the list still has one key per admitted record, in order.
        if (i < offered.size()) {
            // Stepping past the used record makes a second, equal admitted record pair with a
            // later offered one instead of the same one.
            keys.push_back(offered_keys[i++]);
        } else {
            keys.push_written([&record](std::string& out) { append_canonical_key(out, record); });
        }
    }
    return keys;
}

// Appends the delta's records whose keys follow the admitted keys in order. The delta's keys are
// the kept ones: the caller has shown with inputs_match that the delta still has them.
template <typename Record>
void take_admitted(std::vector<Record>& into, const std::vector<Record>& offered, const key_list& offered_keys,
                   const key_list& admitted) {
    // j is the admitted key being waited for and advances only on a match. With offered keys a, b,
    // a and the single admitted key a, the first record is taken and the loop ends, so the repeat
    // is not added.
    std::size_t j = 0;
    for (std::size_t i = 0; i < offered.size() && j < admitted.size(); ++i) {
        // The bounds test keeps the read inside the kept keys; a record beyond them has its key
        // built on the spot.
        const bool same =
            i < offered_keys.size() ? offered_keys[i] == admitted[j] : canonical_key(offered[i]) == admitted[j];
        if (!same) continue;
        into.push_back(offered[i]);
        ++j;
    }
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// each delta key list must be declared before the admitted key list that reads it.
prepared_admission::prepared_admission(store_token_handle token, const operation_result& result,
                                       const retained_fragment& fragment, const resource_delta& delta,
                                       std::int32_t expected_revision, bool binding)
    : token_(std::move(token)),
      revision_(expected_revision),
      binding_(binding),
      accepted_(result.accepted),
      code_(result.code),
      validations_(result.validations),
      explicit_comparisons_(result.explicit_comparisons),
      payload_comparisons_(result.payload_comparisons),
      index_probes_(result.index_probes),
      first_sequence_(result.binding.first_sequence),
      last_sequence_(result.binding.last_sequence),
      fragment_key_text_(fragment_key(fragment)),
      command_keys_(canonical_keys(fragment.commands)),
      delta_paint_keys_(canonical_keys(delta.paints)),
      delta_image_keys_(canonical_keys(delta.images)),
      delta_glyph_keys_(canonical_keys(delta.glyphs)),
      delta_clip_keys_(canonical_keys(delta.clips)),
      delta_transform_keys_(canonical_keys(delta.transforms)),
      admitted_paint_keys_(admitted_keys(result.paints, delta.paints, delta_paint_keys_)),
      admitted_image_keys_(admitted_keys(result.images, delta.images, delta_image_keys_)),
      admitted_glyph_keys_(admitted_keys(result.glyphs, delta.glyphs, delta_glyph_keys_)),
      admitted_clip_keys_(admitted_keys(result.clips, delta.clips, delta_clip_keys_)),
      admitted_transform_keys_(admitted_keys(result.transforms, delta.transforms, delta_transform_keys_)),
      paint_refs_(result.binding.paint_refs),
      image_refs_(result.binding.image_refs),
      glyph_refs_(result.binding.glyph_refs),
      clip_refs_(result.binding.clip_refs),
      transform_refs_(result.binding.transform_refs) {}

prepared_admission::~prepared_admission() = default;

bool prepared_admission::accepted() const { return accepted_; }
std::int32_t prepared_admission::revision() const { return revision_; }
std::int32_t prepared_admission::validations() const { return validations_; }
std::int32_t prepared_admission::explicit_comparisons() const { return explicit_comparisons_; }
std::int32_t prepared_admission::payload_comparisons() const { return payload_comparisons_; }
std::int32_t prepared_admission::index_probes() const { return index_probes_; }
std::string prepared_admission::code() const { return code_; }
bool prepared_admission::consumed() const { return consumed_; }
// Compares the addresses of the tokens. The kept handle holds its token alive, so no later store
// can get a token at the same address while this object exists.
bool prepared_admission::belongs_to(const store_token_handle& token) const { return token.get() == token_.get(); }
bool prepared_admission::binding() const { return binding_; }
void prepared_admission::mark_consumed() { consumed_ = true; }

bool prepared_admission::inputs_match(const retained_fragment& fragment, const resource_delta& delta) const {
    if (fragment_key(fragment) != fragment_key_text_) return false;
    // Differing counts are caught here before any record's key is built.
    if (fragment.commands.size() != command_keys_.size() || delta.paints.size() != delta_paint_keys_.size() ||
        delta.images.size() != delta_image_keys_.size() || delta.glyphs.size() != delta_glyph_keys_.size() ||
        delta.clips.size() != delta_clip_keys_.size() || delta.transforms.size() != delta_transform_keys_.size()) {
        return false;
    }
    // Keys are compared position by position, so the same records in another order do not match.
    return canonical_keys_match(command_keys_, fragment.commands) &&
           canonical_keys_match(delta_paint_keys_, delta.paints) &&
           canonical_keys_match(delta_image_keys_, delta.images) &&
           canonical_keys_match(delta_glyph_keys_, delta.glyphs) &&
           canonical_keys_match(delta_clip_keys_, delta.clips) &&
           canonical_keys_match(delta_transform_keys_, delta.transforms);
}

operation_result prepared_admission::rebuild_result(const retained_fragment& fragment,
                                                    const resource_delta& delta) const {
    operation_result result;
    result.binding.owner = fragment.id;
    result.binding.generation = fragment.generation;
    result.accepted = accepted_;
    result.code = code_;
    result.validations = validations_;
    result.explicit_comparisons = explicit_comparisons_;
    result.payload_comparisons = payload_comparisons_;
    result.index_probes = index_probes_;
    result.binding.first_sequence = first_sequence_;
    result.binding.last_sequence = last_sequence_;

    take_admitted(result.paints, delta.paints, delta_paint_keys_, admitted_paint_keys_);
    take_admitted(result.images, delta.images, delta_image_keys_, admitted_image_keys_);
    take_admitted(result.glyphs, delta.glyphs, delta_glyph_keys_, admitted_glyph_keys_);
    take_admitted(result.clips, delta.clips, delta_clip_keys_, admitted_clip_keys_);
    take_admitted(result.transforms, delta.transforms, delta_transform_keys_, admitted_transform_keys_);

    owner_binding& b = result.binding;
    // The kept references cover the commands the preflight resolved: all of them when accepted.
    const std::size_t resolved = std::min(fragment.commands.size(), paint_refs_.size());
    // A preflight that stopped after resolving 2 of 5 commands gives back 2 commands and 2 entries
    // in each reference list, keeping the lists parallel.
    b.commands.assign(fragment.commands.begin(), fragment.commands.begin() + static_cast<std::ptrdiff_t>(resolved));
    // The length was measured on the paint references alone, so the other four lists must hold at
    // least as many entries.
    b.paint_refs.assign(paint_refs_.begin(), paint_refs_.begin() + static_cast<std::ptrdiff_t>(resolved));
    b.image_refs.assign(image_refs_.begin(), image_refs_.begin() + static_cast<std::ptrdiff_t>(resolved));
    b.glyph_refs.assign(glyph_refs_.begin(), glyph_refs_.begin() + static_cast<std::ptrdiff_t>(resolved));
    b.clip_refs.assign(clip_refs_.begin(), clip_refs_.begin() + static_cast<std::ptrdiff_t>(resolved));
    b.transform_refs.assign(transform_refs_.begin(), transform_refs_.begin() + static_cast<std::ptrdiff_t>(resolved));
    return result;
}

}  // namespace nevrane
