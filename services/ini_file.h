// INI file access with the private-profile rules the system relies on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// Every call reads or rewrites the file; nothing is cached, so instances on
// one file see each other's writes at once. Sections and keys match without
// regard to letter case (single-byte letters only); GBK bytes pass unchanged.
// Text that would break the file is neutralised the same way on write and on
// lookup: CR, LF and NUL become a blank; "=" and a leading "[" in a key, and
// "]" in a section name, become "_".
// One key and its value for a batch write.
struct IniKey {
    std::string key;
    std::string value;
};

class classIniFile {
public:
    // Disk path of the file, e.g. DiskPath(folder, "\\set.ini").
    std::string INIFileName;

    // Writes the value, creating the file, section and key when missing and
    // replacing the value in place otherwise. The file is replaced atomically;
    // a failure leaves it unchanged and is reported in the result.
    FileStatus WriteIniKey(std::string_view section, std::string_view key, std::string_view value);

    // Writes the keys in order into one section as WriteIniKey would one by
    // one, with a single replacement of the file.
    FileStatus WriteIniKeys(std::string_view section, const std::vector<IniKey>& keys);

    // The value without surrounding blanks and at most 1023 bytes, or "" when
    // the file, section or key is missing. Creates nothing.
    std::string GetIniKey(std::string_view section, std::string_view key) const;

    // Removes the key, or the whole section. A missing file, section or key
    // is left alone.
    FileStatus DelIniKey(std::string_view section, std::string_view key);
    FileStatus DelIniSec(std::string_view section);
};
