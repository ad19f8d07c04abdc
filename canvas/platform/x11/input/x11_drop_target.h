#pragma once
// Canvas windows as targets of drags between X clients (the XDND protocol, version 5): a drag
// offering text/uri-list is accepted as a copy; at the drop the list is fetched, and local file
// paths go to the program while anything else is refused.
#include "canvas/platform/x11/x11_libraries.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace nevrane {

class x11_drop_target {
public:
    // Hands over the dropped paths (UTF-16) with the drag's source; the receiver finishes the
    // drop with finish() once it has taken them.
    using deliver_fn = std::function<void(Window target, Window source, std::vector<std::string> paths)>;

    // The biggest uri list fetched; a bigger one is refused.
    static constexpr long kMaxListBytes = 1 << 20;
    // A source that has not handed over the dropped list by then has the drop refused.
    static constexpr std::chrono::seconds kFetchPatience{3};

    x11_drop_target(Display* display, deliver_fn deliver);

    // Announces the window as a drop target.
    void enable(Window window);
    void forget(Window window);
    // Takes the protocol's client messages and the drop data's arrival; false for other events.
    bool handle(const XEvent& event);
    // Tells the source that the drop is over, taken or not.
    void finish(Window target, Window source, bool accepted);
    // Refuses the drops whose list has not arrived within kFetchPatience.
    void expire(std::chrono::steady_clock::time_point now);

private:
    struct drag {
        Window source = 0;
        bool offers_uri_list = false;
        bool fetching = false;
        std::chrono::steady_clock::time_point fetch_started{};
    };
    // A drop still fetching its list ends as refused when another drag or drop replaces it.
    void abandon_fetch(Window target);
    void enter(Window target, const XClientMessageEvent& message);
    void position(Window target, const XClientMessageEvent& message);
    void drop(Window target, const XClientMessageEvent& message);
    void data_arrived(const XSelectionEvent& event);
    void send(Window source, Atom type, std::initializer_list<long> items);

    Display* display_;
    deliver_fn deliver_;
    Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, type_list_, action_copy_, uri_list_,
        property_, incr_;
    std::string host_name_;
    std::unordered_map<Window, drag> drags_;
};

}  // namespace nevrane
