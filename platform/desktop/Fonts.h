#pragma once

// The windows are laid out for Tahoma (and the OK buttons for MS Sans Serif). Where the system
// has no such font but Wine's free look-alikes are installed (Debian: fonts-wine), the program
// uses those, so that texts fit their places.
void useLayoutFonts();
