/*
 * Checks a fragment on its own, without looking at any store, and answers with the first problem
 * found as text, or an empty string when there is none. validate_fragment runs from cheap identity
 * checks through geometry and signature to the walk over the commands. The order matters, because
 * later checks rely on bounds that earlier ones have established.
 */
#include "nevrane/retained/resources/text_checks.h"
#include "nevrane/retained/store/fragment_rules.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {
namespace {

// Shared edges count as contained. An outer {8, 8, 104, 24} holds an inner {10, 10, 100, 20}:
// right edges 112 and 110, bottom edges 32 and 30.
bool contains(const rect& outer, const rect& inner) {
    // Both rectangles passed the geometry bound, so every sum stays within about two million.
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

bool signature_complete(const dependency_signature& signature) {
    for (const std::string& key : signature.keys) {
        if (key.empty()) return false;
    }
    return !signature.source.empty();
}

std::string check_commands(const retained_fragment& f) {
    // The dot keeps similar names apart: for fragment "a", owner "a.x" passes while "ab" is
    // foreign.
    const std::string owned_prefix = format_message("{0}.", {f.id});
    std::int32_t transform_depth = 0;
    std::int32_t clip_depth = 0;
    for (const retained_command& command : f.commands) {
        if (command.owner != f.id && !has_prefix(command.owner, owned_prefix)) {
            return format_message("fragment {0} contains foreign command owner {1}", {f.id, command.owner});
        }
        // The two stacks are counted separately, so transform and clip pairs may interleave
        // without being nested in each other.
        if (command.kind == "transformPush") ++transform_depth;
        if (command.kind == "transformPop") --transform_depth;
        if (command.kind == "clipPush") ++clip_depth;
        if (command.kind == "clipPop") --clip_depth;
        // Tested after each command, since a pop followed by a push would end at zero and look
        // balanced. A depth moves by at most one per command and the walk stops here, so comparing
        // with -1 catches every underflow.
        if (transform_depth == -1 || clip_depth == -1) {
            return format_message("fragment {0} contains an underflowing local stack", {f.id});
        }
    }
    if (transform_depth != 0 || clip_depth != 0) {
        return format_message("fragment {0} must balance transform and clip state locally", {f.id});
    }
    return {};
}

}  // namespace

std::string validate_fragment(const retained_fragment& f) {
    if (f.id.empty() || f.id.size() > 128 || f.source.empty() || f.generation < 1) {
        return "retained owner fragment requires bounded identity, positive generation, and source";
    }
    // Both rectangles must pass this bound before contains adds their positions and sizes.
    std::string message =
        bounded_geometry_message(f.layoutBounds, format_message("fragment {0} layout bounds", {f.id}));
    if (!message.empty()) return message;
    message = bounded_geometry_message(f.inkBounds, format_message("fragment {0} ink bounds", {f.id}));
    if (!message.empty()) return message;
    // Rejects zero sizes as well as negative ones, so an owner that draws nothing still needs ink
    // bounds of at least 1 by 1.
    if (f.layoutBounds.width < 1 || f.layoutBounds.height < 1 || f.inkBounds.width < 1 || f.inkBounds.height < 1) {
        return format_message("fragment {0} requires positive layout and ink bounds", {f.id});
    }
    if (!contains(f.inkBounds, f.layoutBounds)) {
        return format_message("fragment {0} ink bounds must contain its layout bounds", {f.id});
    }
    if (!signature_complete(f.dependencySignature)) {
        return format_message(
            "fragment {0}: {1}",
            {f.id, "retained fragment dependency signature requires five nonempty keys and a source"});
    }
    // Both ends are inclusive: 4096 commands pass and 4097 do not. This also caps the walk in
    // check_commands.
    if (f.commands.empty() || f.commands.size() > 4096) {
        return format_message("fragment {0} requires 1..4096 commands", {f.id});
    }
    return check_commands(f);
}

}  // namespace nevrane
