// A launch line from outside: parsed as the start-up parses it; an accepted
// line must fit the login frame and the proxy messages, a refusal must not
// repeat a secret.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/launch_line.h"

namespace {

void Require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool Ascii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string_view line = TrimLaunchLine(raw);
    const auto ranges = LaunchFieldRanges(line);
    Require(ranges.size() <= LaunchFieldCount);
    for (auto [at, length] : ranges) {
        Require(at + length < line.size() && line[at + length] == '$');
    }
    LaunchParse p = ParseLaunchLine(line);
    if (p.status == LaunchStatus::Refused) {
        Require(p.field >= 1 && p.field <= LaunchFieldCount);
        if (ranges.size() >= 2 && ranges[1].second >= 4) {
            Require(p.reason.find(line.substr(ranges[1].first, ranges[1].second)) ==
                    std::string::npos);
        }
        return 0;
    }
    if (p.status == LaunchStatus::Empty) {
        Require(line.empty());
        return 0;
    }
    const LaunchLine& l = p.line;
    Require(l.accountName.size() <= AccountNameLimit && Ascii(l.accountName));
    Require(l.loginKey.size() <= LoginKeyLimit && Ascii(l.loginKey));
    Require(l.standalone != 0 || l.serverPort != 0);
    if (l.connectionMode == ModeSocks5) {
        Require(l.proxyPort != 0);
        Require(l.proxyUser.size() <= ProxyTextLimit && Ascii(l.proxyUser));
        Require(l.proxyPassword.size() <= ProxyTextLimit && Ascii(l.proxyPassword));
    }
    WireFrame login = BuildLogin(l.accountName, l.loginKey);
    Require(login[FrameAt::echo] == 0 && login[FrameAt::echo + 1] == 0);
    return 0;
}
