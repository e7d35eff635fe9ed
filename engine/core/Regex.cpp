#include "engine/core/Regex.h"

#include "engine/core/Log.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace engine {

namespace {

// Generous for any pattern of this system on any answer it reads (a few KiB), small enough that a
// pathological backtracking pattern gives up within milliseconds.
constexpr std::uint32_t MatchLimit = 1'000'000;
constexpr std::uint32_t DepthLimit = 100'000;
constexpr std::uint32_t HeapLimitKiB = 64 * 1024;
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 1024 * 1024;

std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// One JIT stack per thread, handed out through the callback so a Regex shared between threads never
// lets two matches run on the same stack.
pcre2_jit_stack* ThreadJitStack(void*) {
    struct Holder {
        pcre2_jit_stack* stack = pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr);
        ~Holder() { pcre2_jit_stack_free(stack); }
    };
    thread_local Holder holder;
    return holder.stack; // null falls back to PCRE2's own small stack
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The four hex digits after "\u" at pattern[at], or -1.
long HexQuad(std::string_view pattern, std::size_t at) {
    if (at + 6 > pattern.size() || pattern[at] != '\\' || pattern[at + 1] != 'u')
        return -1;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!IsHex(pattern[i]))
            return -1;
    return std::stol(std::string(pattern.substr(at + 2, 4)), nullptr, 16);
}

std::string HexText(long value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    std::string text(buffer, end);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsUtf8Error(int code) {
    return (code <= PCRE2_ERROR_UTF8_ERR1 && code >= PCRE2_ERROR_UTF8_ERR21) ||
           code == PCRE2_ERROR_BADUTFOFFSET;
}

bool IsLimitError(int code) {
    return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT ||
           code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_JIT_STACKLIMIT;
}

} // namespace

struct Regex::Impl {
    std::string pattern;
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    std::uint32_t groupCount = 0;

    ~Impl() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    // Logs why a match could not be decided; a plain "no match" is not worth a line.
    void ReportFailure(int rc) const {
        if (IsLimitError(rc))
            Log::Warning("[Regex] match limit reached for pattern \"" + pattern + "\": treated as no match");
        else if (IsUtf8Error(rc))
            Log::Warning("[Regex] text is not valid UTF-8 (" + ErrorMessage(rc) + "): treated as no match");
        else
            Log::Warning("[Regex] matching \"" + pattern + "\" failed: " + ErrorMessage(rc));
    }
};

namespace {

// Walks the matches of one text. The first search validates the text as UTF-8 (from offset 0 that
// covers all of it); later searches skip the check, since they start where a match ended or one
// whole character further on.
class Searcher {
public:
    Searcher(const Regex::Impl& impl, std::string_view text)
        : _impl(impl), _text(text), _data(pcre2_match_data_create_from_pattern(impl.code, nullptr)) {}
    ~Searcher() { pcre2_match_data_free(_data); }
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    bool Failed() const { return _failed; }

    // The next match at or after offset; false at the end or on a failure (already logged).
    bool Find(std::size_t offset, std::uint32_t options = 0) {
        if (!_data || _failed) {
            _failed = true;
            return false;
        }
        if (_checked)
            options |= PCRE2_NO_UTF_CHECK;
        int rc = pcre2_match(_impl.code, reinterpret_cast<PCRE2_SPTR>(_text.data()), _text.size(), offset,
                             options, _data, _impl.context);
        _checked = true;
        if (rc >= 0)
            return true;
        if (rc != PCRE2_ERROR_NOMATCH) {
            _impl.ReportFailure(rc);
            _failed = true;
        }
        return false;
    }

    // Like Find, but an empty match at the previous end is not taken again: that would never advance.
    bool FindAfter(std::size_t end, bool previousWasEmpty) {
        if (!previousWasEmpty)
            return Find(end);
        if (end >= _text.size())
            return false;
        if (Find(end, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED))
            return true;
        if (_failed)
            return false;
        std::size_t next = end + 1;
        while (next < _text.size() && (static_cast<unsigned char>(_text[next]) & 0xC0) == 0x80)
            ++next;
        return Find(next);
    }

    std::size_t Start() const { return pcre2_get_ovector_pointer(_data)[0]; }
    std::size_t End() const { return pcre2_get_ovector_pointer(_data)[1]; }

    RegexMatch Current() const {
        RegexMatch match;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(_data);
        const std::uint32_t pairs = pcre2_get_ovector_count(_data);
        match.groups.resize(_impl.groupCount + 1);
        for (std::uint32_t i = 0; i <= _impl.groupCount && i < pairs; ++i) {
            if (ovector[2 * i] == PCRE2_UNSET)
                continue;
            RegexGroup& group = match.groups[i];
            group.matched = true;
            group.position = ovector[2 * i];
            group.text.assign(_text.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
        }
        return match;
    }

private:
    const Regex::Impl& _impl;
    std::string_view _text;
    pcre2_match_data* _data;
    bool _checked = false;
    bool _failed = false;
};

} // namespace

const std::string& RegexMatch::Text() const {
    return Group(0).text;
}

const RegexGroup& RegexMatch::Group(std::size_t index) const {
    static const RegexGroup none;
    return index < groups.size() ? groups[index] : none;
}

Regex::Regex(std::string_view pattern, bool ignoreCase) {
    auto impl = std::make_shared<Impl>();
    impl->pattern = std::string(pattern);
    const std::string translated = TranslateEscapes(pattern);

    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
    if (ignoreCase)
        options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options,
                               &errorCode, &errorOffset, nullptr);
    if (!impl->code) {
        Log::Error("[Regex] bad pattern \"" + impl->pattern + "\" at offset " + std::to_string(errorOffset) +
                   ": " + ErrorMessage(errorCode));
        _impl = std::move(impl);
        return;
    }
    // Without JIT the interpreter runs the same patterns, only slower.
    pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE);
    pcre2_pattern_info(impl->code, PCRE2_INFO_CAPTURECOUNT, &impl->groupCount);

    impl->context = pcre2_match_context_create(nullptr);
    if (impl->context) {
        pcre2_set_match_limit(impl->context, MatchLimit);
        pcre2_set_depth_limit(impl->context, DepthLimit);
        pcre2_set_heap_limit(impl->context, HeapLimitKiB);
        pcre2_jit_stack_assign(impl->context, &ThreadJitStack, nullptr);
    } else {
        // Matching without our limits is not an option: the pattern stays unusable.
        Log::Error("[Regex] out of memory preparing \"" + impl->pattern + "\"");
        pcre2_code_free(impl->code);
        impl->code = nullptr;
    }
    _impl = std::move(impl);
}

bool Regex::IsValid() const {
    return _impl->code != nullptr;
}
const std::string& Regex::Pattern() const {
    return _impl->pattern;
}
std::size_t Regex::GroupCount() const {
    return _impl->groupCount;
}

int Regex::GroupNumber(std::string_view name) const {
    if (!IsValid())
        return -1;
    const std::string key(name);
    int number = pcre2_substring_number_from_name(_impl->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
    return number > 0 ? number : -1;
}

bool Regex::IsMatch(std::string_view text) const {
    return Match(text).has_value();
}

std::optional<RegexMatch> Regex::Match(std::string_view text, std::size_t start) const {
    if (!IsValid() || start > text.size())
        return std::nullopt;
    Searcher searcher(*_impl, text);
    if (!searcher.Find(start))
        return std::nullopt;
    return searcher.Current();
}

std::vector<RegexMatch> Regex::Matches(std::string_view text) const {
    std::vector<RegexMatch> matches;
    if (!IsValid())
        return matches;
    Searcher searcher(*_impl, text);
    bool found = searcher.Find(0);
    while (found) {
        matches.push_back(searcher.Current());
        const std::size_t end = searcher.End();
        found = searcher.FindAfter(end, searcher.Start() == end);
    }
    if (searcher.Failed())
        matches.clear(); // an undecided search reports nothing rather than a misleading part
    return matches;
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
    if (!IsValid())
        return std::string(text);
    const std::uint32_t options =
        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
    std::string output(text.size() + replacement.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE length = output.size();
        int rc =
            pcre2_substitute(_impl->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, options,
                             nullptr, _impl->context, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                             replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
        if (rc >= 0) {
            output.resize(length);
            return output;
        }
        if (rc == PCRE2_ERROR_NOMEMORY && attempt == 0) {
            output.assign(length, '\0'); // the length needed, terminator included
            continue;
        }
        _impl->ReportFailure(rc);
        break;
    }
    return std::string(text);
}

std::vector<std::string> Regex::Split(std::string_view text) const {
    std::vector<std::string> pieces;
    if (!IsValid())
        return {std::string(text)};
    Searcher searcher(*_impl, text);
    std::size_t pieceStart = 0;
    bool found = searcher.Find(0);
    while (found) {
        const std::size_t start = searcher.Start(), end = searcher.End();
        pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
        pieceStart = end;
        found = searcher.FindAfter(end, start == end);
    }
    if (searcher.Failed())
        return {std::string(text)};
    pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

std::string Regex::TranslateEscapes(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    bool quoted = false; // inside \Q...\E everything is literal
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (quoted) {
            if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == 'E') {
                out += "\\E";
                i += 2;
                quoted = false;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        if (c != '\\' || i + 1 >= pattern.size()) {
            out += c;
            ++i;
            continue;
        }
        if (pattern[i + 1] == 'Q') {
            out += "\\Q";
            i += 2;
            quoted = true;
            continue;
        }
        long unit = HexQuad(pattern, i);
        if (unit < 0) {
            // Any other escape, "\\" included, is copied whole so its second character is never re-read.
            out += c;
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        i += 6;
        // UTF-16 patterns write characters beyond the first plane as a surrogate pair.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            long low = HexQuad(pattern, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
        }
        out += "\\x{" + HexText(unit) + "}";
    }
    return out;
}

} // namespace engine
