/*
 * Routes hall-window calls through the hall port under the caption taken from the link state. Each
 * call does nothing in stand-alone mode. A failed restore or minimise ends the program, so callers
 * that go on check Client::Ending() afterwards.
 */
#include "link/hall_link.h"

#include "link/client.h"

bool FindHallWindow(Client& c) {
    return c.link.standalone == 0 && c.ports.hall->FindWindow(c.link.hallCaption);
}

void RestoreHallWindow(Client& c) {
    if (c.link.standalone != 0)
        return;
    if (!c.ports.hall->Restore(c.link.hallCaption))
        EndClientProgram(c);
}

void MinimizeHallWindow(Client& c) {
    if (c.link.standalone != 0)
        return;
    if (!c.ports.hall->Minimize(c.link.hallCaption))
        EndClientProgram(c);
}

void PostToHall(Client& c, std::uint32_t message) {
    if (c.link.standalone != 0)
        return;
    c.ports.hall->Post(c.link.hallCaption, message);
}
