// The room being played, as every area reads it (null before the first room starts). The room area sets it when a
// room starts and keeps the rooms themselves (Room/Room_Main.h).
#pragma once

class CRoom;

extern CRoom* Room_Current;
