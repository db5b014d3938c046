#pragma once
// The exports of the discovery library libTamberon.so, for host programs that load it with dlopen and
// bind these names. The picking calls run the discovery window modally and must be made on the host's
// Qt GUI thread (the one of its QApplication); the owner is the host's QWidget or null.
//
// Results handed out through out parameters are buffers of the library; the host gives each back
// with DiscoverDeleteBuffer and never frees them itself.
#include "discovery/core/ZanDrolixAddressInfo.h"

extern "C" {

// mode (SimulationMode): 0 real operation with the window; 1 the picking calls return 0; 2 one fixed
// record; 3 three fixed records; any other value makes them return -11. A simulation creates no
// window. 0, or -1 when the window could not be created (no QApplication, not its thread, or an
// error while creating).
int DiscoverInitialize(void* owner, int mode);
// 0, or -1 when destroying the window failed. No window afterwards in every case.
int DiscoverDeinitialize(void);
// kind (PortKind): 0 HTTP port, 1 XWKIP port, 2 the port of search reply field 14. The number of
// records stored in *out (1 or more); 0 when cancelled (nothing stored); -1 without a window; -2 for
// a null out; -11 in an unknown simulation mode.
int DiscoverSelectOne(int kind, discovery::ZanDrolixAddressInfo** out);
int DiscoverSelectMore(int kind, discovery::ZanDrolixAddressInfo** out);
// Stores the version text "V1.4.6"; 0, or -1 for a null out.
int DiscoverVersion(char** out);
// Frees the buffer each non-null argument points to (a null buffer is allowed) and nulls the pointer.
void DiscoverDeleteBuffer(void** first, void** second);

using DiscoverInitializeFunction = int (*)(void*, int);
using DiscoverDeinitializeFunction = int (*)();
using DiscoverSelectFunction = int (*)(int, discovery::ZanDrolixAddressInfo**);
using DiscoverVersionFunction = int (*)(char**);
using DiscoverDeleteBufferFunction = void (*)(void**, void**);
}
