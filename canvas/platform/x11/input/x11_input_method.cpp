#include "canvas/platform/x11/input/x11_input_method.h"

#include <X11/Xlocale.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "canvas/window/callback_failure.h"
#include "nevrane/runtime/unicode_text.h"

namespace nevrane {

struct x11_input_method::context {
    x11_input_method* owner = nullptr;
    Window window = 0;
    XIC ic = nullptr;
    XIMCallback start{};
    XIMCallback done{};
    XIMCallback draw{};
    XIMCallback caret{};
    preedit_text preedit;
};

namespace {

// Longest text one key press may type; a commit beyond it is cut at a character boundary.
constexpr int kMaxLookupBytes = 4096;
// Longest pre-edit text read from one draw request, in bytes.
constexpr std::size_t kMaxDrawBytes = 16384;

bool PlainLocale(const char* name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// The character type locale of the process, put back as it was when the scope ends.
class character_locale_scope {
public:
    character_locale_scope() {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (current != nullptr) saved_ = current;
    }
    ~character_locale_scope() {
        if (!saved_.empty()) std::setlocale(LC_CTYPE, saved_.c_str());
    }
    character_locale_scope(const character_locale_scope&) = delete;
    character_locale_scope& operator=(const character_locale_scope&) = delete;

private:
    std::string saved_;
};

// Input methods need a locale that the X library supports; a program that never chose one
// runs in "C", where only the plain keyboard mapping works. Only the character type is set, and
// only while the input method opens: it keeps the locale it was opened in for its lookups, and
// the program's own locale is the program's.
void ChooseCharacterLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (!PlainLocale(current)) return;
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || PlainLocale(chosen) || !XSupportsLocale()) chosen = std::setlocale(LC_CTYPE, "C.UTF-8");
    if (chosen == nullptr || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
}

// The X library calls these: nothing may unwind through it.
int PreeditStart(XIM, XPointer client, XPointer) noexcept {
    auto* owner_context = reinterpret_cast<x11_input_method::context*>(client);
    GuardCallback([&] { owner_context->owner->preedit_start(*owner_context); });
    return -1;  // no length limit
}

void PreeditDone(XIM, XPointer client, XPointer) noexcept {
    auto* owner_context = reinterpret_cast<x11_input_method::context*>(client);
    GuardCallback([&] { owner_context->owner->preedit_done(*owner_context); });
}

void PreeditDraw(XIM, XPointer client, XPointer call) noexcept {
    auto* owner_context = reinterpret_cast<x11_input_method::context*>(client);
    GuardCallback([&] { owner_context->owner->preedit_draw(*owner_context, call); });
}

void PreeditCaret(XIM, XPointer, XPointer) noexcept {}

void MethodDestroyed(XIM, XPointer client, XPointer) noexcept {
    reinterpret_cast<x11_input_method*>(client)->method_destroyed();
}

// The byte offset of the caret-th character of a UTF-8 text.
int CaretBytes(const std::u32string& characters, int caret) {
    int bytes = 0;
    for (int i = 0; i < caret && i < static_cast<int>(characters.size()); ++i) {
        const auto c = static_cast<std::uint32_t>(characters[static_cast<std::size_t>(i)]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return bytes;
}

// The characters of a pre-edit draw request's text.
std::u32string DrawnCharacters(const XIMText* text) {
    if (text == nullptr || text->length == 0) return {};
    const std::size_t length = text->length;
    if (text->encoding_is_wchar) {
        if (text->string.wide_char == nullptr) return {};
        std::u32string out;
        for (std::size_t i = 0; i < length && out.size() < preedit_text::kMaxCharacters; ++i) {
            const auto c = static_cast<std::uint32_t>(text->string.wide_char[i]);
            if (c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) out.push_back(static_cast<char32_t>(c));
        }
        return out;
    }
    if (text->string.multi_byte == nullptr) return {};
    // The locale is UTF-8 whenever an input method opens with on-the-spot pre-edit here.
    const std::size_t bytes = strnlen(text->string.multi_byte, kMaxDrawBytes);
    return code_points_from_utf8(std::string_view(text->string.multi_byte, bytes), length);
}

std::string Utf8OfCodePoint(std::uint32_t c) {
    char bytes[4];
    return std::string(bytes, encode_utf8(c, bytes));
}

// What the plain keyboard mapping types for a press: control keys their control codes, Latin-1
// and Unicode keysyms their characters.
std::string PlainLookup(XKeyEvent& event, KeySym& keysym) {
    char text[8] = {};
    const int length = XLookupString(&event, text, sizeof text, &keysym, nullptr);
    const auto first = static_cast<unsigned char>(text[0]);
    if (length == 1 && (first < 0x20 || first == 0x7F)) return std::string(1, static_cast<char>(first));
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        return Utf8OfCodePoint(static_cast<std::uint32_t>(keysym));
    }
    if ((keysym & 0xFF000000UL) == 0x01000000UL) {
        const auto c = static_cast<std::uint32_t>(keysym & 0x00FFFFFFUL);
        if (c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) return Utf8OfCodePoint(c);
    }
    return {};
}

// Cuts UTF-8 text at the last whole character within max_bytes.
std::string CutAtCharacter(std::string text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

x11_input_method::x11_input_method(Display* display, listener events) : display_(display), events_(std::move(events)) {
    const character_locale_scope program_locale;
    ChooseCharacterLocale();
    if (!XSupportsLocale()) return;
    if (XSetLocaleModifiers("") != nullptr) method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (method_ == nullptr && XSetLocaleModifiers("@im=none") != nullptr) {
        method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    }
    if (method_ == nullptr) return;
    XIMStyles* styles = nullptr;
    if (XGetIMValues(method_, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr) {
        XCloseIM(method_);
        method_ = nullptr;
        return;
    }
    const unsigned long preferred[] = {XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusNone,
                                       XIMPreeditNothing | XIMStatusNothing,   XIMPreeditNothing | XIMStatusNone,
                                       XIMPreeditNone | XIMStatusNothing,      XIMPreeditNone | XIMStatusNone};
    for (const unsigned long wanted : preferred) {
        for (unsigned short i = 0; i < styles->count_styles && style_ == 0; ++i) {
            if (styles->supported_styles[i] == wanted) style_ = wanted;
        }
        if (style_ != 0) break;
    }
    XFree(styles);
    if (style_ == 0) {
        XCloseIM(method_);
        method_ = nullptr;
        return;
    }
    XIMCallback destroyed{reinterpret_cast<XPointer>(this), &MethodDestroyed};
    XSetIMValues(method_, XNDestroyCallback, &destroyed, nullptr);
}

x11_input_method::~x11_input_method() {
    for (auto& entry : contexts_) {
        if (entry.second->ic != nullptr) XDestroyIC(entry.second->ic);
    }
    if (method_ != nullptr) XCloseIM(method_);
}

bool x11_input_method::on_the_spot() const { return (style_ & XIMPreeditCallbacks) != 0; }

void x11_input_method::attach(Window window) {
    if (method_ == nullptr || contexts_.count(window) != 0) return;
    auto owned = std::make_unique<context>();
    context& own = *owned;
    own.owner = this;
    own.window = window;
    const auto client = reinterpret_cast<XPointer>(&own);
    // The start callback answers the longest pre-edit it takes; Xlib declares all of them void.
    own.start = {client, reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(&PreeditStart))};
    own.done = {client, &PreeditDone};
    own.draw = {client, &PreeditDraw};
    own.caret = {client, &PreeditCaret};
    if (on_the_spot()) {
        XVaNestedList preedit =
            XVaCreateNestedList(0, XNPreeditStartCallback, &own.start, XNPreeditDoneCallback, &own.done,
                                XNPreeditDrawCallback, &own.draw, XNPreeditCaretCallback, &own.caret, nullptr);
        own.ic = XCreateIC(method_, XNInputStyle, style_, XNClientWindow, window, XNFocusWindow, window,
                           XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
    } else {
        own.ic = XCreateIC(method_, XNInputStyle, style_, XNClientWindow, window, XNFocusWindow, window, nullptr);
    }
    if (own.ic == nullptr) return;
    long filter_events = 0;
    XGetICValues(own.ic, XNFilterEvents, &filter_events, nullptr);
    XWindowAttributes attributes{};
    if (filter_events != 0 && XGetWindowAttributes(display_, window, &attributes)) {
        XSelectInput(display_, window, attributes.your_event_mask | filter_events);
    }
    contexts_.emplace(window, std::move(owned));
}

void x11_input_method::detach(Window window) {
    const auto found = contexts_.find(window);
    if (found == contexts_.end()) return;
    if (method_ != nullptr && found->second->ic != nullptr) XDestroyIC(found->second->ic);
    contexts_.erase(found);
}

bool x11_input_method::has_context(Window window) const { return contexts_.count(window) != 0; }

bool x11_input_method::filter(XEvent& event) { return method_ != nullptr && XFilterEvent(&event, 0) == True; }

void x11_input_method::set_focus(Window window, bool focused) {
    const auto found = contexts_.find(window);
    if (found == contexts_.end()) return;
    if (focused) {
        XSetICFocus(found->second->ic);
    } else {
        XUnsetICFocus(found->second->ic);
    }
}

std::string x11_input_method::lookup(XKeyEvent& event, KeySym& keysym) {
    keysym = NoSymbol;
    const auto found = contexts_.find(event.window);
    if (found == contexts_.end()) return PlainLookup(event, keysym);
    std::vector<char> buffer(64);
    Status status = 0;
    int length = Xutf8LookupString(found->second->ic, &event, buffer.data(), static_cast<int>(buffer.size()) - 1,
                                   &keysym, &status);
    if (status == XBufferOverflow && length > 0) {
        // Asked again with room for all of it; the method hands the text out only once.
        buffer.resize(static_cast<std::size_t>(length) + 1);
        length = Xutf8LookupString(found->second->ic, &event, buffer.data(), length, &keysym, &status);
    }
    if ((status != XLookupChars && status != XLookupBoth) || length <= 0) return {};
    std::string text(buffer.data(), static_cast<std::size_t>(length));
    return CutAtCharacter(std::move(text), kMaxLookupBytes);
}

void x11_input_method::set_spot(Window window, int x, int y) {
    const auto found = contexts_.find(window);
    if (found == contexts_.end()) return;
    XPoint spot{static_cast<short>(x), static_cast<short>(y)};
    XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(found->second->ic, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
}

void x11_input_method::preedit_start(context& own) {
    own.preedit.clear();
    if (events_.started) events_.started(own.window);
}

void x11_input_method::preedit_draw(context& own, const void* call) {
    const auto* draw = static_cast<const XIMPreeditDrawCallbackStruct*>(call);
    if (draw == nullptr) return;
    own.preedit.replace(draw->chg_first, draw->chg_length, DrawnCharacters(draw->text));
    const std::u32string& characters = own.preedit.characters();
    std::string utf8;
    for (const char32_t c : characters) utf8 += Utf8OfCodePoint(static_cast<std::uint32_t>(c));
    if (events_.changed) events_.changed(own.window, utf8, CaretBytes(characters, draw->caret));
}

void x11_input_method::preedit_done(context& own) {
    own.preedit.clear();
    if (events_.done) events_.done(own.window);
}

void x11_input_method::method_destroyed() {
    // The server went away: its contexts are gone with it.
    method_ = nullptr;
    contexts_.clear();
}

}  // namespace nevrane
