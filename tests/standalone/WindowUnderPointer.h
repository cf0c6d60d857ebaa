#pragma once

// The top-level window that the X server of $DISPLAY shows under the pointer, or 0: what the
// display shows there, whatever order the program keeps its windows in. Asks through a
// connection of its own.
unsigned long windowUnderPointer();
