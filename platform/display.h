// The size of the screen the main window opens on.
#pragma once

struct DisplaySize {
    int width = 1024;
    int height = 768;
};

// The desktop size of the first display; 1024 x 768 when there is none.
DisplaySize DesktopDisplaySize();
