// The function table's fixed actions: media key, shortcuts, programs, lock,
// and the key-ups sent on the way out.
#pragma once

class InputSink;
struct Ports;

// Carries out function code f for the entries 26 and 31 to 39; returns false
// (and does nothing) for any other code.
bool RunFixedFunction(const Ports& ports, int f);

// Six key-ups of Alt, so that no Alt stays down when the program ends while
// the user holds it (the shutdown sequence's first step).
void SendShutdownKeyUps(InputSink* sink);
