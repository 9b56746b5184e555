#include "link/device_state.h"

DeviceStateRecord DeviceState;

ConnectionEvents& TheConnectionEvents()
{
    static ConnectionEvents events;
    return events;
}
