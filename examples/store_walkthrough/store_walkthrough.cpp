// store_walkthrough: the retained resource store step by step. Each step prints what it does and
// what the store answered, so running it is a tour of the API.
#include <nevrane/retained/store/retained_resource_store.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace nevrane;

void report(const char* step, const operation_outcome& outcome) {
    std::printf("%-44s accepted=%s revision=%d code=\"%s\"\n", step, outcome.accepted ? "true" : "false",
                outcome.revision, outcome.code.c_str());
}

// A command of the fragment's own owner; the sequence identifies it store-wide.
retained_command command(const std::string& owner, std::int32_t sequence, const std::string& kind) {
    retained_command c;
    c.owner = owner;
    c.sequence = sequence;
    c.kind = kind;
    return c;
}

// The fragment of owner "title": a rectangle in a paint, then an image, at `generation`.
retained_fragment title_fragment(std::int32_t generation, std::int32_t image_generation) {
    retained_fragment fragment;
    fragment.id = "title";
    fragment.generation = generation;
    fragment.layoutBounds = {10, 10, 200, 40};
    fragment.inkBounds = {8, 8, 204, 44};
    fragment.dependencySignature = {{"layout", "style", "text", "locale", "scale"}, "walkthrough"};
    fragment.source = "walkthrough";

    retained_command background = command("title", 1, "rect");
    background.paintId = "accent";
    retained_command logo = command("title", 2, "image");
    logo.resourceId = "logo";
    logo.resourceGeneration = image_generation;
    fragment.commands = {background, logo};
    return fragment;
}

// A ready 2 x 1 image: BGRA8 pixels spelled as hexadecimal digits.
image_resource logo_image(std::int32_t generation, const std::string& pixels_hex) {
    image_resource image;
    image.id = "logo";
    image.kind = "image";
    image.generation = generation;
    image.width = 2;
    image.height = 1;
    image.sizeBytes = 8;
    image.format = "bgra8-hex";
    image.colorSpace = "srgb";
    image.alphaMode = "straight";
    image.state = "ready";
    image.resident = true;
    image.contentIdentity = "logo-v" + std::to_string(generation);
    image.payload = pixels_hex;
    image.source = "walkthrough";
    return image;
}

}  // namespace

int main() {
    // A store belongs to one drawing surface.
    retained_resource_store store("main");
    std::printf("store for surface \"%s\" is %s at revision %d\n", store.surface().c_str(), store.state().c_str(),
                store.revision());

    // 1. Bind owner "title": its fragment plus the resources it names, in one delta.
    resource_delta first;
    first.surface = "main";
    first.paints = {paint_resource{"accent", 255, 128, 0, 255, 6, 1, 90}};
    first.images = {logo_image(1, "ff000080ff000080")};
    report("commit_binding title (paint + image)", store.commit_binding(title_fragment(1, 1), first, 0));
    std::printf("  owners=%d commands=%d paints=%d images=%d payload bytes=%d\n", store.owner_count(),
                store.command_count(), store.paint_count(), store.image_count(), store.payload_bytes());

    // 2. Update it: a newer fragment generation that shows a newer image generation. Every
    //    request names the revision it last saw.
    resource_delta second;
    second.surface = "main";
    second.images = {logo_image(2, "00ff00ff00ff00ff")};
    report("commit_update title (image generation 2)",
           store.commit_update(title_fragment(2, 2), second, store.revision()));
    std::printf("  command 2 now draws image row %d\n", store.owner_command_image_ref(store.find_owner("title"), 1));

    // 3. A refusal: the same update again, from a caller that still believes revision 1. The
    //    store answers why and changes nothing.
    report("commit_update with a stale revision", store.commit_update(title_fragment(3, 2), second, 1));

    // 4. Another refusal: a command naming a paint that no delta has offered.
    retained_fragment unknown_paint = title_fragment(3, 2);
    unknown_paint.commands[0].paintId = "missing";
    resource_delta nothing_new;
    nothing_new.surface = "main";
    report("commit_update naming an unknown paint", store.commit_update(unknown_paint, nothing_new, store.revision()));

    // The whole state in one line.
    std::printf("%s\n", store.diagnostics().c_str());
    return 0;
}
