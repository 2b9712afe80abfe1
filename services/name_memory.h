// The own ids that have played on this computer, up to 100, in name.ini.
#pragma once

#include <string_view>

#include "platform/files.h"

constexpr int NameSlots = 100;

// The own id looked up in name.ini: 1 known, 2 new (now stored), 0 when the
// file cannot be had. Ids compare byte for byte. A missing file is created
// empty first.
int LookUpAccountName(const ProgramFolder& folder, std::string_view ownId);

// Stores the id in the first free slot, or, with all 100 taken, in one chosen
// at random.
void AddAccountName(const ProgramFolder& folder, std::string_view ownId);
