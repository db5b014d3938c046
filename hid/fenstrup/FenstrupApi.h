#pragma once
// What libFenstrup.so shows to its users: the HID_* functions, and for tests and demonstrations the
// classes that choose and simulate the devices behind them. Everything else stays inside.
#define FENSTRUP_API __attribute__((visibility("default")))
