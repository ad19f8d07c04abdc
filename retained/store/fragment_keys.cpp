#include "retained/resources/resource_keys.h"
#include "retained/store/fragment_rules.h"
#include "runtime/format_message.h"
#include "runtime/value_text.h"

namespace nevrane {

std::string fragment_key(const retained_fragment& f) {
    const auto& keys = f.dependencySignature.keys;
    return format_message(
        "fragment-v1|{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}|{13}|{14}|{15}|{16}|{17}|{18}",
        {length_prefixed(f.id), decimal_text(f.generation), decimal_text(f.tag), decimal_text(f.layoutBounds.x),
         decimal_text(f.layoutBounds.y), decimal_text(f.layoutBounds.width), decimal_text(f.layoutBounds.height),
         decimal_text(f.inkBounds.x), decimal_text(f.inkBounds.y), decimal_text(f.inkBounds.width),
         decimal_text(f.inkBounds.height), length_prefixed(keys[0]), length_prefixed(keys[1]),
         length_prefixed(keys[2]), length_prefixed(keys[3]), length_prefixed(keys[4]),
         length_prefixed(f.dependencySignature.source), length_prefixed(f.source),
         decimal_text(static_cast<std::int64_t>(f.commands.size()))});
}

std::string command_key(const retained_command& c) {
    const std::string head = format_message(
        "command-v1|{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}|{13}|{14}|{15}|{16}|{17}|{18}|{19}",
        {decimal_text(c.sequence), length_prefixed(c.owner), length_prefixed(c.kind), length_prefixed(c.text1),
         length_prefixed(c.text2), length_prefixed(c.resourceId), decimal_text(c.resourceGeneration),
         length_prefixed(c.paintId), length_prefixed(c.clipId), length_prefixed(c.transformId), decimal_text(c.int1),
         decimal_text(c.int2), decimal_text(c.int3), decimal_text(c.int4), length_prefixed(c.text3),
         length_prefixed(c.text4), length_prefixed(c.text5), length_prefixed(c.text6), length_prefixed(c.text7),
         length_prefixed(c.text8)});
    const std::string one = decimal_text(1);
    return format_message(
        "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}|{13}|{14}|{15}|{16}|{17}|{18}|{19}|{20}|{21}|{22}|{23}",
        {head,
         decimal_text(c.value1), decimal_text(c.value2), decimal_text(c.value3), decimal_text(c.value4),
         decimal_text(c.value5), decimal_text(c.value6), decimal_text(c.value7), decimal_text(c.value8),
         decimal_text(c.value9), decimal_text(c.value10), decimal_text(c.value11), decimal_text(c.value12),
         decimal_text(c.value13), decimal_text(c.value14), decimal_text(c.value15), decimal_text(c.value16),
         decimal_text(c.value17), decimal_text(c.value18), bool_text(c.flag), "end", one, one, one});
}

}  // namespace nevrane
