/*
 * Reads the six bindings from set.ini and turns each stored text into a scan code. LoadKeyBindings
 * gathers all six values first and optionally shows each one's key name. It then copies the values
 * into the struct through KeyBinding, which maps 1 to 6 onto fields.
 */
#include "services/key_bindings.h"

#include <array>
#include <filesystem>
#include <stdexcept>

#include "services/ini_file.h"
#include "services/key_names.h"

namespace {

// One template serves both overloads: Bindings deduces const or not, so the reference keeps the
// caller's constness.
template <typename Bindings> auto& Pick(Bindings& b, int n) {
    switch (n) {
    case 1:
        return b.keyBinding1;
    case 2:
        return b.keyBinding2;
    case 3:
        return b.keyBinding3;
    case 4:
        return b.keyBinding4;
    case 5:
        return b.keyBinding5;
    case 6:
        return b.keyBinding6;
    default:
        throw std::out_of_range("key binding " + std::to_string(n));
    }
}

} // namespace

std::string& KeyBinding(KeyBindings& bindings, int n) {
    return Pick(bindings, n);
}
const std::string& KeyBinding(const KeyBindings& bindings, int n) {
    return Pick(bindings, n);
}

int BindingScanCode(std::string_view binding) {
    // Repaired: a value that is not a scan code unbinds its own action only
    // (the original's keyboard poll stopped at it, losing every later key).
    if (binding.empty() || binding.size() > 3) {
        return -1;
    }
    // Longer texts were refused above, so code stays below 1000 and cannot overflow; leading zeros
    // pass, "042" giving 42.
    int code = 0;
    for (char c : binding) {
        if (c < '0' || c > '9') {
            return -1;
        }
        code = code * 10 + (c - '0');
    }
    // "256" parses fully but is refused here, giving -1.
    return code <= 255 ? code : -1;
}

std::string KeyBindingSection() {
    return "sezhi:" + std::to_string(6);
}

std::string CountKey(int n) {
    return "count( " + std::to_string(n) + " )";
}

void LoadKeyBindings(KeyBindings& bindings, const ProgramFolder& folder, std::int16_t fillBoxes,
                     const KeyBoxFiller& fillBox) {
    std::string path = DiskPath(folder, "\\set.ini");
    auto stored = FindStoredName(path);
    if (!stored) {
        return;
    }
    classIniFile ini;
    // Only the file name is replaced, by its stored letter case; the folder stays.
    ini.INIFileName = std::filesystem::path(path).replace_filename(*stored).string();
    std::array<std::string, 6> values;
    for (int n = 1; n <= 6; ++n) {
        values[static_cast<std::size_t>(n - 1)] = ini.GetIniKey(KeyBindingSection(), CountKey(n));
    }
    if (fillBoxes == 1 && fillBox) {
        for (int n = 1; n <= 6; ++n) {
            fillBox(n, GetKeyName(BindingScanCode(values[static_cast<std::size_t>(n - 1)])));
        }
    }
    for (int n = 1; n <= 6; ++n) {
        KeyBinding(bindings, n) = values[static_cast<std::size_t>(n - 1)];
    }
}
