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

// Lines of the server log received from a seat with the command; `status`
// picks frames 16 by their value byte (15): "" any, "leave" none, "ready" 1.
inline int LoggedFrames(const std::string& log, int seat, int command,
                        const std::string& status = "") {
    int n = 0;
    std::istringstream lines(log);
    const std::string from =
        "seat " + std::to_string(seat) + " cmd " + std::to_string(command) + ":";
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" <- ") == std::string::npos || line.find(from) == std::string::npos)
            continue;
        std::string value = "0";
        std::istringstream tokens(line);
        for (std::string t; tokens >> t;)
            if (t.rfind("15=", 0) == 0)
                value = t.substr(3);
        if (status.empty() || (status == "leave" && value == "0") ||
            (status == "ready" && value == "1"))
            ++n;
    }
    return n;
}

} // namespace e2e
