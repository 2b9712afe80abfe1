/*
 * Looks up a built-in design resource by exact name and decodes its bytes in memory. A missing
 * name and an undecodable match both give one stderr line and no picture.
 */
#include "services/design_pictures.h"

#include <cstdio>
#include <string>

#include "assets/design_data.h"

std::optional<Image> LoadDesignPicture(std::string_view name) {
    for (const qvrn::DesignResource& r : qvrn::DesignResources()) {
        if (name == r.name) {
            std::optional<Image> image = DecodeImage({r.bytes, r.size});
            if (image) {
                return image;
            }
            break;
        }
    }
    std::fprintf(stderr, "qvrn: the design picture \"%s\" is missing\n", std::string(name).c_str());
    return std::nullopt;
}
