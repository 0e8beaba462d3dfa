#pragma once

namespace tarnwick {

// Another program may destroy one of our windows outright (as `xdotool
// windowclose` does) instead of asking it to close. Requests still on their
// way to the vanished window then fail with an X error, and the toolkit
// ends the program for any error it was not told to expect.
//
// Once the display is open: errors about our own windows, live or destroyed
// by another program, are let pass; every other error goes on to the
// toolkit as before. Without an X display it does nothing.
void PassErrorsOfVanishedWindows();

}  // namespace tarnwick
