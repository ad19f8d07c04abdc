#pragma once
// The local file paths named by a text/uri-list, as drag sources hand them over.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nevrane {

// Each path as UTF-8, in list order. Lines are separated by CR LF (a bare LF is taken too);
// empty lines and comments (#) are skipped. Only file URIs of this machine are taken
// (file:///p, file://localhost/p or file://<host_name>/p) with their percent-escapes decoded;
// none when the list names nothing, names anything else, or a path decodes to a zero byte or
// to invalid UTF-8.
std::optional<std::vector<std::string>> local_paths_from_uri_list(std::string_view list, std::string_view host_name);

}  // namespace nevrane
