/*
 * Holds the process-wide MapHost record, which install replaces by copy.
 */
#include "game/progression/map_host.h"

namespace {
MapHost gHost;
}

namespace maphost {
void install(const MapHost& host) { gHost = host; }
const MapHost& get() { return gHost; }
}  // namespace maphost
