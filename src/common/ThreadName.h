#pragma once

// Names the calling thread for debuggers and crash reports (at most 15 characters shown).
void nameCurrentThread(const char* name);
