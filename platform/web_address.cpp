/*
 * Checks a navigation address by length, printable ASCII, an http or https scheme in any letter
 * case, and a non-empty host once any user part and port are dropped.
 */
#include "platform/web.h"

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool WebAddressAllowed(std::string_view url) {
    if (url.size() > 255) {
        return false;
    }
    for (char c : url) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7E) {
            return false;
        }
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority.substr(0, authority.find(':'));
    return !host.empty();
}
