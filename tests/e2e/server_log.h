// Reading the table server's log in the end-to-end tests.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte the log shows of a login frame, as "index=value" tokens.
inline std::vector<int> LoggedLoginBytes(const std::string& log) {
    std::vector<int> indexes;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("cmd 18:") == std::string::npos)
            continue;
        std::istringstream tokens(line.substr(line.find("cmd 18:") + 7));
        for (std::string t; tokens >> t;)
            if (t.find('=') != std::string::npos && t.find('-') == std::string::npos)
                indexes.push_back(std::stoi(t.substr(0, t.find('='))));
    }
    return indexes;
}

} // namespace e2e
