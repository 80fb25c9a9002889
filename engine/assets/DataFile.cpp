/*
 * Reads data files under a size limit and parses them as JSON, reporting failure as false plus a
 * readable reason instead of throwing on bad content. ReadJsonFile chains the two steps:
 * ReadCapped fills a buffer, then ParseJson scans the text for excessive nesting before it lets
 * the parser build a value. Parser errors pass through RecordingSax, which keeps the first one so
 * that ParseJson can word the message.
 */
#include "engine/assets/DataFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace eng {

namespace {

namespace fs = std::filesystem;

// One body for both ReadDataFile overloads, text and bytes. The limit is inclusive: a file of
// exactly `limit` bytes is read.
template <class Buffer>
bool ReadCapped(const fs::path& file, Buffer& out, std::string& why, std::uintmax_t limit) {
    out.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        why = "no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        why = "a folder, not a file";
        return false;
    }
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(file, ec);
        // If the size cannot be had, reading goes on, since the loop below enforces the limit by
        // itself.
        if (!ec && size > limit) {
            why = fmt::format("{}, more than the {} a data file may hold; it is not read", DescribeSize(size),
                              DescribeSize(limit));
            return false;
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be opened for reading";
        return false;
    }
    // Read in pieces up to the limit: a device or a pipe has no size to check beforehand.
    constexpr size_t kChunk = 1 << 16;
    char chunk[kChunk];
    while (in) {
        in.read(chunk, kChunk);
        // The last read usually comes up short and sets the stream's fail state, yet its bytes
        // count. A file of 70000 bytes gives 65536, then 4464, and only then does the loop end.
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        // Tested before appending, so the buffer does not grow past the limit.
        if (out.size() + got > limit) {
            out.clear();
            out.shrink_to_fit();
            why = fmt::format("more than the {} a data file may hold; it is not read", DescribeSize(limit));
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    // Reaching the end sets eof and fail, which is normal; bad marks a real read error, and the
    // partial content is dropped.
    if (in.bad()) {
        out.clear();
        why = "could not be read to its end";
        return false;
    }
    return true;
}

// "line L, column C" of the character at `offset` (both from 1).
std::string Where(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return fmt::format("line {}, column {}", line, offset - lineStart + 1);
}

// The offset of the first array or object opened deeper than `maxDepth`, or npos. Strings and (when
// allowed) comments are skipped; anything else malformed is left to the parser.
size_t FirstTooDeep(std::string_view text, int maxDepth, bool comments) {
    // Arrays and objects share one counter. With maxDepth 2, "[[[" raises it to 3 at the third
    // bracket, and offset 2 is returned.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Brackets inside strings must not count. A backslash skips the character after it, so
            // an escaped quote does not end the string. The loop stops on the closing quote and
            // the outer loop steps past it.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            // An unclosed comment swallows the rest, so there is nothing left to count and the
            // parser reports it.
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            // Stray closers may take the depth below zero; that does no harm, because the parser
            // stops with an error at the first of them.
            --depth;
        }
    }
    return std::string_view::npos;
}

// The DOM builder of nlohmann::json, with the position and reason of the first error kept.
class RecordingSax {
public:
    // With exceptions off, errors arrive through parse_error below. The other callbacks hand each
    // event on to the library's builder, which fills `out` as parsing goes.
    explicit RecordingSax(nlohmann::json& out) : dom_(out, /*allow_exceptions=*/false) {}
    using Json = nlohmann::json;
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        failed = true;
        offset = position;
        lastToken = token;
        // The id lets ParseJson tell a number overflow from a syntax error without searching the
        // message.
        id = e.id;
        message = e.what();
        // "[json.exception.parse_error.101] parse error at ...": the bracketed name says nothing to a reader.
        if (const size_t close = message.find("] ");
            message.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        // Returning false ends the parse, so the recorded error is the first one.
        return false;
    }

    bool failed = false;
    size_t offset = 0;
    std::string lastToken, message;
    int id = 0;

private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
};

// Keeps a very long number from flooding the message: 30 digits become the first 21 plus "...", 24
// characters in all.
std::string Shortened(const std::string& token) {
    return token.size() > 24 ? token.substr(0, 21) + "..." : token;
}

}  // namespace

// Whole multiples of a MiB come first so that round limits print without a decimal: 2097152 gives
// "2 MiB", 1572864 "1.5 MiB", 1536 "1.5 KiB" and 1023 "1023 bytes".
std::string DescribeSize(std::uintmax_t bytes) {
    if (bytes >= (std::uintmax_t{1} << 20) && bytes % (std::uintmax_t{1} << 20) == 0)
        return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= (std::uintmax_t{1} << 20))
        return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / (1 << 20));
    if (bytes >= 1024) return fmt::format("{:.1f} KiB", static_cast<double>(bytes) / 1024);
    return fmt::format("{} bytes", bytes);
}

bool ReadDataFile(const fs::path& file, std::string& out, std::string& why, std::uintmax_t limit) {
    return ReadCapped(file, out, why, limit);
}

bool ReadDataFile(const fs::path& file, std::vector<unsigned char>& out, std::string& why,
                  std::uintmax_t limit) {
    return ReadCapped(file, out, why, limit);
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& why, bool allowComments,
               int maxDepth) {
    // `out` is null on failure, whatever it held before.
    out = nlohmann::json();
    if (const size_t deep = FirstTooDeep(text, maxDepth, allowComments); deep != std::string_view::npos) {
        why = fmt::format("arrays and objects nested deeper than {} levels (at {}); it is not read", maxDepth,
                          Where(text, deep));
        return false;
    }
    RecordingSax sax(out);
    // Strict parsing makes anything left after the first complete value an error.
    const bool ok =
        nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &sax,
                                  nlohmann::json::input_format_t::json, /*strict=*/true, allowComments);
    if (ok && !sax.failed) return true;
    // The builder may have filled part of the value before the error; it is discarded so that
    // callers cannot use half a file.
    out = nlohmann::json();
    // 406 is the library's id for a number outside the range it can store.
    if (sax.id == 406) {
        // The position is just past the number: report where it starts.
        const size_t start = sax.offset >= sax.lastToken.size() ? sax.offset - sax.lastToken.size() : 0;
        why = fmt::format("not valid JSON: the number {} at {} is too large", Shortened(sax.lastToken),
                          Where(text, start));
    } else {
        why = "not valid JSON (" + sax.message + ")";
    }
    return false;
}

bool ReadJsonFile(const fs::path& file, nlohmann::json& out, std::string& why) {
    std::string text;
    if (!ReadDataFile(file, text, why)) return false;
    return ParseJson(text, out, why);
}

}  // namespace eng
