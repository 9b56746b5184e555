#include "link/device_state.h"

DeviceStateRecord DeviceState;
