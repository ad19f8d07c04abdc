// The clipboard: one entry, its owner and format, and delayed rendering that the owner must
// materialize before anyone can read it. The host's permission answer comes with each request.
#include "nevrane/host/native_ui_host_provider.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

// The match is exact, byte for byte, so "text/plain" without its charset and "IMAGE/RGBA8" in
// capitals are both unsupported.
bool native_ui_host_provider::is_supported_clipboard_format(const std::string& format) const {
    return format == "text/plain;charset=utf-8" || format == "image/rgba8" || format == "application/ovra-value-v1";
}

bool native_ui_host_provider::clipboard_set(const std::string& owner, const std::string& format,
                                            const std::string& data, bool delayed, bool permitted, std::int32_t thread,
                                            std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "clipboard")) return false;
    // These checks come before the first assignment, so a refused call leaves the previous entry
    // as it was. The delayed-clipboard capability is asked for only when delayed is true.
    if (!permitted || owner.empty() || !is_supported_clipboard_format(format) ||
        (delayed && !has_capability("delayed-clipboard"))) {
        return reject("clipboard-set", "permission-format-owner-or-delayed-capability");
    }
    // The new entry replaces the old one whole. With delayed set, data is stored as well, but
    // clipboard_read refuses the entry until clipboard_materialize clears the flag.
    clipboardOwner = owner;
    clipboardFormat = format;
    clipboardData = data;
    clipboardDelayed = delayed;
    record_host_event("clipboard", owner, "ownership",
                      format_message("format={0}; delayed={1}", {format, bool_text(delayed)}), timestamp, correlation,
                      2);
    return true;
}

bool native_ui_host_provider::clipboard_materialize(const std::string& owner, const std::string& data, bool permitted,
                                                    std::int32_t thread, std::int32_t timestamp,
                                                    std::int32_t correlation) {
    if (!guard(thread, "clipboard")) return false;
    // The caller must name the owner that clipboard_set recorded, and a promise is fulfilled once:
    // success clears clipboardDelayed, so a second call for the same entry is refused.
    if (!permitted || owner != clipboardOwner || !clipboardDelayed) {
        return reject("clipboard-materialize", "permission-owner-or-not-delayed");
    }
    // The format stays the one promised in clipboard_set, which is why the event reports
    // clipboardFormat.
    clipboardData = data;
    clipboardDelayed = false;
    record_host_event("clipboard", owner, "materialized", clipboardFormat, timestamp, correlation, 2);
    return true;
}

std::string native_ui_host_provider::clipboard_read(const std::string& format, bool permitted, std::int32_t thread,
                                                    std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "clipboard")) return std::string();
    // A promised entry is refused rather than read as empty, so the reader can tell the two apart.
    if (!permitted || format != clipboardFormat || clipboardDelayed) {
        // The result of reject is dropped because this method answers text. An accepted read can
        // also return an empty string, since clipboard_set takes empty data, so the text alone
        // does not show a refusal.
        reject("clipboard-read", "permission-format-or-delayed-data");
        return std::string();
    }
    record_host_event("clipboard", clipboardOwner, "read", format, timestamp, correlation, 1);
    return clipboardData;
}

}  // namespace nevrane
