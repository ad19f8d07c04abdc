/*
 * Runs the target side of XDND drags, with one record in drags_ per target window. An enter
 * message creates the record, position messages are answered from it, and a drop marks it as
 * fetching and asks the source for its list. The SelectionNotify that follows removes the record,
 * then either refuses the drop or passes the parsed paths to deliver_, whose receiver must call
 * finish. The owner has to feed events to handle and call expire from time to time, or a silent
 * source would leave its drop open.
 */
#include "canvas/platform/x11/input/x11_drop_target.h"

#include "canvas/platform/x11/input/uri_list.h"
#include "canvas/platform/x11/x11_connection.h"
#include "canvas/platform/x11/x11_foreign_requests.h"
#include "nevrane/runtime/unicode_text.h"

#include <X11/Xatom.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace nevrane {

namespace {

// The protocol version enable() announces on the window.
constexpr long kVersion = 5;
// Sources announcing more types than fit in a message list them in a property; more than this
// many are not looked at.
constexpr long kMaxTypes = 1024;

}  // namespace

x11_drop_target::x11_drop_target(Display* display, deliver_fn deliver)
    : display_(display), deliver_(std::move(deliver)) {
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    aware_ = atom("XdndAware");
    enter_ = atom("XdndEnter");
    position_ = atom("XdndPosition");
    status_ = atom("XdndStatus");
    leave_ = atom("XdndLeave");
    drop_ = atom("XdndDrop");
    finished_ = atom("XdndFinished");
    selection_ = atom("XdndSelection");
    type_list_ = atom("XdndTypeList");
    action_copy_ = atom("XdndActionCopy");
    uri_list_ = atom("text/uri-list");
    // The property on our own window in which the source is asked to leave the list.
    property_ = atom("NEVRANE_DROPPED_URIS");
    incr_ = atom("INCR");
    // The spare zeroed byte keeps the name terminated even if gethostname cuts it. On failure
    // host_name_ stays empty, and URIs naming a host other than localhost are refused.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) host_name_ = host;
}

void x11_drop_target::enable(Window window) {
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits.
    const long version = kVersion;
    XChangeProperty(display_, window, aware_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

void x11_drop_target::forget(Window window) {
    // Goes first, while the record still names the source that must hear the refusal; the erase
    // then drops a drag that was not fetching.
    abandon_fetch(window);
    drags_.erase(window);
}

void x11_drop_target::expire(std::chrono::steady_clock::time_point now) {
    for (auto found = drags_.begin(); found != drags_.end();) {
        if (found->second.fetching && now - found->second.fetch_started > kFetchPatience) {
            const Window target = found->first;
            const Window source = found->second.source;
            // Target and source are copied beforehand, since the erase destroys the record they
            // come from.
            found = drags_.erase(found);
            finish(target, source, false);
        } else {
            ++found;
        }
    }
}

void x11_drop_target::abandon_fetch(Window target) {
    const auto found = drags_.find(target);
    if (found == drags_.end() || !found->second.fetching) return;
    const Window source = found->second.source;
    drags_.erase(found);
    finish(target, source, false);
}

bool x11_drop_target::handle(const XEvent& event) {
    if (event.type == SelectionNotify) {
        if (event.xselection.selection != selection_) return false;
        // Any client can send this event: only the answer to what the drop asked for counts.
        const bool answer = event.xselection.target == uri_list_ &&
                            (event.xselection.property == property_ || event.xselection.property == None);
        if (answer) data_arrived(event.xselection);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) return false;
    const XClientMessageEvent& message = event.xclient;
    const Window target = message.window;
    if (message.message_type == enter_) {
        enter(target, message);
    } else if (message.message_type == position_) {
        position(target, message);
    } else if (message.message_type == leave_) {
        const auto found = drags_.find(target);
        // A record being fetched outlives a leave message, because data_arrived needs it to match
        // the answer to its source.
        if (found != drags_.end() && !found->second.fetching) drags_.erase(found);
    } else if (message.message_type == drop_) {
        drop(target, message);
    } else {
        return false;
    }
    return true;
}

void x11_drop_target::enter(Window target, const XClientMessageEvent& message) {
    abandon_fetch(target);
    drag entered;
    entered.source = static_cast<Window>(message.data.l[0]);
    // Bit 0 says the source has more than three types and lists them in a property; otherwise
    // items 2 to 4 of the message hold them.
    const bool listed_in_property = (message.data.l[1] & 1) != 0;
    if (!listed_in_property) {
        for (int i = 2; i <= 4; ++i) {
            entered.offers_uri_list = entered.offers_uri_list || static_cast<Atom>(message.data.l[i]) == uri_list_;
        }
    } else {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        x11_foreign_requests foreign(display_);
        if (XGetWindowProperty(display_, entered.source, type_list_, 0, kMaxTypes, False, XA_ATOM, &type, &format,
                               &count, &remaining, &data) == Success &&
            type == XA_ATOM && format == 32 && data != nullptr) {
            // Format 32 data comes back from Xlib as longs, so it is not read as 32-bit integers.
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            entered.offers_uri_list = std::find(atoms, atoms + count, uri_list_) != atoms + count;
        }
        if (data != nullptr) XFree(data);
    }
    drags_[target] = entered;
}

void x11_drop_target::position(Window target, const XClientMessageEvent& message) {
    const auto source = static_cast<Window>(message.data.l[0]);
    const auto found = drags_.find(target);
    // The source must be the one that entered: a position message from another window is answered
    // with a refusal.
    const bool accept = found != drags_.end() && found->second.source == source && found->second.offers_uri_list;
    // An empty rectangle: the source asks again at every move.
    send(source, status_,
         {static_cast<long>(target), accept ? 1 : 0, 0, 0, accept ? static_cast<long>(action_copy_) : 0});
}

void x11_drop_target::drop(Window target, const XClientMessageEvent& message) {
    const auto source = static_cast<Window>(message.data.l[0]);
    // A drop while the last one still waits for its list: the last one is over, refused, and
    // this one, whose drag never entered, is refused too.
    abandon_fetch(target);
    const auto found = drags_.find(target);
    if (found == drags_.end() || found->second.source != source || !found->second.offers_uri_list) {
        if (found != drags_.end()) drags_.erase(found);
        finish(target, source, false);
        return;
    }
    found->second.fetching = true;
    found->second.fetch_started = std::chrono::steady_clock::now();
    // Clears leftovers first, so that an old list cannot be read as the answer to this request.
    // The conversion carries the drop message's own timestamp.
    XDeleteProperty(display_, target, property_);
    XConvertSelection(display_, selection_, uri_list_, property_, target, static_cast<Time>(message.data.l[2]));
    XFlush(display_);
}

void x11_drop_target::data_arrived(const XSelectionEvent& event) {
    const Window target = event.requestor;
    const auto found = drags_.find(target);
    if (found == drags_.end() || !found->second.fetching) return;
    const Window source = found->second.source;
    // Removed before the answer is examined, so a second SelectionNotify for the same drop finds
    // no record and is ignored.
    drags_.erase(found);
    // No property means the source could not convert its data to a uri list.
    if (event.property == 0) {
        finish(target, source, false);
        return;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 4-byte units: 1048576 / 4 = 262144. True deletes the property, but X does
    // so only when nothing remains unread.
    const bool read = XGetWindowProperty(display_, target, property_, 0, kMaxListBytes / 4, True, AnyPropertyType,
                                         &type, &format, &count, &remaining, &data) == Success;
    std::string list;
    // Incremental transfers and lists past the limit are refused, not cut.
    const bool whole = read && data != nullptr && format == 8 && type != incr_ && remaining == 0;
    if (whole) list.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    // A partial read left the property in place, so it is removed here.
    if (remaining != 0) XDeleteProperty(display_, target, property_);
    std::optional<std::vector<std::string>> paths;
    if (whole) paths = local_paths_from_uri_list(list, host_name_);
    if (!paths) {
        finish(target, source, false);
        return;
    }
    // No finish here: the source stays waiting until the receiver has taken the paths and reports
    // the outcome.
    deliver_(target, source, std::move(*paths));
}

void x11_drop_target::finish(Window target, Window source, bool accepted) {
    // Zero names no window, so there is nobody to tell.
    if (source == 0) return;
    send(source, finished_,
         {static_cast<long>(target), accepted ? 1 : 0, accepted ? static_cast<long>(action_copy_) : 0});
    XFlush(display_);
}

void x11_drop_target::send(Window source, Atom type, std::initializer_list<long> items) {
    // The source is whatever window the message named.
    x11_foreign_requests foreign(display_);
    // With an empty event mask X delivers a sent event to the client that created the window,
    // whatever events it selected.
    send_client_message(display_, source, source, type, items, NoEventMask);
}

}  // namespace nevrane
