// The text engine of the Windows build: the system's own shaping (Uniscribe: items, directions,
// glyphs, clusters and positions) and glyph rendering (GDI's anti-aliased glyph outlines). A
// character the default face ("Segoe UI") lacks is drawn with the first installed family that
// has it: the families the system links to the default face first, then every other family in
// the order the system lists them.
#include "canvas/platform/text_shaping.h"

#include <windows.h>
#include <usp10.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace nevrane {

namespace {

// Also the name of the registry value that LinkedFamilies reads, so the linked families belong to
// this face.
constexpr const wchar_t* kDefaultFamily = L"Segoe UI";
// Families a process keeps at most; characters beyond them show the default's missing glyph.
constexpr std::size_t kMostFaces = 48;
constexpr WORD kMissingGlyph = 0xFFFF;  // what GGI_MARK_NONEXISTING_GLYPHS answers

// One entry of faces_. Its index there is the face number that shaped glyphs carry and render
// takes back, so regular and bold of one family are two entries.
struct face_family {
    std::wstring name;
    bool bold = false;
};

// UTF-16 for the system's calls, and the code point each UTF-16 unit belongs to.
struct utf16_text {
    std::wstring units;
    // Same length as units. A surrogate pair gives two entries with the same index, so any unit
    // leads back to its place in the caller's text.
    std::vector<std::uint32_t> code_point_of;
};

// A surrogate or a value above 0x10FFFF becomes U+FFFD, so every input code point still yields
// units and the indices stay in step. U+1F600 minus 0x10000 is 0xF600: the top bits give 0xD800 +
// 0x3D = 0xD83D, the low ten give 0xDC00 + 0x200 = 0xDE00.
utf16_text ToUtf16(std::u32string_view text) {
    utf16_text out;
    out.units.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.units.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            out.units.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
            // The entry for the high half; the push after the branch adds the one for the low
            // half.
            out.code_point_of.push_back(static_cast<std::uint32_t>(i));
        } else {
            out.units.push_back(static_cast<wchar_t>(code));
        }
        out.code_point_of.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
}

// The families the system links to the default face for characters it lacks, from the
// registry's font link list ("file,family" entries; a few give a file alone).
std::vector<std::wstring> LinkedFamilies() {
    std::vector<std::wstring> families;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return families;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, kDefaultFamily, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && bytes > 0) {
        // The two extra zero units guarantee an empty string at the end even if the stored value
        // lacks its terminators; the loop below stops only there.
        std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, kDefaultFamily, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) ==
            ERROR_SUCCESS) {
            for (const wchar_t* entry = value.data(); *entry != L'\0'; entry += wcslen(entry) + 1) {
                const std::wstring text(entry);
                const std::size_t comma = text.find(L',');
                // Takes what lies between the first and second comma: "a.ttc,Family,128,96" has
                // commas at 5 and 12, so 6 characters, "Family". Without a second comma the length
                // is huge and substr stops at the end of the text. Entries without a comma name no
                // family and are passed over.
                if (comma != std::wstring::npos) families.push_back(text.substr(comma + 1, text.find(L',', comma + 1) - comma - 1));
            }
        }
    }
    RegCloseKey(key);
    return families;
}

// Runs inside EnumFontFamiliesExW, with target carrying the address of the caller's vector.
// Returning 1 keeps the enumeration going; 0 would end it.
int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM target) {
    auto& families = *reinterpret_cast<std::vector<std::wstring>*>(target);
    // Outline fonts only, and no vertical (@) variants.
    if ((type & TRUETYPE_FONTTYPE) != 0 && font->lfFaceName[0] != L'@') families.emplace_back(font->lfFaceName);
    return 1;
}

// An empty face name with DEFAULT_CHARSET lists every family once per character set it supports,
// so names repeat. unique drops only neighbouring duplicates, hence the sort first, which also
// fixes the order in which fallback tries these families.
std::vector<std::wstring> InstalledFamilies(HDC dc) {
    std::vector<std::wstring> families;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &query, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// Shaping goes from text to items, to visual order, to runs of one face, to glyphs; rendering
// later turns a face number and glyph index into coverage. All of it works through one device
// context whose selected font changes from call to call, and through caches without locks, so
// calls on one object must not overlap.
class uniscribe_text_shaping final : public text_shaping {
public:
    // The two default faces must go in first and in this order: the rest of the class uses 0 for
    // regular and 1 for bold as face numbers. Linked families precede installed ones because
    // fallback takes the first match. Without a device context the lists stay empty and
    // available() answers false.
    uniscribe_text_shaping() {
        dc_ = CreateCompatibleDC(nullptr);
        if (dc_ == nullptr) return;
        faces_.push_back({kDefaultFamily, false});
        faces_.push_back({kDefaultFamily, true});
        for (std::wstring& family : LinkedFamilies()) candidates_.push_back(std::move(family));
        for (std::wstring& family : InstalledFamilies(dc_)) candidates_.push_back(std::move(family));
    }

    ~uniscribe_text_shaping() override {
        for (auto& [key, font] : fonts_) {
            // Uniscribe allocates the cache behind this pointer, and deleting the font does not
            // release it.
            ScriptFreeCache(&font.cache);
            DeleteObject(font.handle);
        }
        if (dc_ != nullptr) DeleteDC(dc_);
    }

    // The object owns GDI handles and script caches; a copy would release them a second time.
    uniscribe_text_shaping(const uniscribe_text_shaping&) = delete;
    uniscribe_text_shaping& operator=(const uniscribe_text_shaping&) = delete;

    // Needs a font as well as a device context, so success here also leaves the regular face at 16
    // pixels ready in the cache.
    bool available() override { return dc_ != nullptr && select(0, 16.0f) != nullptr; }

    // Values describe the font at the rounded pixel size, not the exact size asked for. A font
    // that can't be made or measured gives a default-constructed result.
    font_metrics metrics(float size, bool bold) override {
        if (select(bold ? 1 : 0, size) == nullptr) return {};
        TEXTMETRICW tm{};
        if (!GetTextMetricsW(dc_, &tm)) return {};
        font_metrics metrics;
        metrics.ascent = static_cast<float>(tm.tmAscent);
        metrics.descent = static_cast<float>(tm.tmDescent);
        metrics.line_height = static_cast<float>(tm.tmAscent + tm.tmDescent + tm.tmExternalLeading);
        return metrics;
    }

    // Glyphs come back in visual order, left to right over the whole line, with clusters that
    // refer to code points of the text. Empty text or a failure in itemizing or layout gives an
    // empty list; a run that fails to shape is left out while the others stay.
    std::vector<shaped_glyph> shape(std::u32string_view text, float size, bool bold) override {
        std::vector<shaped_glyph> glyphs;
        if (text.empty() || !available()) return glyphs;
        const utf16_text wide = ToUtf16(text);
        std::vector<SCRIPT_ITEM> items = itemize(wide.units, BaseLevel(wide.units));
        // A failed itemize returns an empty vector, which makes this -1 and ends the call below.
        const int count = static_cast<int>(items.size()) - 1;  // the last marks the end
        if (count <= 0) return glyphs;
        std::vector<BYTE> levels(count);
        for (int i = 0; i < count; ++i) levels[i] = static_cast<BYTE>(items[i].a.s.uBidiLevel);
        std::vector<int> visual(count);
        // Fills visual with logical item numbers by screen position: levels 0, 1, 1, 0 give 0, 2,
        // 1, 3, so the two right-to-left items swap places.
        if (FAILED(ScriptLayout(count, levels.data(), visual.data(), nullptr))) return glyphs;
        for (const int item : visual) {
            const int begin = items[item].iCharPos;
            // Valid for the last item too, because the end marker holds the length of the text.
            const int end = items[item + 1].iCharPos;
            std::vector<face_run> runs = runs_of(wide.units, begin, end, bold ? 1 : 0);
            // A right-to-left item's runs are shown last first.
            if (items[item].a.fRTL) std::reverse(runs.begin(), runs.end());
            for (const face_run& run : runs) shape_run(wide, run, items[item].a, size, glyphs);
        }
        return glyphs;
    }

    // face must be a number that shape gave out, at the same size if the picture is to match the
    // advances. Blank glyphs such as a space have no outline bytes and return empty coverage, just
    // as failures do.
    glyph_coverage render(std::uint32_t face, std::uint32_t glyph, float size) override {
        glyph_coverage coverage;
        if (face >= faces_.size() || select(face, size) == nullptr) return coverage;
        // Each FIXED is written fraction first, so {0, 1} is 1.0 and the matrix leaves the outline
        // unscaled.
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        const UINT format = GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX;
        // With no buffer the call only reports the size needed; the second call fetches the
        // pixels.
        const DWORD bytes = GetGlyphOutlineW(dc_, glyph, format, &metrics, 0, nullptr, &identity);
        if (bytes == GDI_ERROR || bytes == 0) return coverage;
        std::vector<BYTE> buffer(bytes);
        if (GetGlyphOutlineW(dc_, glyph, format, &metrics, bytes, buffer.data(), &identity) == GDI_ERROR) return coverage;
        // The origin is measured from the pen position on the baseline with y upward, so top is
        // the height of the first row above the baseline.
        coverage.left = metrics.gmptGlyphOrigin.x;
        coverage.top = metrics.gmptGlyphOrigin.y;
        coverage.width = static_cast<int>(metrics.gmBlackBoxX);
        coverage.height = static_cast<int>(metrics.gmBlackBoxY);
        // GDI pads each row to a multiple of four bytes: a width of 5 gives a stride of 8. The
        // result is packed without padding, so the copy goes row by row.
        const std::size_t stride = (static_cast<std::size_t>(coverage.width) + 3) & ~std::size_t{3};
        if (stride * coverage.height > buffer.size()) return {};
        coverage.alpha.resize(static_cast<std::size_t>(coverage.width) * coverage.height);
        for (int row = 0; row < coverage.height; ++row) {
            for (int column = 0; column < coverage.width; ++column) {
                // 65 levels, 0..64.
                const unsigned level = std::min<unsigned>(buffer[row * stride + column], 64);
                // Adding 32, half the divisor, rounds to nearest: level 0 gives 0, 32 gives 128
                // and 64 gives 255.
                coverage.alpha[static_cast<std::size_t>(row) * coverage.width + column] =
                    static_cast<std::uint8_t>((level * 255 + 32) / 64);
            }
        }
        return coverage;
    }

private:
    // The script cache is filled by Uniscribe for this very font and size, so it must stay paired
    // with its handle and never serve another.
    struct sized_font {
        HFONT handle = nullptr;
        SCRIPT_CACHE cache = nullptr;
    };

    // A stretch of one item drawn with one face.
    struct face_run {
        int begin = 0;
        int end = 0;
        std::uint32_t face = 0;
    };

    // Never 0, because CreateFontW reads a height of 0 as a default size. 0.3 becomes 1, and 16.5
    // becomes 17.
    static int Pixels(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

    // Selects the face at this size into the device context; null when no font can be made.
    sized_font* select(std::uint32_t face, float size) {
        // Keyed by rounded size, so 15.6 and 16.2 share one 16-pixel font. The returned pointer
        // stays valid as fonts are added, since std::map does not move its elements. The face must
        // be a valid index into faces_; it isn't checked here.
        const auto key = std::make_pair(face, Pixels(size));
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            const face_family& family = faces_[face];
            // A negative height asks for that em size; a positive one would be taken as the cell
            // height, internal leading included.
            HFONT handle = CreateFontW(-Pixels(size), 0, 0, 0, family.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, family.name.c_str());
            if (handle == nullptr) return nullptr;
            found = fonts_.emplace(key, sized_font{handle, nullptr}).first;
        }
        // Done on cache hits too: another face or size may have been selected since, and the GDI
        // and Uniscribe calls that follow read whatever font is current.
        SelectObject(dc_, found->second.handle);
        return &found->second;
    }

    // Any size will do, as the glyph set doesn't depend on it. A first lookup leaves the 16-pixel
    // font selected, so callers must select their own afterwards. A failed lookup is remembered as
    // a missing glyph.
    bool has_glyph(std::uint32_t face, wchar_t unit) {
        const auto key = std::make_pair(face, unit);
        const auto known = coverage_.find(key);
        if (known != coverage_.end()) return known->second;
        WORD index = kMissingGlyph;
        const bool has = select(face, 16.0f) != nullptr &&
                         GetGlyphIndicesW(dc_, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                         index != kMissingGlyph;
        coverage_.emplace(key, has);
        return has;
    }

    // Faces are appended and never removed, so numbers already handed out in glyphs keep their
    // meaning. With the limit reached, known faces are still found but a new one gives nullopt.
    std::optional<std::uint32_t> face_of(const std::wstring& family, bool bold) {
        for (std::uint32_t i = 0; i < faces_.size(); ++i) {
            if (faces_[i].name == family && faces_[i].bold == bold) return i;
        }
        if (faces_.size() >= kMostFaces) return std::nullopt;
        faces_.push_back({family, bold});
        return static_cast<std::uint32_t>(faces_.size() - 1);
    }

    // The first candidate family that has the character (cached per character and weight).
    std::optional<std::uint32_t> fallback_for(int weight, wchar_t unit) {
        const auto key = std::make_pair(weight, unit);
        const auto known = fallbacks_.find(key);
        if (known != fallbacks_.end()) return known->second;
        std::optional<std::uint32_t> found;
        for (std::size_t i = 0; i < candidates_.size() && !found; ++i) {
            if (!covers(i, unit)) continue;
            const std::optional<std::uint32_t> face = face_of(candidates_[i], weight == 1);
            if (!face) break;
            // covers looked at the regular weight only; this confirms the glyph in the face and
            // weight that will draw it.
            if (has_glyph(*face, unit)) found = face;
        }
        fallbacks_.emplace(key, found);
        return found;
    }

    // Whether candidate family i has a glyph for the character, from the ranges the system
    // reports for it (asked once per family): no font is made for families that lack it.
    bool covers(std::size_t candidate, wchar_t unit) {
        // Candidates are added in the constructor alone, so this resizes on the first call and the
        // two vectors stay parallel.
        if (candidate_ranges_.size() < candidates_.size()) candidate_ranges_.resize(candidates_.size());
        std::optional<std::vector<WCRANGE>>& ranges = candidate_ranges_[candidate];
        if (!ranges) {
            // Set before the font is tried: if anything below fails, the empty list remains,
            // meaning asked and covers nothing, and the family isn't tried again.
            ranges.emplace();
            HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                     candidates_[candidate].c_str());
            if (font != nullptr) {
                const HGDIOBJ previous = SelectObject(dc_, font);
                const DWORD bytes = GetFontUnicodeRanges(dc_, nullptr);
                if (bytes >= sizeof(GLYPHSET)) {
                    std::vector<std::uint8_t> storage(bytes);
                    auto* set = reinterpret_cast<GLYPHSET*>(storage.data());
                    if (GetFontUnicodeRanges(dc_, set) != 0) ranges->assign(set->ranges, set->ranges + set->cRanges);
                }
                // The earlier font goes back first, because GDI can't delete a font that is still
                // selected.
                SelectObject(dc_, previous);
                DeleteObject(font);
            }
        }
        for (const WCRANGE& range : *ranges) {
            // A range starting at 0x20 with 95 glyphs covers 0x20 to 0x7E: 0x7E gives 94 and
            // passes, 0x7F gives 95 and doesn't. The first test is needed because a unit below the
            // range gives a negative difference, which would pass the second.
            if (unit >= range.wcLow && unit - range.wcLow < range.cGlyphs) return true;
        }
        return false;
    }

    static bool IsSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

    // The item split where the face changes: marks, joiners and surrogates stay with what
    // comes before them; a character the default face lacks goes to a fallback face.
    std::vector<face_run> runs_of(const std::wstring& units, int begin, int end, int weight) {
        std::vector<face_run> runs;
        const std::uint32_t primary = static_cast<std::uint32_t>(weight);
        for (int i = begin; i < end; ++i) {
            const wchar_t unit = units[i];
            std::uint32_t face = primary;
            WORD type = 0;
            GetStringTypeW(CT_CTYPE3, &unit, 1, &type);
            const bool attaches = (type & C3_NONSPACING) != 0 || unit == 0x200C || unit == 0x200D || IsSurrogate(unit);
            // At the start of an item nothing comes before, so even a mark or surrogate is looked
            // up like any other unit.
            if (!runs.empty() && attaches) {
                face = runs.back().face;
            } else if (!has_glyph(primary, unit)) {
                // The previous face is kept if it has the unit, which avoids switching between
                // fallback families inside a word. Units the default face has return to it.
                if (!runs.empty() && has_glyph(runs.back().face, unit)) {
                    face = runs.back().face;
                } else {
                    // With no fallback the default face stays, and its missing glyph is shown.
                    face = fallback_for(weight, unit).value_or(primary);
                }
            }
            // Neighbours with one face are joined so the shaper sees them together; ligatures and
            // joined forms depend on that. If only the middle of three letters needs a fallback,
            // the runs are [0,1), [1,2) and [2,3).
            if (!runs.empty() && runs.back().face == face) {
                runs.back().end = i + 1;
            } else {
                runs.push_back({i, i + 1, face});
            }
        }
        return runs;
    }

    // Left to right unless the first character with a direction runs right to left.
    static int BaseLevel(const std::wstring& units) {
        for (const wchar_t unit : units) {
            WORD type = 0;
            if (!GetStringTypeW(CT_CTYPE2, &unit, 1, &type)) continue;
            if (type == C2_LEFTTORIGHT) return 0;
            if (type == C2_RIGHTTOLEFT) return 1;
        }
        return 0;
    }

    static std::vector<SCRIPT_ITEM> itemize(const std::wstring& units, int base_level) {
        SCRIPT_CONTROL control{};
        SCRIPT_STATE state{};
        state.uBidiLevel = static_cast<WORD>(base_level);
        // A first guess, doubled when Uniscribe reports too little room: 100 units try 41, 82 and
        // 164 entries, and no further since 164 is past 116. One entry is held back from the call
        // because it writes the end marker beyond the stated maximum.
        std::vector<SCRIPT_ITEM> items(units.size() / 4 + 16);
        int count = 0;
        while (true) {
            const HRESULT result = ScriptItemize(units.c_str(), static_cast<int>(units.size()),
                                                 static_cast<int>(items.size()) - 1, &control, &state, items.data(), &count);
            if (result == E_OUTOFMEMORY && items.size() < units.size() + 16) {
                items.resize(items.size() * 2);
                continue;
            }
            if (FAILED(result)) return {};
            break;
        }
        // count leaves out the end marker; the extra element keeps it, and shape relies on it.
        items.resize(static_cast<std::size_t>(count) + 1);
        return items;
    }

    // Appends the run's glyphs, or nothing on failure. analysis is a copy, so changing its script
    // here doesn't affect the item's other runs.
    void shape_run(const utf16_text& wide, const face_run& run, SCRIPT_ANALYSIS analysis, float size,
                   std::vector<shaped_glyph>& glyphs) {
        sized_font* font = select(run.face, size);
        if (font == nullptr) return;
        const int length = run.end - run.begin;
        // One and a half glyphs per unit plus 16, doubled while the shaper asks for more: 10 units
        // try 31, 62 and 124, then stop at the bound of 144.
        int capacity = length * 3 / 2 + 16;
        std::vector<WORD> ids, clusters(length);
        std::vector<SCRIPT_VISATTR> attributes;
        int count = 0;
        HRESULT result = E_OUTOFMEMORY;
        while (result == E_OUTOFMEMORY && capacity <= length * 8 + 64) {
            ids.resize(capacity);
            attributes.resize(capacity);
            result = ScriptShape(dc_, &font->cache, wide.units.c_str() + run.begin, length, capacity, &analysis,
                                 ids.data(), clusters.data(), attributes.data(), &count);
            capacity *= 2;
        }
        if (result == USP_E_SCRIPT_NOT_IN_FONT) {
            // Shown with the face's own glyphs for the characters, unshaped.
            analysis.eScript = SCRIPT_UNDEFINED;
            result = ScriptShape(dc_, &font->cache, wide.units.c_str() + run.begin, length, capacity, &analysis,
                                 ids.data(), clusters.data(), attributes.data(), &count);
        }
        if (FAILED(result) || count <= 0) return;
        std::vector<int> advances(count);
        std::vector<GOFFSET> offsets(count);
        ABC abc{};
        if (FAILED(ScriptPlace(dc_, &font->cache, ids.data(), count, attributes.data(), &analysis, advances.data(),
                               offsets.data(), &abc))) {
            return;
        }
        // Each glyph's cluster: the first character whose cluster holds it. Characters of one
        // cluster share their first glyph's index.
        std::vector<int> first_character(count, -1);
        // Walking backwards lets the lowest character win: clusters 0, 0, 1 give first characters
        // 0 and 2. Glyphs left at -1 start no cluster and take over the one before them in the
        // loop below.
        for (int c = length - 1; c >= 0; --c) first_character[clusters[c]] = c;
        int current = first_character[0] >= 0 ? first_character[0] : 0;
        for (int g = 0; g < count; ++g) {
            if (first_character[g] >= 0) current = first_character[g];
            shaped_glyph glyph;
            glyph.face = run.face;
            glyph.glyph = ids[g];
            glyph.advance = static_cast<float>(advances[g]);
            glyph.offset_x = static_cast<float>(offsets[g].du);
            // Uniscribe counts upward as positive; the sign is turned so that positive offsets go
            // down.
            glyph.offset_y = static_cast<float>(-offsets[g].dv);
            // From a unit of the run to a unit of the text, then to its code point: after one
            // surrogate pair, unit 2 is code point 1.
            glyph.cluster = wide.code_point_of[run.begin + current];
            glyph.right_to_left = analysis.fRTL != 0;
            glyphs.push_back(glyph);
        }
    }

    HDC dc_ = nullptr;
    std::vector<face_family> faces_;
    // A family can appear both as linked and as installed; face_of then finds the same face for
    // it.
    std::vector<std::wstring> candidates_;
    // Parallel to candidates_. nullopt means not asked yet, an empty list means asked and nothing
    // reported.
    std::vector<std::optional<std::vector<WCRANGE>>> candidate_ranges_;
    // Keyed by face and whole pixel size; owns the handles and caches until the destructor.
    std::map<std::pair<std::uint32_t, int>, sized_font> fonts_;
    std::map<std::pair<std::uint32_t, wchar_t>, bool> coverage_;
    // Keyed by weight (0 regular, 1 bold) and unit; a stored nullopt means no family was found.
    std::map<std::pair<int, wchar_t>, std::optional<std::uint32_t>> fallbacks_;
};

}  // namespace

// Never null: a failed setup shows only through available().
std::unique_ptr<text_shaping> create_native_text_shaping() { return std::make_unique<uniscribe_text_shaping>(); }

}  // namespace nevrane
