// Delayed clipboard text on X11: the backend's own hidden window owns CLIPBOARD and answers
// other clients' requests, converting the text only when one asks for it.
#include "canvas/services/clipboard_offer.h"
#include "canvas/platform/x11/x11_foreign_requests.h"
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace nevrane {

namespace {

// Transfers whose requestor stopped reading are dropped after this.
constexpr auto kTransferPatience = std::chrono::seconds(5);
// Requests for a large text beyond this many unfinished transfers are refused.
constexpr std::size_t kMaxTransfers = 32;
// A MULTIPLE request naming more pairs than this is refused.
constexpr long kMaxMultiplePairs = 64;
// The events an incremental transfer needs from its requestor: the deletion of each piece, and
// the window's end.
constexpr long kTransferEvents = PropertyChangeMask | StructureNotifyMask;

// Latin-1 for the STRING target; what Latin-1 cannot hold becomes '?'.
std::string Latin1(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 2 && i + 1 < utf8.size()) {
            const unsigned value = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out.push_back(value <= 0xFF ? static_cast<char>(value) : '?');
        } else {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

Bool IsTimeMarker(Display*, XEvent* event, XPointer argument) {
    const auto* wanted = reinterpret_cast<const XPropertyEvent*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->atom;
}

}  // namespace

Window x11_platform::clipboard_window() {
    Display* dpy = display();
    if (dpy == nullptr) return 0;
    if (clipboard_window_ != 0) return clipboard_window_;
    auto atom = [dpy](const char* name) { return XInternAtom(dpy, name, False); };
    clipboard_atoms_ = {atom("CLIPBOARD"),
                        atom("TARGETS"),
                        atom("TIMESTAMP"),
                        atom("MULTIPLE"),
                        atom("ATOM_PAIR"),
                        atom("INCR"),
                        atom("TEXT"),
                        XA_STRING,
                        atom("text/plain;charset=utf-8"),
                        atom("text/plain"),
                        atom("CLIPBOARD_MANAGER"),
                        atom("SAVE_TARGETS"),
                        atom("NEVRANE_SERVER_TIME")};
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    clipboard_window_ = XCreateWindow(dpy, connection_->root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                      CWEventMask, &attributes);
    return clipboard_window_;
}

Time x11_platform::server_time() {
    // A zero-length append changes nothing but brings back the server's time with its notice.
    Display* dpy = connection_->display();
    XChangeProperty(dpy, clipboard_window_, clipboard_atoms_.time_marker, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XPropertyEvent wanted{};
    wanted.window = clipboard_window_;
    wanted.atom = clipboard_atoms_.time_marker;
    XEvent event;
    XIfEvent(dpy, &event, &IsTimeMarker, reinterpret_cast<XPointer>(&wanted));
    return event.xproperty.time;
}

native_text_block x11_platform::create_text_block(const std::string& utf8) {
    const std::uintptr_t name = next_text_block_++;
    text_blocks_.emplace(name, utf8);
    return static_cast<native_text_block>(name);
}

void x11_platform::free_text_block(native_text_block block) { text_blocks_.erase(static_cast<std::uintptr_t>(block)); }

bool x11_platform::offer_clipboard_text(native_window owner) {
    if (state_of(static_cast<Window>(owner)) == nullptr) return false;
    const Window window = clipboard_window();
    if (window == 0) return false;
    Display* dpy = connection_->display();
    const Time time = server_time();
    XSetSelectionOwner(dpy, clipboard_atoms_.clipboard, window, time);
    if (XGetSelectionOwner(dpy, clipboard_atoms_.clipboard) != window) return false;
    clipboard_owned_ = true;
    clipboard_time_ = time;
    clipboard_offer_window_ = static_cast<Window>(owner);
    clipboard_rendered_ = false;
    clipboard_text_.reset();
    clipboard_latin1_.reset();
    return true;
}

native_window x11_platform::clipboard_owner() {
    return static_cast<native_window>(clipboard_owned_ ? clipboard_offer_window_ : 0);
}

bool x11_platform::open_clipboard(native_window window) { return state_of(static_cast<Window>(window)) != nullptr; }

void x11_platform::close_clipboard() {}

bool x11_platform::set_clipboard_text(native_text_block block) {
    const auto found = text_blocks_.find(static_cast<std::uintptr_t>(block));
    if (!clipboard_owned_ || found == text_blocks_.end()) return false;
    clipboard_text_ = std::make_shared<const std::string>(std::move(found->second));
    clipboard_latin1_.reset();
    clipboard_rendered_ = true;
    text_blocks_.erase(found);
    return true;
}

bool x11_platform::own_window(Window window) const {
    return window == clipboard_window_ || windows_.contains(window);
}

void x11_platform::expire_stalled_transfers() {
    const auto now = std::chrono::steady_clock::now();
    for (auto transfer = transfers_.begin(); transfer != transfers_.end();) {
        if (now - transfer->last_step > kTransferPatience) {
            end_transfer(transfer);
            transfer = transfers_.begin();  // ending may move the others
        } else {
            ++transfer;
        }
    }
    if (drop_target_) drop_target_->expire(now);
}

bool x11_platform::translate_clipboard_event(XEvent& event) {
    if (clipboard_window_ == 0) return false;
    switch (event.type) {
        case SelectionRequest:
            if (event.xselectionrequest.owner != clipboard_window_) return false;
            answer_selection_request(event.xselectionrequest);
            return true;
        case SelectionClear:
            if (event.xselectionclear.window != clipboard_window_ ||
                event.xselectionclear.selection != clipboard_atoms_.clipboard) {
                return false;
            }
            clipboard_owned_ = false;
            clipboard_rendered_ = false;
            clipboard_text_.reset();
            clipboard_latin1_.reset();
            if (const Window offering = std::exchange(clipboard_offer_window_, 0); offering != 0) {
                OnClipboardLost(static_cast<native_window>(offering));
            }
            return true;
        case SelectionNotify:
            // A clipboard manager's answer to SAVE_TARGETS: nothing more to do.
            return event.xselection.requestor == clipboard_window_;
        case PropertyNotify: {
            if (event.xproperty.window == clipboard_window_) return true;
            // Only the deletion of a piece is the transfer's; anything else about the window,
            // which may be one of the program's own, goes on.
            const bool piece_taken = event.xproperty.state == PropertyDelete &&
                                     std::any_of(transfers_.begin(), transfers_.end(), [&](const auto& transfer) {
                                         return transfer.requestor == event.xproperty.window &&
                                                transfer.property == event.xproperty.atom;
                                     });
            if (piece_taken) continue_transfer(event.xproperty);
            return piece_taken;
        }
        case DestroyNotify: {
            // A requestor that vanished mid-transfer; the window's end still goes on.
            const Window gone = event.xdestroywindow.window;
            std::erase_if(transfers_, [gone](const incremental_transfer& transfer) { return transfer.requestor == gone; });
            return false;
        }
        default:
            return false;
    }
}

void x11_platform::answer_selection_request(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const bool current = request.time == CurrentTime || request.time >= clipboard_time_;
    // The backend never asks for its own text: a request naming one of its windows would have
    // it write over that window's properties.
    x11_foreign_requests foreign(connection_->display());
    if (request.selection == clipboard_atoms_.clipboard && clipboard_owned_ && current &&
        !own_window(request.requestor)) {
        // Old clients leave the property to the owner: the target's name serves.
        const Atom property = request.property == None ? request.target : request.property;
        const bool converted = request.target == clipboard_atoms_.multiple
                                   ? request.property != None && convert_multiple(request.requestor, property)
                                   : convert_selection(request.requestor, property, request.target);
        if (converted) reply.property = property;
    }
    // The requestor may be gone already, or never have been.
    XSendEvent(connection_->display(), request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(connection_->display());
}

bool x11_platform::convert_selection(Window requestor, Atom property, Atom target) {
    Display* dpy = connection_->display();
    const clipboard_atoms& atoms = clipboard_atoms_;
    if (target == atoms.targets) {
        const Atom targets[] = {atoms.targets,    atoms.timestamp, atoms.multiple, connection_->atoms().utf8_string,
                                atoms.plain_utf8, atoms.string,    atoms.text,     atoms.plain};
        XChangeProperty(dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), static_cast<int>(std::size(targets)));
        return true;
    }
    if (target == atoms.timestamp) {
        const long time = static_cast<long>(clipboard_time_);
        XChangeProperty(dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    const Atom utf8 = connection_->atoms().utf8_string;
    const bool unicode = target == utf8 || target == atoms.plain_utf8 || target == atoms.text;
    const bool latin1 = target == atoms.string || target == atoms.plain;
    if (!unicode && !latin1) return false;
    if (!clipboard_rendered_ && clipboard_offer_window_ != 0) {
        // The offering window hands its text over on the first request.
        OnClipboardRenderRequest(static_cast<native_window>(clipboard_offer_window_));
    }
    if (!clipboard_rendered_ || !clipboard_text_) return false;
    if (latin1 && !clipboard_latin1_) clipboard_latin1_ = std::make_shared<const std::string>(Latin1(*clipboard_text_));
    return write_selection_property(requestor, property, target == atoms.text ? utf8 : target,
                                    latin1 ? clipboard_latin1_ : clipboard_text_);
}

bool x11_platform::convert_multiple(Window requestor, Atom property) {
    Display* dpy = connection_->display();
    const auto pairs =
        read_item_property(dpy, requestor, property, clipboard_atoms_.atom_pair, kMaxMultiplePairs * 2 + 1);
    if (!pairs || pairs->size() % 2 != 0 || pairs->size() > static_cast<std::size_t>(kMaxMultiplePairs * 2)) {
        return false;
    }
    std::vector<unsigned long> answered = *pairs;
    for (std::size_t i = 0; i < answered.size(); i += 2) {
        const auto target = static_cast<Atom>(answered[i]);
        const auto target_property = static_cast<Atom>(answered[i + 1]);
        if (target == clipboard_atoms_.multiple || target_property == None ||
            !convert_selection(requestor, target_property, target)) {
            answered[i + 1] = None;
        }
    }
    XChangeProperty(dpy, requestor, property, clipboard_atoms_.atom_pair, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(answered.data()), static_cast<int>(answered.size()));
    return true;
}

bool x11_platform::write_selection_property(Window requestor, Atom property, Atom type,
                                            std::shared_ptr<const std::string> data) {
    Display* dpy = connection_->display();
    // Beyond one request's worth the text goes in pieces, each fetched when the requestor
    // deleted the previous one.
    const std::size_t limit = static_cast<std::size_t>(XMaxRequestSize(dpy)) * 4 - 1024;
    if (data->size() <= limit) {
        XChangeProperty(dpy, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size()));
        return true;
    }
    const auto same = std::find_if(transfers_.begin(), transfers_.end(), [&](const incremental_transfer& transfer) {
        return transfer.requestor == requestor && transfer.property == property;
    });
    if (same != transfers_.end()) end_transfer(same);
    if (transfers_.size() >= kMaxTransfers) return false;
    // Events are selected per client: adding to what this connection already selects on the
    // window, and later taking back only what was added, leaves any other use of it alone.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, requestor, &attributes) == 0) return false;
    const long added = kTransferEvents & ~attributes.your_event_mask;
    if (added != 0) XSelectInput(dpy, requestor, attributes.your_event_mask | added);
    const long size = static_cast<long>(data->size());
    XChangeProperty(dpy, requestor, property, clipboard_atoms_.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    // Another transfer to the same window already selected the events; it takes them back.
    const bool shared_window = std::any_of(transfers_.begin(), transfers_.end(),
                                           [&](const incremental_transfer& other) { return other.requestor == requestor; });
    transfers_.push_back(
        {requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now(), shared_window ? 0 : added});
    return true;
}

void x11_platform::continue_transfer(const XPropertyEvent& event) {
    const auto found = std::find_if(transfers_.begin(), transfers_.end(), [&](const incremental_transfer& transfer) {
        return transfer.requestor == event.window && transfer.property == event.atom;
    });
    if (found == transfers_.end()) return;
    Display* dpy = connection_->display();
    x11_foreign_requests foreign(dpy);
    const std::size_t limit = static_cast<std::size_t>(XMaxRequestSize(dpy)) * 4 - 1024;
    const std::string& data = *found->data;
    const std::size_t piece = std::min(limit, data.size() - found->offset);
    // The last piece is empty and ends the transfer.
    XChangeProperty(dpy, found->requestor, found->property, found->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data() + found->offset), static_cast<int>(piece));
    XFlush(dpy);
    if (piece == 0) {
        end_transfer(found);
        return;
    }
    found->offset += piece;
    found->last_step = std::chrono::steady_clock::now();
}

void x11_platform::end_transfer(std::vector<incremental_transfer>::iterator transfer) {
    const Window requestor = transfer->requestor;
    long added = transfer->added_mask;
    transfers_.erase(transfer);
    // The events stay selected while another transfer to the window still needs them.
    const auto next = std::find_if(transfers_.begin(), transfers_.end(),
                                   [&](const incremental_transfer& other) { return other.requestor == requestor; });
    if (next != transfers_.end()) {
        next->added_mask |= added;
        return;
    }
    if (added == 0) return;
    Display* dpy = connection_->display();
    x11_foreign_requests foreign(dpy);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, requestor, &attributes) != 0) {
        XSelectInput(dpy, requestor, attributes.your_event_mask & ~added);
    }
}

void x11_platform::forget_clipboard_window(Window window) {
    if (window != clipboard_offer_window_) return;
    clipboard_offer_window_ = 0;
    if (!clipboard_owned_) return;
    Display* dpy = connection_->display();
    if (!clipboard_rendered_) {
        // Nothing left to give: another program's text is better than an owner with none.
        XSetSelectionOwner(dpy, clipboard_atoms_.clipboard, None, clipboard_time_);
        clipboard_owned_ = false;
        return;
    }
    // The rendered text stays served from here; a clipboard manager, when one runs, keeps it
    // beyond the program's life, which may end as soon as this returns.
    if (XGetSelectionOwner(dpy, clipboard_atoms_.manager) != None) hand_clipboard_to_manager();
    XFlush(dpy);
}

}  // namespace nevrane
