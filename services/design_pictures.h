// The window-design pictures built into the client (the main window's skin
// and title buttons, the icon, the forms' backgrounds), by name.
#pragma once

#include <optional>
#include <string_view>

#include "platform/image.h"

// The decoded picture of that name ("Skin", "ImgClose.hover", "Icon",
// "frmExit", ...); nothing, with a line on stderr, when there is none.
std::optional<Image> LoadDesignPicture(std::string_view name);
