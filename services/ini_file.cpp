#include "services/ini_file.h"

#include <vector>

#include "platform/text.h"

namespace {

// The longest value the profile reader hands back (its buffer less the NUL).
constexpr std::size_t MaxValueBytes = 1023;

// A UTF-8 byte-order mark, as editors save "with BOM".
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

struct IniLine {
    enum Kind { Other, Section, Key };
    std::string text;   // without its line end
    std::string ending; // "\r\n", "\n", or "" on a last line without one
    Kind kind = Other;
    std::string name;  // section name or key
    std::string value; // a key's value as the profile reader gives it
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Position of the first (or last) single-byte `c`, skipping two-byte characters.
std::size_t FindSingleByte(std::string_view text, char c, bool last = false) {
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += ValidGbkCharSize(text, pos)) {
        if (ValidGbkCharSize(text, pos) == 1 && text[pos] == c) {
            found = pos;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

// Compares without regard to the case of single-byte letters; the bytes of
// two-byte characters must be equal.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t pos = 0; pos < a.size();) {
        std::size_t size = ValidGbkCharSize(a, pos);
        if (size != ValidGbkCharSize(b, pos)) {
            return false;
        }
        if (size == 1 ? lower(a[pos]) != lower(b[pos]) : a.substr(pos, 2) != b.substr(pos, 2)) {
            return false;
        }
        pos += size;
    }
    return true;
}

IniLine ParseLine(std::string text, std::string ending) {
    IniLine line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    std::string_view body = TrimBlanks(line.text);
    if (!body.empty() && body.front() == '[') {
        std::size_t close = FindSingleByte(body, ']', true);
        if (close != std::string_view::npos) {
            line.kind = IniLine::Section;
            line.name = TrimBlanks(body.substr(1, close - 1));
        }
        return line;
    }
    std::size_t equals = FindSingleByte(body, '=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.kind = IniLine::Key;
    line.name = TrimBlanks(body.substr(0, equals));
    std::string_view value = TrimBlanks(body.substr(equals + 1));
    // One pair of matching quotes is removed, as the original profile reader
    // did; stored files rely on it. GetIniKey then trims what they enclosed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    line.value = value;
    return line;
}

struct IniText {
    std::string bom; // kept in front of the first line on write
    std::vector<IniLine> lines;
};

IniText ParseIni(const std::string& bytes) {
    IniText ini;
    std::vector<IniLine>& lines = ini.lines;
    std::size_t start = 0;
    // Repaired: a byte-order mark is not part of the first line, which
    // would then be no section header.
    if (std::string_view(bytes).starts_with(Utf8Bom)) {
        ini.bom = Utf8Bom;
        start = Utf8Bom.size();
    }
    while (start < bytes.size()) {
        std::size_t newline = bytes.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back(ParseLine(bytes.substr(start), ""));
            break;
        }
        std::size_t end = newline > start && bytes[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back(
            ParseLine(bytes.substr(start, end - start), bytes.substr(end, newline + 1 - end)));
        start = newline + 1;
    }
    return ini;
}

std::string JoinIni(const IniText& ini) {
    std::string bytes = ini.bom;
    for (const auto& line : ini.lines) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

std::string LineEnding(const std::string& bytes) {
    if (bytes.find("\r\n") != std::string::npos) {
        return "\r\n";
    }
    return bytes.find('\n') != std::string::npos ? "\n" : "\r\n";
}

// Outside text (ids, names) reaches these files: nothing may end a line or
// change where a name ends, so such characters are replaced. Repaired: only
// a lead byte before a trail byte pairs, so no lead byte hides a line end.
std::string Neutralise(std::string_view text, std::string_view forbidden) {
    std::string result(text);
    for (std::size_t pos = 0; pos < result.size(); pos += ValidGbkCharSize(result, pos)) {
        if (ValidGbkCharSize(result, pos) != 1) {
            continue;
        }
        char& c = result[pos];
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        } else if (forbidden.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return result;
}

std::string SectionName(std::string_view section) {
    std::string name(TrimBlanks(Neutralise(section, "]")));
    // Repaired: a lone lead byte at the end would take the closing "]" as
    // its trail byte, and the header would be no header.
    if (!name.empty()) {
        std::size_t last = 0;
        while (last + ValidGbkCharSize(name, last) < name.size()) {
            last += ValidGbkCharSize(name, last);
        }
        auto byte = static_cast<unsigned char>(name[last]);
        if (last == name.size() - 1 && byte >= 0x81 && byte <= 0xFE) {
            name.back() = '_';
        }
    }
    return name;
}

std::string KeyName(std::string_view key) {
    std::string name(TrimBlanks(Neutralise(key, "=")));
    if (!name.empty() && name.front() == '[') {
        name.front() = '_';
    }
    return name;
}

// Index of the first line of the named section, or lines.size().
std::size_t FindSection(const std::vector<IniLine>& lines, std::string_view name,
                        std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == IniLine::Section && SameName(lines[i].name, name)) {
            return i;
        }
    }
    return lines.size();
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const std::vector<IniLine>& lines, std::size_t header) {
    std::size_t end = header + 1;
    while (end < lines.size() && lines[end].kind != IniLine::Section) {
        ++end;
    }
    return end;
}

FileStatus Load(const std::string& path, IniText& ini, std::string& bytes, bool& missing) {
    if (path.empty()) {
        return {false, "no INI file name set"};
    }
    FileContents contents = ReadWholeFile(path);
    missing = contents.status == ReadStatus::Missing;
    if (contents.status == ReadStatus::Failed) {
        // Never replace a file that could not be read: its contents would be lost.
        return {false, contents.error};
    }
    bytes = std::move(contents.bytes);
    ini = ParseIni(bytes);
    return {true, {}};
}

FileStatus Store(const std::string& path, const IniText& ini, const std::string& before) {
    std::string after = JoinIni(ini);
    if (after == before) {
        return {true, {}};
    }
    return WriteFileAtomic(path, after);
}

// Sets one key in the parsed lines, as WriteIniKey does on the file.
void SetKey(std::vector<IniLine>& lines, const std::string& eol, std::string_view section,
            std::string_view key, std::string_view value) {
    std::string sectionName = SectionName(section);
    std::string keyName = KeyName(key);
    std::string text = Neutralise(value, "");

    std::size_t header = FindSection(lines, sectionName);
    if (header == lines.size()) {
        if (!lines.empty() && lines.back().ending.empty()) {
            lines.back().ending = eol;
        }
        lines.push_back(ParseLine("[" + sectionName + "]", eol));
        lines.push_back(ParseLine(keyName + "=" + text, eol));
        return;
    }
    std::size_t end = SectionEnd(lines, header);
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == IniLine::Key && SameName(lines[i].name, keyName)) {
            lines[i] = ParseLine(lines[i].name + "=" + text, lines[i].ending);
            return;
        }
        if (!TrimBlanks(lines[i].text).empty()) {
            insertAt = i + 1;
        }
    }
    if (lines[insertAt - 1].ending.empty()) {
        lines[insertAt - 1].ending = eol;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                 ParseLine(keyName + "=" + text, eol));
}

} // namespace

FileStatus classIniFile::WriteIniKey(std::string_view section, std::string_view key,
                                     std::string_view value) {
    return WriteIniKeys(section, {{std::string(key), std::string(value)}});
}

FileStatus classIniFile::WriteIniKeys(std::string_view section, const std::vector<IniKey>& keys) {
    IniText ini;
    std::vector<IniLine>& lines = ini.lines;
    std::string before;
    bool missing = false;
    FileStatus loaded = Load(INIFileName, ini, before, missing);
    if (!loaded.ok) {
        return loaded;
    }
    std::string eol = LineEnding(before);
    for (const IniKey& k : keys) {
        SetKey(lines, eol, section, k.key, k.value);
    }
    return Store(INIFileName, ini, before);
}

std::string classIniFile::GetIniKey(std::string_view section, std::string_view key) const {
    FileContents contents = ReadWholeFile(INIFileName);
    if (contents.status != ReadStatus::Ok) {
        return "";
    }
    std::vector<IniLine> lines = ParseIni(contents.bytes).lines;
    std::string keyName = KeyName(key);
    std::size_t header = FindSection(lines, SectionName(section));
    if (header == lines.size()) {
        return "";
    }
    std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind != IniLine::Key || !SameName(lines[i].name, keyName)) {
            continue;
        }
        std::string_view value = lines[i].value;
        if (value.size() > MaxValueBytes) {
            // Cut at a character boundary so no half character is handed on.
            std::size_t cut = 0;
            while (cut + ValidGbkCharSize(value, cut) <= MaxValueBytes) {
                cut += ValidGbkCharSize(value, cut);
            }
            value = value.substr(0, cut);
        }
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        while (!value.empty() && value.back() == ' ') {
            value.remove_suffix(1);
        }
        std::string result;
        for (char c : value) {
            if (c != '\0') {
                result += c;
            }
        }
        return result;
    }
    return "";
}

FileStatus classIniFile::DelIniKey(std::string_view section, std::string_view key) {
    IniText ini;
    std::vector<IniLine>& lines = ini.lines;
    std::string before;
    bool missing = false;
    FileStatus loaded = Load(INIFileName, ini, before, missing);
    if (!loaded.ok || missing) {
        return loaded;
    }
    std::string keyName = KeyName(key);
    std::size_t header = FindSection(lines, SectionName(section));
    if (header == lines.size()) {
        return {true, {}};
    }
    std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = end; i-- > header + 1;) {
        if (lines[i].kind == IniLine::Key && SameName(lines[i].name, keyName)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return Store(INIFileName, ini, before);
}

FileStatus classIniFile::DelIniSec(std::string_view section) {
    IniText ini;
    std::vector<IniLine>& lines = ini.lines;
    std::string before;
    bool missing = false;
    FileStatus loaded = Load(INIFileName, ini, before, missing);
    if (!loaded.ok || missing) {
        return loaded;
    }
    std::string sectionName = SectionName(section);
    for (std::size_t header = FindSection(lines, sectionName); header < lines.size();
         header = FindSection(lines, sectionName, header)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, header)));
    }
    return Store(INIFileName, ini, before);
}
