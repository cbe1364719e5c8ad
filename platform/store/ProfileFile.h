#pragma once

// The text of an INI file as lines, with lookups and edits that keep every line they do not
// touch byte for byte (comments, other sections, blank lines, line endings).
// Section and key names compare without regard to ASCII case. Pure text: no file access.

#include <optional>
#include <string>
#include <vector>

namespace store {

class ProfileFile {
public:
    explicit ProfileFile(const std::string& text = std::string());

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    std::vector<std::string> Keys(const std::string& section) const;
    std::vector<std::string> Sections() const;

    // Replaces the key's value, or adds the key at the end of its section (the section at the
    // end of the file when it is missing).
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& section, const std::string& key);
    void RemoveSection(const std::string& section);

    std::string Text() const;

    // Names and values that could change the file's structure (line breaks, a key with '=',
    // a section name with ']') are refused by the writers.
    static bool ValidName(const std::string& name, bool section);
    static bool ValidValue(const std::string& value);

private:
    struct Line {
        std::string text;   // without its line ending
        std::string ending; // "\n", "\r\n" or "" for a last line without one
    };
    // Index of the section header line, or nullopt.
    std::optional<std::size_t> FindSection(const std::string& section) const;
    // End (exclusive) of the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<std::size_t> FindKey(std::size_t header, const std::string& key) const;
    std::string NewLineEnding() const;

    std::vector<Line> m_lines;
};

} // namespace store
