// SPDX-License-Identifier: GPL-3.0-or-later
#include "dates/TakeoutSidecar.h"

#include "base/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace lumetra::dates {

namespace {

constexpr std::string_view kJson = ".json";
constexpr std::string_view kSupplemental = ".supplemental-metadata";
// Takeout keeps a sidecar's name to 51 characters, ".json" included.
constexpr size_t kMaxNameChars = 51;
// A sidecar is a kilobyte or two; one far larger is not one.
constexpr uint64_t kMaxSidecarBytes = 1 << 20;
// Deeper nesting than any sidecar has is read as not JSON, so that the parser's depth is bounded.
constexpr int kMaxDepth = 64;

// The first n characters (code points, as Takeout counts them) of a UTF-8 text.
std::string_view firstChars(std::string_view s, size_t n)
{
    size_t i = 0;
    for (size_t chars = 0; i < s.size() && chars < n; ++chars) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return s.substr(0, i);
}

size_t charCount(std::string_view s)
{
    size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// base + ".json", cut as Takeout cuts it when the whole would be longer than 51 characters.
std::string cutToFit(std::string_view base)
{
    return std::string(firstChars(base, kMaxNameChars - kJson.size())) + std::string(kJson);
}

// A sidecar name, and whether it is of the newer form (".supplemental-metadata", whole or cut).
struct Candidate {
    std::string name;
    bool supplemental = false;
    std::string original; // the original's name, when this is an edited copy's borrowed sidecar
};

void addOnce(std::vector<Candidate>& names, std::string name, bool supplemental, std::string original = {})
{
    for (const Candidate& n : names)
        if (n.name == name)
            return;
    names.push_back({std::move(name), supplemental, std::move(original)});
}

// ---- a strict JSON reader that keeps one member ----

class JsonReader {
public:
    explicit JsonReader(std::string_view s)
        : m_s(s)
    {
    }

    // Reads the whole text; false when it is not one JSON value with only blanks around it.
    bool document()
    {
        if (!value(0, Where::Root))
            return false;
        blanks();
        return m_i == m_s.size();
    }

    // The raw text of photoTakenTime.timestamp (a string's content without its quotes, or a number).
    std::optional<std::string_view> timestamp() const { return m_timestamp; }

private:
    enum class Where { Root, Taken, Timestamp, Other };

    void blanks()
    {
        while (
            m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }

    bool literal(std::string_view word)
    {
        if (m_s.substr(m_i, word.size()) != word)
            return false;
        m_i += word.size();
        return true;
    }

    static bool isHex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // A string at m_i; out gets its raw content (escapes as written).
    bool string(std::string_view& out)
    {
        if (m_i >= m_s.size() || m_s[m_i] != '"')
            return false;
        const size_t from = ++m_i;
        while (m_i < m_s.size()) {
            const unsigned char c = static_cast<unsigned char>(m_s[m_i]);
            if (c == '"') {
                out = m_s.substr(from, m_i - from);
                ++m_i;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++m_i >= m_s.size())
                    return false;
                const char e = m_s[m_i];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k)
                        if (m_i + size_t(k) >= m_s.size() || !isHex(m_s[m_i + size_t(k)]))
                            return false;
                    m_i += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
            ++m_i;
        }
        return false;
    }

    bool digits()
    {
        const size_t from = m_i;
        while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9')
            ++m_i;
        return m_i > from;
    }

    bool number(std::string_view& out)
    {
        const size_t from = m_i;
        if (m_i < m_s.size() && m_s[m_i] == '-')
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == '0')
            ++m_i;
        else if (!digits())
            return false;
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            if (!digits())
                return false;
        }
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-'))
                ++m_i;
            if (!digits())
                return false;
        }
        out = m_s.substr(from, m_i - from);
        return true;
    }

    bool value(int depth, Where where)
    {
        if (depth > kMaxDepth)
            return false;
        blanks();
        if (m_i >= m_s.size())
            return false;
        const char c = m_s[m_i];
        std::string_view text;
        if (c == '{') {
            ++m_i;
            blanks();
            if (m_i < m_s.size() && m_s[m_i] == '}') {
                ++m_i;
                return true;
            }
            for (;;) {
                blanks();
                std::string_view key;
                if (!string(key))
                    return false;
                blanks();
                if (m_i >= m_s.size() || m_s[m_i++] != ':')
                    return false;
                Where inner = Where::Other;
                if (where == Where::Root && key == "photoTakenTime")
                    inner = Where::Taken;
                else if (where == Where::Taken && key == "timestamp")
                    inner = Where::Timestamp;
                if (!value(depth + 1, inner))
                    return false;
                blanks();
                if (m_i < m_s.size() && m_s[m_i] == ',') {
                    ++m_i;
                    continue;
                }
                if (m_i < m_s.size() && m_s[m_i] == '}') {
                    ++m_i;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            ++m_i;
            blanks();
            if (m_i < m_s.size() && m_s[m_i] == ']') {
                ++m_i;
                return true;
            }
            for (;;) {
                if (!value(depth + 1, Where::Other))
                    return false;
                blanks();
                if (m_i < m_s.size() && m_s[m_i] == ',') {
                    ++m_i;
                    continue;
                }
                if (m_i < m_s.size() && m_s[m_i] == ']') {
                    ++m_i;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            if (!string(text))
                return false;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            if (!number(text))
                return false;
        } else {
            return literal("true") || literal("false") || literal("null");
        }
        // The first one counts, as for a repeated EXIF tag.
        if (where == Where::Timestamp && !m_timestamp)
            m_timestamp = text;
        return true;
    }

    std::string_view m_s;
    size_t m_i = 0;
    std::optional<std::string_view> m_timestamp;
};

std::vector<Candidate> candidates(std::string_view f)
{
    std::vector<Candidate> names;
    const std::string name(f);
    addOnce(names, name + std::string(kSupplemental) + std::string(kJson), true);
    addOnce(names, name + std::string(kJson), false);
    // A cut that leaves nothing of the newer suffix is the older form's cut.
    if (charCount(name) + kJson.size() > kMaxNameChars)
        addOnce(names, cutToFit(name), false);
    if (charCount(name) + kSupplemental.size() + kJson.size() > kMaxNameChars)
        addOnce(names, cutToFit(name + std::string(kSupplemental)), true);

    // A duplicate, "stem(N).ext": its number goes behind the extension and the suffix's first part.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name[dot - 1] == ')') {
        const size_t open = name.rfind('(', dot - 1);
        bool number = open != std::string::npos && open + 2 < dot;
        for (size_t k = open + 1; number && k < dot - 1; ++k)
            number = name[k] >= '0' && name[k] <= '9';
        if (number) {
            const std::string plain = name.substr(0, open) + name.substr(dot);
            const std::string n = name.substr(open, dot - open);
            addOnce(names, plain + std::string(kSupplemental) + n + std::string(kJson), true);
            addOnce(names, plain + n + std::string(kJson), false);
        }
    }
    // An edited copy shares the original's sidecar.
    static constexpr std::string_view kEdited = "-edited";
    if (dot != std::string::npos && dot >= kEdited.size()
        && std::string_view(name).substr(dot - kEdited.size(), kEdited.size()) == kEdited) {
        const std::string original = name.substr(0, dot - kEdited.size()) + name.substr(dot);
        addOnce(names, original + std::string(kSupplemental) + std::string(kJson), true, original);
        addOnce(names, original + std::string(kJson), false, original);
    }
    if (dot != std::string::npos && dot > 0)
        addOnce(names, name.substr(0, dot) + std::string(kJson), false);
    return names;
}

} // namespace

std::vector<std::string> sidecarNames(std::string_view fileName)
{
    std::vector<std::string> names;
    for (Candidate& c : candidates(fileName))
        names.push_back(std::move(c.name));
    return names;
}

std::optional<int64_t> takenTimestamp(std::string_view json)
{
    JsonReader reader(json);
    if (!reader.document() || !reader.timestamp())
        return std::nullopt;
    const std::string_view t = *reader.timestamp();
    // A whole number of seconds, within the years the program shows.
    if (t.empty() || t.size() > 12)
        return std::nullopt;
    int64_t v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v == 0)
        return std::nullopt;
    return v;
}

namespace {

// The first candidate that is a regular file, opened; its text read when read is set.
std::optional<Sidecar> firstSidecar(const std::string& path, bool read)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty())
        return std::nullopt;
    for (const Candidate& candidate : candidates(name)) {
        const std::string full = folder + candidate.name;
        struct stat st { };
        Result<UniqueFd> fd = fileio::openRegular(full, fileio::Links::Follow, O_NOCTTY, &st);
        if (!fd)
            continue; // missing, not a regular file, or locked away: not this one
        Sidecar s;
        s.path = full;
        s.suffix
            = candidate.supplemental ? std::string(kSupplemental) + std::string(kJson) : std::string(kJson);
        if (!candidate.original.empty())
            s.originalPath = folder + candidate.original;
        if (read && uint64_t(st.st_size) <= kMaxSidecarBytes) {
            Result<std::string> text = fileio::readAll(fd->get(), full);
            if (text)
                s.timestamp = takenTimestamp(*text);
        }
        return s;
    }
    return std::nullopt;
}

} // namespace

std::optional<Sidecar> findSidecar(const std::string& path)
{
    return firstSidecar(path, true);
}

std::optional<Sidecar> locateSidecar(const std::string& path)
{
    return firstSidecar(path, false);
}

} // namespace lumetra::dates
