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
        // The reason does not depend on the key's bytes, so it cannot show
        // them: the same line with every key byte changed, ASCII or not as it
        // was, is refused alike. (A search for the key in the reason failed
        // on a key that is part of the reason's own words.)
        if (ranges.size() >= 2) {
            std::string other(line);
            for (std::size_t i = ranges[1].first; i < ranges[1].first + ranges[1].second; ++i) {
                const auto b = static_cast<unsigned char>(other[i]);
                other[i] =
                    b < 0x80 ? (b == 'x' ? 'y' : 'x') : static_cast<char>(b == 0x80 ? 0x81 : 0x80);
            }
            const LaunchParse q = ParseLaunchLine(other);
            Require(q.status == LaunchStatus::Refused && q.field == p.field &&
                    q.reason == p.reason);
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
