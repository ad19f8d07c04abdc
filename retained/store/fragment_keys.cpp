// The fragment-v1 and command-v1 keys, written field by field: every command's key is built
// when it is stored and again by every check of prepared inputs.
#include "retained/resources/key_text.h"
#include "nevrane/retained/store/fragment_rules.h"

namespace nevrane {

// Covers the commands by their count alone: two fragments that differ only inside a command get
// the same key here, and telling them apart takes the command keys as well.
std::string fragment_key(const retained_fragment& f) {
    std::string key;
    // The reservation is only a hint. The dependency keys are not counted in it, and a longer key
    // simply grows the string.
    key.reserve(128 + f.id.size() + f.source.size() + f.dependencySignature.source.size());
    key_text k(key);
    k.raw("fragment-v1").then_prefixed(f.id).then_number(f.generation).then_number(f.tag);
    for (const rect& r : {f.layoutBounds, f.inkBounds}) {
        k.then_number(r.x).then_number(r.y).then_number(r.width).then_number(r.height);
    }
    for (const std::string& dependency : f.dependencySignature.keys) k.then_prefixed(dependency);
    k.then_prefixed(f.dependencySignature.source).then_prefixed(f.source);
    k.then_number(static_cast<std::int64_t>(f.commands.size()));
    return key;
}

// Appends without clearing, so text already in the buffer stays in front. Field order is part of
// the key: moving, adding or dropping a field changes the key of an unchanged command, and a new
// command field goes unnoticed by key comparisons until it is written here.
void append_command_key(std::string& key, const retained_command& c) {
    key_text k(key);
    k.raw("command-v1").then_number(c.sequence);
    for (const std::string* text : {&c.owner, &c.kind, &c.text1, &c.text2, &c.resourceId}) k.then_prefixed(*text);
    k.then_number(c.resourceGeneration);
    for (const std::string* text : {&c.paintId, &c.clipId, &c.transformId}) k.then_prefixed(*text);
    for (const std::int32_t n : {c.int1, c.int2, c.int3, c.int4}) k.then_number(n);
    for (const std::string* text : {&c.text3, &c.text4, &c.text5, &c.text6, &c.text7, &c.text8}) k.then_prefixed(*text);
    for (const std::int32_t n :
         {c.value1, c.value2, c.value3, c.value4, c.value5, c.value6, c.value7, c.value8, c.value9, c.value10,
          c.value11, c.value12, c.value13, c.value14, c.value15, c.value16, c.value17, c.value18}) {
        k.then_number(n);
    }
    // The closing text is the same for every command, so it never tells two keys apart.
    k.raw("|").flag(c.flag).raw("|end|1|1|1");
}

// Reserves for the fourteen texts plus 160 characters for numbers and separators, to spare
// regrowth in the usual case.
std::string command_key(const retained_command& c) {
    std::string key;
    key.reserve(160 + c.owner.size() + c.kind.size() + c.text1.size() + c.text2.size() + c.resourceId.size() +
                c.paintId.size() + c.clipId.size() + c.transformId.size() + c.text3.size() + c.text4.size() +
                c.text5.size() + c.text6.size() + c.text7.size() + c.text8.size());
    append_command_key(key, c);
    return key;
}

}  // namespace nevrane
