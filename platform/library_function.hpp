#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// A function of a DLL that the program loads only where it needs it, so
// that a run that has no use for the DLL does not pay for loading it; none
// when the DLL or its function is missing.
template <class Function>
Function function_of(HMODULE module, const char *name)
{
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}
