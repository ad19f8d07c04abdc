// Random sequences of store operations on small fragments and deltas: bindings, updates,
// preflights, prepared admissions, candidate batches, close and a fresh store. After every step:
// a rejected operation (and every preflight or preparation) left every getter and the
// diagnostics as they were; an accepted commit moved the revision by exactly one; the counts
// equal what the tables hold; every command the store accepted is found again at a slot of its
// owner. A twin store receives each accepted change as one-call commits and must end with the
// same tables, so a batch or a prepared commit writes exactly what single commits would.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "retained/store/tests/store_samples.h"
#include "nevrane/runtime/value_text.h"

namespace {

using namespace nevrane;

using fragment_list = std::vector<retained_fragment>;
using delta_list = std::vector<resource_delta>;

constexpr std::size_t max_steps = 48;
constexpr std::size_t max_kept = 6;

void require(bool condition, const char* what, const retained_resource_store& store) {
    if (condition) return;
    std::fprintf(stderr, "store promise broken: %s\n%s\n", what, store.diagnostics().c_str());
    std::abort();
}

// Small vocabularies, so that identities, references and sequences meet each other often.
template <typename T>
T pick(FuzzedDataProvider& input, std::initializer_list<T> values) {
    return *(values.begin() + input.ConsumeIntegralInRange<std::size_t>(0, values.size() - 1));
}

std::string pick_text(FuzzedDataProvider& input, std::initializer_list<const char*> words) {
    return pick<const char*>(input, words);
}

// One of a few ids of a kind: enough that batches keep bringing resources the store lacks.
std::string id_of(FuzzedDataProvider& input, const char* kind, int count) {
    return kind + decimal_text(input.ConsumeIntegralInRange<int>(0, count - 1));
}

std::string glyph_id(FuzzedDataProvider& input) { return "sha256:" + std::string(63, '0') + id_of(input, "", 6); }

// Mostly plain commands with consecutive sequences, so that bindings often succeed; stack
// kinds, foreign owners and scattered sequences now and then.
retained_command make_command(FuzzedDataProvider& input, const std::string& owner, std::int32_t sequence) {
    retained_command c;
    c.sequence =
        input.ConsumeIntegralInRange<int>(0, 7) == 0 ? input.ConsumeIntegralInRange<std::int32_t>(0, 100) : sequence;
    c.owner = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? owner + ".x" : owner;
    c.kind = pick_text(input, {"rect", "rect", "rect", "image", "glyphAlpha", "rect", "rect", "clipPop"});
    if (c.kind == "image") {
        c.resourceId = id_of(input, "i", 3);
        c.resourceGeneration = input.ConsumeIntegralInRange<std::int32_t>(1, 3);
    } else if (c.kind == "glyphAlpha") {
        c.resourceId = glyph_id(input);
        c.flag = input.ConsumeBool();
    }
    c.paintId = input.ConsumeBool() ? "" : id_of(input, "p", 32);
    c.clipId = input.ConsumeIntegralInRange<int>(0, 3) != 0 ? "" : id_of(input, "c", 8);
    c.transformId =
        input.ConsumeIntegralInRange<int>(0, 3) != 0 ? pick_text(input, {"", "identity"}) : id_of(input, "t", 8);
    c.value1 = input.ConsumeIntegralInRange<std::int32_t>(0, 3);
    return c;
}

retained_fragment make_fragment(FuzzedDataProvider& input) {
    retained_fragment f = samples::fragment(pick_text(input, {"a", "b", "c", "d", "e", "f", "g", ""}), 1, {});
    f.generation = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? 0 : input.ConsumeIntegralInRange<std::int32_t>(1, 3);
    if (input.ConsumeIntegralInRange<int>(0, 31) == 0) f.inkBounds.x = 11;  // no longer contains the layout
    const std::int32_t first = input.ConsumeIntegralInRange<std::int32_t>(0, 96);
    const int commands = input.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < commands; ++i) f.commands.push_back(make_command(input, f.id, first + i));
    return f;
}

paint_resource paint_named(const std::string& id) { return {id, 255, 128, 0, 255, 6, 1, 90}; }

// clang-format off
image_resource image_named(const std::string& id, std::int32_t generation, std::int32_t side) {
    return {id, "image", generation, side, 1, side * 4, "bgra8-hex", "srgb", "straight", "ready", true, "c-" + id,
            std::string(static_cast<std::size_t>(side) * 8, 'a'), "net"};
}
// clang-format on

glyph_alpha_resource glyph_named(const std::string& id, std::int32_t width) {
    return {id, width, 1, width, width, "a8-unorm-hex", std::string(static_cast<std::size_t>(width) * 2, 'f'), "font"};
}

clip_resource clip_named(const std::string& id) { return {id, -4, 10, 200, 80, 12}; }
transform_resource transform_named(const std::string& id) { return {id, 10, -20, 100, 150, 45000}; }

// A few records from the vocabularies, some of them variants that collide with the usual ones.
resource_delta make_delta(FuzzedDataProvider& input) {
    resource_delta d = samples::delta(input.ConsumeIntegralInRange<int>(0, 31) == 0 ? "Main" : "main");
    const int entries = input.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < entries; ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: {
                paint_resource paint = paint_named(id_of(input, "p", 32));
                paint.red = pick<std::int32_t>(input, {255, 255, 255, 7, 300});  // 300 fails validation
                d.paints.push_back(paint);
                break;
            }
            case 1: {
                image_resource image =
                    image_named(id_of(input, "i", 3), input.ConsumeIntegralInRange<std::int32_t>(1, 3),
                                input.ConsumeIntegralInRange<std::int32_t>(1, 2));
                if (input.ConsumeIntegralInRange<int>(0, 7) == 0) image.payload.pop_back();
                d.images.push_back(image);
                break;
            }
            case 2:
                d.glyphs.push_back(glyph_named(glyph_id(input), input.ConsumeIntegralInRange<std::int32_t>(1, 2)));
                break;
            case 3: {
                clip_resource clip = clip_named(id_of(input, "c", 8));
                clip.width = pick<std::int32_t>(input, {200, 200, 201});
                d.clips.push_back(clip);
                break;
            }
            default: {
                transform_resource transform = transform_named(id_of(input, "t", 8));
                transform.scaleY = pick<std::int32_t>(input, {150, 150, 151});
                d.transforms.push_back(transform);
                break;
            }
        }
    }
    return d;
}

// Usually adds the usual record for every resource the fragment names, so that its references
// resolve unless the store already holds a variant.
void supply_references(FuzzedDataProvider& input, const retained_fragment& f, resource_delta& d) {
    if (input.ConsumeIntegralInRange<int>(0, 3) == 0) return;
    for (const retained_command& c : f.commands) {
        if (!c.paintId.empty()) d.paints.push_back(paint_named(c.paintId));
        if (c.kind == "image") d.images.push_back(image_named(c.resourceId, c.resourceGeneration, 1));
        if (c.kind == "glyphAlpha" && !c.flag) d.glyphs.push_back(glyph_named(c.resourceId, 1));
        if (!c.clipId.empty()) d.clips.push_back(clip_named(c.clipId));
        if (!c.transformId.empty() && c.transformId != "identity")
            d.transforms.push_back(transform_named(c.transformId));
    }
}

// Only the usual records of what the fragment names.
resource_delta plain_delta_for(FuzzedDataProvider& input, const retained_fragment& f) {
    resource_delta d = samples::delta();
    supply_references(input, f, d);
    return d;
}

resource_delta make_delta_for(FuzzedDataProvider& input, const retained_fragment& f) {
    resource_delta d = make_delta(input);
    supply_references(input, f, d);
    return d;
}

// Every row of every table, as the getters read them.
std::string rows_snapshot(const retained_resource_store& s) {
    std::string text;
    auto add = [&text](std::int64_t v) {
        char digits[24];
        text.push_back('|');
        text.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
    };
    for (std::int32_t slot = 0; slot < s.command_count(); ++slot) {
        add(s.command_owner(slot));
        add(s.command_paint_ref(slot));
        add(s.command_image_ref(slot));
        add(s.command_glyph_ref(slot));
        add(s.command_clip_ref(slot));
        add(s.command_transform_ref(slot));
    }
    for (std::int32_t owner = 0; owner < s.owner_count(); ++owner) add(s.owner_generation(owner));
    for (std::int32_t r = 0; r < s.paint_count(); ++r) append_paint_key(text, s.paint_at_row(r));
    for (std::int32_t r = 0; r < s.image_count(); ++r) append_image_key(text, s.image_at_row(r));
    for (std::int32_t r = 0; r < s.glyph_alpha_count(); ++r) append_glyph_key(text, s.glyph_alpha_at_row(r));
    for (std::int32_t r = 0; r < s.clip_count(); ++r) append_clip_key(text, s.clip_at_row(r));
    for (std::int32_t r = 0; r < s.transform_count(); ++r) append_transform_key(text, s.transform_at_row(r));
    return text;
}

// What single commits must reproduce: everything but the revision, the admission count and the
// probe count, which a batch counts once or in its own context.
std::string table_snapshot(const retained_resource_store& s) {
    std::string text;
    for (const std::int32_t v : {s.owner_count(), s.command_count(), s.payload_bytes(), s.validation_count(),
                                 s.explicit_comparison_count(), s.payload_comparison_count(), s.index_node_count()}) {
        text += "|" + decimal_text(v);
    }
    return text + rows_snapshot(s);
}

// Every getter, every table row and the diagnostics line, in two parts: the tables part is what
// a twin fed single commits must hold as well, so one reading serves both comparisons.
struct store_picture {
    std::string counters;
    std::string tables;

    explicit store_picture(const retained_resource_store& s)
        : counters(samples::snapshot(s)), tables(table_snapshot(s)) {}
    bool operator==(const store_picture&) const = default;
};

// A command the store accepted, where the last full check found it.
struct stored_command {
    retained_command command;
    std::int32_t owner;
    std::int32_t slot;
};

struct kept_admission {
    std::shared_ptr<prepared_admission> object;
    retained_fragment fragment;
    resource_delta delta;
};

struct kept_batch {
    std::shared_ptr<prepared_candidate_batch> object;
    fragment_list fragments;
    delta_list deltas;
};

class session {
public:
    explicit session(FuzzedDataProvider& input) : input_(input), last_((renew(), *store_)) { check_tables(); }

    // The store is read in full once per step: the reading that ends one step is the "before" of
    // the next, since nothing touches the store in between. The table checks rerun where the
    // store changed; where it did not, the unchanged reading stands for them, and only the
    // lookups, which the reading does not cover, are asked again.
    void step() {
        const std::int32_t revision = store_->revision();
        const std::int32_t admissions = store_->admission_count();
        bool committed = false;
        bool closed_or_renewed = false;
        switch (input_.ConsumeIntegralInRange<int>(0, 13)) {
            case 0:
            case 1:
                committed = one_call(make_fragment(input_), true);
                break;
            case 2:
            case 3:
                committed = one_call(next_update(), false);
                break;
            case 4:
                preflight_only();
                break;
            case 5:
            case 6:
                prepare();
                break;
            case 7:
            case 8:
                committed = commit_kept_admission();
                break;
            case 9:
                prepare_batch();
                break;
            case 10:
            case 11:
                committed = commit_kept_batch();
                break;
            case 12: {
                if (input_.ConsumeIntegralInRange<int>(0, 3) != 0) break;
                const bool was_closed = store_->state() == "closed";
                require(store_->close() && twin_->close(), "close answers true", *store_);
                require(store_->revision() == revision + (was_closed ? 0 : 1), "close steps the revision once",
                        *store_);
                owners_.clear();
                closed_or_renewed = true;
                break;
            }
            default:
                // A closed or invalid store refuses everything: start again more readily.
                if (input_.ConsumeIntegralInRange<int>(0, store_->state() == "open" ? 7 : 1) == 0) {
                    renew();
                    closed_or_renewed = true;
                }
                break;
        }
        store_picture now(*store_);
        if (committed) {
            require(store_->revision() == revision + 1, "an accepted commit moves the revision by one", *store_);
            require(store_->admission_count() == admissions + 1, "an accepted commit counts once", *store_);
            require(now.tables == table_snapshot(*twin_), "single commits write the same tables", *store_);
        } else if (!closed_or_renewed) {
            require(now == last_, "a rejected or read-only operation changes nothing", *store_);
        }
        if (committed || closed_or_renewed) {
            check_tables();
        } else {
            check_lookups();
        }
        last_ = std::move(now);
    }

private:
    void renew() {
        const std::string surface = input_.ConsumeIntegralInRange<int>(0, 15) == 0 ? "" : "main";
        store_ = std::make_unique<retained_resource_store>(surface);
        twin_ = std::make_unique<retained_resource_store>(surface);
        owners_.clear();
    }

    std::int32_t expected_revision() {
        const std::int32_t current = store_->revision();
        return input_.ConsumeIntegralInRange<int>(0, 15) == 0 ? current - 1 : current;
    }

    // A bound owner's fragment with a newer generation and other references, or a new fragment.
    retained_fragment next_update() { return update_of(input_.ConsumeIntegralInRange<std::size_t>(0, 255)); }

    // The update of the n-th bound owner (counted around), or a new fragment now and then.
    retained_fragment update_of(std::size_t n) {
        if (owners_.empty() || input_.ConsumeIntegralInRange<int>(0, 15) == 0) return make_fragment(input_);
        auto it = owners_.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(n % owners_.size()));
        retained_fragment f = it->second;
        f.generation += pick<std::int32_t>(input_, {1, 1, 1, 2, 0});
        for (retained_command& c : f.commands) {
            if (!input_.ConsumeBool()) continue;
            c.paintId = input_.ConsumeIntegralInRange<int>(0, 3) == 0 ? "" : id_of(input_, "p", 32);
            c.value1 += 1;
            if (c.kind == "image") c.resourceGeneration = input_.ConsumeIntegralInRange<std::int32_t>(1, 3);
        }
        return f;
    }

    // Mirrors an accepted change on the twin with one-call commits and records the owner.
    void mirror(const retained_fragment& f, const resource_delta& d, bool binding) {
        const operation_outcome twin =
            binding ? twin_->commit_binding(f, d, twin_->revision()) : twin_->commit_update(f, d, twin_->revision());
        require(twin.accepted, "what the store accepted, single commits accept", *store_);
        owners_[f.id] = f;
    }

    bool one_call(const retained_fragment& f, bool binding) {
        const resource_delta d = make_delta_for(input_, f);
        const operation_result preflighted = store_->preflight(f, d, store_->revision(), binding);
        const operation_outcome outcome = binding ? store_->commit_binding(f, d, store_->revision())
                                                  : store_->commit_update(f, d, store_->revision());
        require(outcome.accepted == preflighted.accepted && outcome.code == preflighted.code,
                "a commit answers what its preflight found", *store_);
        if (outcome.accepted) mirror(f, d, binding);
        return outcome.accepted;
    }

    void preflight_only() {
        const retained_fragment f = input_.ConsumeBool() ? make_fragment(input_) : next_update();
        const resource_delta d = make_delta_for(input_, f);
        const bool binding = input_.ConsumeBool();
        const operation_outcome outcome = binding ? store_->preflight_binding(f, d, expected_revision())
                                                  : store_->preflight_update(f, d, expected_revision());
        require(outcome.revision == store_->revision(), "a preflight reports the unchanged revision", *store_);
    }

    void prepare() {
        const bool binding = input_.ConsumeBool();
        kept_admission kept{nullptr, binding ? make_fragment(input_) : next_update(), {}};
        kept.delta = make_delta_for(input_, kept.fragment);
        const std::int32_t revision = expected_revision();
        kept.object = binding ? store_->prepare_binding(kept.fragment, kept.delta, revision)
                              : store_->prepare_update(kept.fragment, kept.delta, revision);
        require(kept.object->binding() == binding && kept.object->revision() == revision && !kept.object->consumed(),
                "a new prepared admission", *store_);
        require(kept.object->inputs_match(kept.fragment, kept.delta), "prepared inputs match themselves", *store_);
        keep(admissions_, std::move(kept));
    }

    bool commit_kept_admission() {
        if (admissions_.empty()) return false;
        kept_admission& kept = pick_kept(admissions_);
        const auto& object = kept.object;
        retained_fragment f = kept.fragment;
        resource_delta d = kept.delta;
        const bool changed = input_.ConsumeIntegralInRange<int>(0, 5) == 0;
        if (changed) f.commands.back().value18 += 1;
        const bool binding = input_.ConsumeIntegralInRange<int>(0, 7) == 0 ? !object->binding() : object->binding();
        retained_resource_store& target = input_.ConsumeIntegralInRange<int>(0, 7) == 0 ? other_ : *store_;

        std::string expected = "ok";
        if (!object->belongs_to(target.token())) {
            expected = "retained resource prepared admission belongs to another store";
        } else if (object->consumed()) {
            expected = "retained resource prepared admission was already consumed";
        } else if (binding != object->binding()) {
            expected = "retained resource prepared admission kind does not match commit";
        } else if (!object->accepted()) {
            expected = object->code();
        } else if (object->revision() != target.revision()) {
            expected = "retained resource prepared admission is stale: expected " + decimal_text(object->revision()) +
                       ", current " + decimal_text(target.revision());
        } else if (changed) {
            expected = "retained resource prepared admission inputs were changed";
        }
        const bool was_consumed = object->consumed();
        const operation_outcome outcome = target.commit_prepared(object, f, d, binding);
        require(outcome.code == expected, "prepared commit checks in order", *store_);
        require(object->consumed() == (was_consumed || outcome.accepted), "consumed only by its commit", *store_);
        if (outcome.accepted) mirror(f, d, binding);
        return outcome.accepted;
    }

    void prepare_batch() {
        kept_batch kept;
        // Consecutive owners, so that an item repeats an owner only when the batch wraps around.
        const std::size_t first = input_.ConsumeIntegralInRange<std::size_t>(0, 255);
        const std::size_t items =
            input_.ConsumeIntegralInRange<std::size_t>(1, std::max<std::size_t>(owners_.size(), 1));
        const bool fresh = input_.ConsumeBool();
        for (std::size_t i = 0; i < items; ++i) {
            kept.fragments.push_back(update_of(first + i));
            // A paint no item has offered before, so that several items stage new rows of one kind.
            if (fresh) {
                kept.fragments.back().commands.front().paintId =
                    "fresh-" + decimal_text(store_->revision()) + "-" + decimal_text(static_cast<std::int64_t>(i));
            }
            kept.deltas.push_back(input_.ConsumeBool() ? make_delta_for(input_, kept.fragments.back())
                                                       : plain_delta_for(input_, kept.fragments.back()));
        }
        if (input_.ConsumeIntegralInRange<int>(0, 15) == 0) kept.deltas.pop_back();
        const std::int32_t revision = expected_revision();
        kept.object = store_->prepare_candidate_batch(kept.fragments, kept.deltas, revision);
        const auto& batch = *kept.object;
        require(batch.revision() == revision && !batch.consumed(), "a new batch", *store_);
        require(batch.accepted() == (batch.code() == "ok"), "a batch is accepted exactly when its code is ok", *store_);
        require(!batch.accepted() || batch.item_count() == static_cast<std::int32_t>(kept.fragments.size()),
                "an accepted batch holds every item", *store_);
        require(batch.first_further_counter() == 0 && batch.second_further_counter() == 0, "further counters", *store_);
        keep(batches_, std::move(kept));
    }

    bool commit_kept_batch() {
        if (batches_.empty()) return false;
        kept_batch& kept = pick_kept(batches_);
        const auto& batch = kept.object;
        fragment_list f = kept.fragments;
        delta_list d = kept.deltas;
        const bool changed = f.size() > 1 && input_.ConsumeIntegralInRange<int>(0, 5) == 0;
        if (changed) std::swap(f.front(), f.back());
        retained_resource_store& target = input_.ConsumeIntegralInRange<int>(0, 7) == 0 ? other_ : *store_;

        std::string expected = "ok";
        if (!batch->belongs_to(target.token())) {
            expected = "retained resource prepared candidate batch belongs to another store";
        } else if (batch->consumed()) {
            expected = "retained resource prepared candidate batch was already consumed";
        } else if (!batch->accepted()) {
            expected = batch->code();
        } else if (batch->revision() != target.revision()) {
            expected = "retained resource prepared candidate batch is stale: expected " +
                       decimal_text(batch->revision()) + ", current " + decimal_text(target.revision());
        } else if (changed) {
            expected = "retained resource prepared candidate batch inputs were changed or reordered";
        }
        const operation_outcome outcome = target.commit_prepared_candidate_batch(batch, f, d);
        require(outcome.code == expected, "batch commit checks in order", *store_);
        if (!outcome.accepted) return false;
        require(batch->consumed(), "a committed batch is consumed", *store_);
        require(outcome.validations == batch->validations(), "the batch's sums are what it applied", *store_);
        for (std::size_t i = 0; i < f.size(); ++i) mirror(f[i], d[i], false);
        return true;
    }

    // The newest one half the time: it is the one most likely still current.
    template <typename Kept>
    Kept& pick_kept(std::vector<Kept>& list) {
        if (input_.ConsumeBool()) return list.back();
        return list[input_.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)];
    }

    template <typename Kept>
    void keep(std::vector<Kept>& list, Kept kept) {
        if (list.size() == max_kept) list.erase(list.begin());
        list.push_back(std::move(kept));
    }

    // Counts against the tables, and every accepted command at a slot of its owner.
    void check_tables() {
        const retained_resource_store& s = *store_;
        require(s.entry_count() ==
                    s.paint_count() + s.image_count() + s.glyph_alpha_count() + s.clip_count() + s.transform_count(),
                "entries are the table rows", s);
        std::int64_t payload = 0;
        std::set<std::string> image_ids;
        for (std::int32_t r = 0; r < s.image_count(); ++r) {
            payload += s.image_at_row(r).sizeBytes;
            image_ids.insert(s.image_at_row(r).id);
        }
        for (std::int32_t r = 0; r < s.glyph_alpha_count(); ++r) payload += s.glyph_alpha_at_row(r).sizeBytes;
        require(payload == s.payload_bytes(), "payload is what the image and glyph rows hold", s);
        require(s.owner_count() == static_cast<std::int32_t>(owners_.size()), "one owner row per bound owner", s);

        std::int32_t commands = 0;
        std::set<std::int32_t> slots;
        stored_.clear();
        for (const auto& [id, fragment] : owners_) {
            const std::int32_t owner = s.find_owner(id);
            require(owner >= 0 && s.owner_generation(owner) == fragment.generation, "owners are found", s);
            for (const retained_command& c : fragment.commands) {
                const std::int32_t slot = s.find_command_slot(c);
                require(slot >= 0, "every stored command is found again", s);
                require(s.command_owner(slot) == owner && s.command_owner_slot(c) == owner,
                        "a found command belongs to its owner", s);
                slots.insert(slot);
                stored_.push_back({c, owner, slot});
                require(s.command_paint_ref(slot) < s.paint_count() && s.command_image_ref(slot) < s.image_count() &&
                            s.command_glyph_ref(slot) < s.glyph_alpha_count() &&
                            s.command_clip_ref(slot) < s.clip_count() &&
                            s.command_transform_ref(slot) < s.transform_count(),
                        "references name stored rows", s);
                if (!c.paintId.empty()) require(s.paint_at_row(s.command_paint_ref(slot)).id == c.paintId, "paint", s);
            }
            commands += static_cast<std::int32_t>(fragment.commands.size());
        }
        require(s.command_count() == commands && static_cast<std::int32_t>(slots.size()) == commands,
                "the command table holds exactly the accepted commands", s);
        require(s.command_owner(commands) == -1 && s.command_owner(-1) == -1, "slots end at the command count", s);
        // Paints, glyphs, clips, transforms: one key each; images: one per generation and one per id.
        const std::int32_t nodes = s.paint_count() + s.glyph_alpha_count() + s.clip_count() + s.transform_count() +
                                   s.image_count() + static_cast<std::int32_t>(image_ids.size()) + s.owner_count() +
                                   commands;
        require(s.index_node_count() == nodes, "index nodes are the keys the tables need", s);
    }

    // Every accepted command is still found at the slot of its owner the last full check saw.
    void check_lookups() const {
        const retained_resource_store& s = *store_;
        for (const auto& [id, fragment] : owners_) {
            const std::int32_t owner = s.find_owner(id);
            require(owner >= 0 && s.owner_generation(owner) == fragment.generation, "owners are found", s);
        }
        for (const stored_command& stored : stored_) {
            require(s.find_command_slot(stored.command) == stored.slot, "every stored command is found again", s);
            require(s.command_owner_slot(stored.command) == stored.owner, "a found command belongs to its owner", s);
        }
    }

    FuzzedDataProvider& input_;
    std::unique_ptr<retained_resource_store> store_;
    std::unique_ptr<retained_resource_store> twin_;
    retained_resource_store other_{"main"};  // the same surface, another instance
    std::map<std::string, retained_fragment> owners_;
    store_picture last_;
    std::vector<stored_command> stored_;
    std::vector<kept_admission> admissions_;
    std::vector<kept_batch> batches_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    session s(input);
    for (std::size_t step = 0; step < max_steps && input.remaining_bytes() > 0; ++step) s.step();
    return 0;
}
