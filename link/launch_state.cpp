#include "link/launch_state.h"

bool IsWebAddress(const std::string& address) {
    std::string_view a = address;
    std::size_t scheme = a.starts_with("https://") ? 8 : a.starts_with("http://") ? 7 : 0;
    if (scheme == 0 || a.size() == scheme) {
        return false;
    }
    for (unsigned char ch : a) {
        if (ch <= 0x20 || ch >= 0x7F) {
            return false;
        }
    }
    return true;
}
