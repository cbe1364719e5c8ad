/*
 * Holds an INI file as its list of lines, each with its own ending, so Text() gives back exactly
 * what was read apart from the lines edited. Every lookup rescans the lines: FindSection finds the
 * first header whose name matches case-insensitively, SectionEnd the next header, and FindKey the
 * first matching key between them. Get, Keys, Set and the removals are built on these three, and
 * edits reuse the file's own line-ending style.
 */
#include "platform/store/ProfileFile.h"

#include <strings.h>

namespace store {
namespace {

// Space, tab and carriage return count as blanks; an all-blank string trims to empty.
std::string Trim(const std::string& s) {
    const char* blanks = " \t\r";
    std::size_t begin = s.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    std::size_t end = s.find_last_not_of(blanks);
    return s.substr(begin, end - begin + 1);
}

// Equal length plus an ASCII case-insensitive compare: "Video" matches "VIDEO", but "Vid" does
// not.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// "[name]" → name; nullopt for any other line.
std::optional<std::string> SectionName(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    // Up to the first ']', ignoring what follows: "[Tuner] ; note" gives "Tuner", and "[]" gives
    // an empty name.
    return Trim(t.substr(1, close - 1));
}

// "key=value" → key and value, trimmed; a value in matching quotes loses them.
bool SplitKeyLine(const std::string& line, std::string* key, std::string* value) {
    std::string t = Trim(line);
    // Comment lines (';') and headers are never keys.
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    // 'x' gives x, 'x" keeps both quotes, and a lone quote stays as it is.
    if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
        value->back() == value->front())
        *value = value->substr(1, value->size() - 2);
    return true;
}

} // namespace

ProfileFile::ProfileFile(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        Line line;
        // A final line with no newline keeps an empty ending, so Text writes none back.
        if (nl == std::string::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            line.text = text.substr(pos, nl - pos);
            line.ending = "\n";
            pos = nl + 1;
        }
        // Only a line that ended in \n can be taken as \r\n.
        if (!line.ending.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending = "\r\n";
        }
        m_lines.push_back(line);
    }
}

std::optional<std::size_t> ProfileFile::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = SectionName(m_lines[i].text);
        if (name && SameName(*name, section))
            return i;
    }
    return std::nullopt;
}

std::size_t ProfileFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    // The next header or the end of the file; lines before the first header belong to no section.
    while (i < m_lines.size() && !SectionName(m_lines[i].text))
        ++i;
    return i;
}

std::optional<std::size_t> ProfileFile::FindKey(std::size_t header, const std::string& key) const {
    std::string k, v;
    // The first matching key in the section wins; later duplicates are never found here.
    for (std::size_t i = header + 1; i < SectionEnd(header); ++i)
        if (SplitKeyLine(m_lines[i].text, &k, &v) && SameName(k, key))
            return i;
    return std::nullopt;
}

std::optional<std::string> ProfileFile::Get(const std::string& section,
                                            const std::string& key) const {
    auto header = FindSection(section);
    if (!header)
        return std::nullopt;
    auto line = FindKey(*header, key);
    if (!line)
        return std::nullopt;
    std::string k, v;
    SplitKeyLine(m_lines[*line].text, &k, &v);
    return v;
}

std::vector<std::string> ProfileFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    auto header = FindSection(section);
    if (!header)
        return keys;
    std::string k, v;
    for (std::size_t i = *header + 1; i < SectionEnd(*header); ++i)
        if (SplitKeyLine(m_lines[i].text, &k, &v))
            keys.push_back(k);
    return keys;
}

std::vector<std::string> ProfileFile::Sections() const {
    std::vector<std::string> sections;
    for (const auto& line : m_lines)
        if (auto name = SectionName(line.text))
            sections.push_back(*name);
    return sections;
}

// The first line that has an ending sets the style for new lines; an empty file, or a single
// unterminated line, gets \n.
std::string ProfileFile::NewLineEnding() const {
    for (const auto& line : m_lines)
        if (!line.ending.empty())
            return line.ending;
    return "\n";
}

void ProfileFile::Set(const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::string ending = NewLineEnding();
    Line entry{key + "=" + value, ending};
    auto header = FindSection(section);
    if (!header) {
        // A new section goes at the end; an unterminated last line gets an ending first so the
        // header starts its own line.
        if (!m_lines.empty() && m_lines.back().ending.empty())
            m_lines.back().ending = ending;
        m_lines.push_back(Line{"[" + section + "]", ending});
        m_lines.push_back(entry);
        return;
    }
    if (auto line = FindKey(*header, key)) {
        // The whole line is replaced, with the caller's spelling of the key, and the old line's
        // ending is kept.
        m_lines[*line].text = entry.text;
        return;
    }
    // After the section's last non-blank line, so a blank separator line stays in place.
    std::size_t at = SectionEnd(*header);
    // Example: "[A]", "a=1", "", "[B]": SectionEnd gives 3, the blank line steps at back to 2, and
    // the entry lands right after a=1.
    while (at > *header + 1 && Trim(m_lines[at - 1].text).empty())
        --at;
    if (m_lines[at - 1].ending.empty())
        m_lines[at - 1].ending = ending;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

void ProfileFile::RemoveKey(const std::string& section, const std::string& key) {
    auto header = FindSection(section);
    if (!header)
        return;
    if (auto line = FindKey(*header, key))
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*line));
}

void ProfileFile::RemoveSection(const std::string& section) {
    auto header = FindSection(section);
    if (!header)
        return;
    // Removes the header and every line up to the next header, comments and blank lines included.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*header)));
}

std::string ProfileFile::Text() const {
    std::string text;
    for (const auto& line : m_lines)
        text += line.text + line.ending;
    return text;
}

// Section names may not hold ']', since SectionName stops at the first one; a key may not hold '='
// or begin with '[' or ';', or it would read back split, as a header or as a comment. A line break
// in either would split the line.
bool ProfileFile::ValidName(const std::string& name, bool section) {
    if (Trim(name).empty() || name.find_first_of("\r\n") != std::string::npos)
        return false;
    if (section)
        return name.find(']') == std::string::npos;
    return name.find('=') == std::string::npos && Trim(name)[0] != '[' && Trim(name)[0] != ';';
}

// A line break would split the value over two lines.
bool ProfileFile::ValidValue(const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos;
}

} // namespace store
