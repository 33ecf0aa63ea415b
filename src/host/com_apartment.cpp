#include "host/com_apartment.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <objbase.h>
#endif

namespace quorvel {

#ifdef Q_OS_WIN
ComApartment::ComApartment() {
    // The start goes on either way; only an apartment entered here is left again.
    _entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (_entered)
        CoUninitialize();
}
#else
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;
#endif

} // namespace quorvel
